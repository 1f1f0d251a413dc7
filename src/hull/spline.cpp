// The cubic splines of the offset tables: fit, knot search and evaluation; see spline.h.
#include "hull/spline.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/errors.h"

namespace vrd {

namespace {

// A pivot this small means the knots do not increase (a singular or nearly singular system);
// for increasing knots every pivot is at least the smallest knot interval.
constexpr double kTinyPivot = 1e-80;

// 1-based work arrays: entry 0 is unused.
using Work = std::array<double, kMaxSplinePoints + 1>;

}  // namespace

void FitSpline(const OffsetColumn& offX, const OffsetColumn& column, int first, int last,
               SplineCoefs& spline) {
  // n points renumbered 1..n; point p lies at column index p + 1.
  const int n = last - first + 1;
  if (first < -1 || last + 1 >= kColumnSize || n < kMinSplinePoints || n > kMaxSplinePoints) {
    throw std::invalid_argument("FitSpline: points " + std::to_string(first) + " to " +
                                std::to_string(last) + " (needs 4 to 30 within -1..30)");
  }
  Work tau{}, y{}, h{}, delta{}, a{}, b{}, r{}, s{}, c2{}, c3{};
  for (int m = 1; m <= n; ++m) {
    tau[m] = offX[first + m];
    y[m] = column[first + m];
  }
  // h(m) = tau(m) - tau(m-1),  delta(m) = (y(m) - y(m-1)) / h(m)
  for (int m = 2; m <= n; ++m) {
    h[m] = tau[m] - tau[m - 1];
    delta[m] = Divide(y[m] - y[m - 1], h[m]);
  }

  // The unknowns are the slopes s(m) at the knots. Interior rows (continuity of the second
  // derivative):  h(m+1) s(m-1) + 2 (h(m) + h(m+1)) s(m) + h(m) s(m+1)
  //                 = 3 (h(m) delta(m+1) + h(m+1) delta(m)).
  // First row, not-a-knot (the third derivative is continuous at knot 2):
  //   a(1) = h(3),  b(1) = h(2) + h(3),
  //   r(1) = ((h(2) + 2 b(1)) delta(2) h(3) + h(2)^2 delta(3)) / b(1).
  a[1] = h[3];
  b[1] = h[2] + h[3];
  r[1] = Divide((h[2] + 2 * b[1]) * delta[2] * h[3] + h[2] * h[2] * delta[3], b[1]);

  // Forward elimination without pivoting: g = -h(m+1) / a(m-1) removes s(m-1) from row m.
  for (int m = 2; m <= n - 1; ++m) {
    b[m] = h[m];
    if (std::fabs(a[m - 1]) < kTinyPivot) {
      return;
    }
    const double g = -h[m + 1] / a[m - 1];
    r[m] = g * r[m - 1] + 3 * (h[m] * delta[m + 1] + h[m + 1] * delta[m]);
    a[m] = g * b[m - 1] + 2 * (h[m] + h[m + 1]);
  }

  // Last row, not-a-knot at knot n-1, with G = h(n-1) + h(n):
  //   r(n) = ((h(n) + 2 G) delta(n) h(n-1) + h(n)^2 delta(n-1)) / G,
  //   g = -G / a(n-1),  a(n) = g h(n-1) + h(n-1),  r(n) = (g r(n-1) + r(n)) / a(n).
  const double G = h[n - 1] + h[n];
  r[n] = Divide((h[n] + 2 * G) * delta[n] * h[n - 1] + h[n] * h[n] * delta[n - 1], G);
  const double g = -Divide(G, a[n - 1]);
  a[n] = g * h[n - 1] + h[n - 1];
  if (std::fabs(a[n]) < kTinyPivot) {
    return;
  }
  r[n] = (g * r[n - 1] + r[n]) / a[n];

  // Back substitution: s(n) = r(n), s(j) = (r(j) - b(j) s(j+1)) / a(j).
  s[n] = r[n];
  for (int j = n - 1; j >= 1; --j) {
    s[j] = Divide(r[j] - b[j] * s[j + 1], a[j]);
  }

  // Piece i-1 (from knot i-1 to knot i) in Hermite form, with e its chord slope and
  // f = s(i-1) + s(i) - 2 e:
  //   second derivative at knot i-1:  c2 = 2 (e - s(i-1) - f) / h(i),
  //   third derivative:               c3 = (f / h(i)) (6 / h(i)).
  for (int i = 2; i <= n; ++i) {
    const double e = (y[i] - y[i - 1]) / h[i];
    const double f = s[i - 1] + s[i] - 2 * e;
    c2[i - 1] = 2 * (e - s[i - 1] - f) / h[i];
    c3[i - 1] = (f / h[i]) * (6 / h[i]);
  }
  // The last knot is only ever evaluated at offset 0; its second and third derivatives are
  // those of the last piece at its end.
  c2[n] = c2[n - 1] + c3[n - 1] * h[n];
  c3[n] = c3[n - 1];

  for (int k = 1; k <= n; ++k) {
    Finite(s[k]);
    Finite(c2[k]);
    Finite(c3[k]);
  }
  for (int k = 0; k < n; ++k) {
    spline[k] = SplineCoef{s[k + 1], c2[k + 1], c3[k + 1]};
  }
}

KnotPosition FindKnot(std::span<const double> knots, double x) {
  const int n = static_cast<int>(knots.size());
  if (n == 0) {
    return {1, 0.0};
  }
  // K(j) is knots[j - 1].
  const auto K = [&](int j) { return knots[static_cast<std::size_t>(j - 1)]; };
  int j = 1;
  while (j < n && K(j) < x) {
    ++j;
  }
  if (x == K(j) || x > K(n)) {
    return {j, 0.0};
  }
  // Ahead of the first knot the first piece is extended backwards.
  if (j == 1) {
    return {1, x - K(1)};
  }
  return {j - 1, x - K(j - 1)};
}

double SplineValue(const SplineCoef& c, double h, double y) {
  // y + D1 h + D2 h^2 / 2 + D3 h^3 / 6, nested.
  return ((h * c.D3 * (1.0 / 3.0) + c.D2) * h * 0.5 + c.D1) * h + y;
}

double SplineSlope(const SplineCoef& c, double h) {
  // D1 + D2 h + D3 h^2 / 2, nested.
  return (h * c.D3 * 0.5 + c.D2) * h + c.D1;
}

}  // namespace vrd
