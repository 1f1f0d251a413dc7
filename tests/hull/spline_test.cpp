// The cubic splines (fit, knot search, evaluation), the bottom curve and its acceptance, and
// the sections of the three spline hull variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.h"
#include "hull/offset_files.h"
#include "hull/spline.h"
#include "hull/spline_hull.h"
#include "support/fixtures.h"
#include "support/tables.h"

namespace vrd {
namespace {

TEST(FindKnot, Cases) {
  const double knots[] = {0, 10, 20, 30};
  const struct {
    double x;
    int j;
    double h;
  } cases[] = {{10, 2, 0}, {15, 2, 5}, {29.5, 3, 9.5}, {30, 4, 0},
               {35, 4, 0}, {0, 1, 0},  {0.5, 1, 0.5},  {-5, 1, -5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const KnotPosition k = FindKnot(knots, c.x);
    EXPECT_EQ(k.j, c.j);
    EXPECT_EQ(k.h, c.h);
  }
}

// Positions on a grid of quarter feet with uneven intervals, and column values that are exact
// in float32, so that a fit through a polynomial sees the polynomial itself.
struct Fit {
  SplineTables t;
  int first = 0;
  int last = 0;
};

Fit MakeFit(int first, int n, double (*y)(double)) {
  Fit f;
  f.first = first;
  f.last = first + n - 1;
  for (int m = 0; m < n; ++m) {
    const double x = 0.5 * m + 0.25 * (m % 2) - 1;
    f.t.OffX[first + m + 1] = static_cast<float>(x);
    f.t.OffKeel[first + m + 1] = static_cast<float>(y(x));
  }
  FitSpline(f.t.OffX, f.t.OffKeel, f.first, f.last, f.t.KeelSpline);
  return f;
}

double Cubic(double x) {
  return 2 - 0.5 * x + 0.125 * x * x - 0.015625 * x * x * x;
}
double CubicSlope(double x) {
  return -0.5 + 0.25 * x - 0.046875 * x * x;
}
double CubicCurvature(double x) {
  return 0.25 - 0.09375 * x;
}
double Line(double x) {
  return 1.5 - 0.75 * x;
}

// The spline of a fit at x: FindKnot over the fit's positions, then the piece of that knot.
std::pair<double, double> Evaluate(const Fit& f, double x) {
  std::vector<double> knots;
  for (int p = f.first; p <= f.last; ++p) {
    knots.push_back(f.t.OffX[p + 1]);
  }
  const KnotPosition k = FindKnot(knots, x);
  const SplineCoef& c = f.t.KeelSpline[k.j - 1];
  return {SplineValue(c, k.h, f.t.OffKeel[f.first + k.j]), SplineSlope(c, k.h)};
}

TEST(FitSpline, ThroughALineIsTheLine) {
  const Fit f = MakeFit(0, 9, Line);
  for (int k = 0; k <= f.last; ++k) {
    EXPECT_NEAR(f.t.KeelSpline[k].D1, -0.75, 1e-12) << k;
    EXPECT_NEAR(f.t.KeelSpline[k].D2, 0, 1e-12) << k;
    EXPECT_NEAR(f.t.KeelSpline[k].D3, 0, 1e-12) << k;
  }
}

// Not-a-knot makes the fit exact for a cubic: the spline is the cubic everywhere in the table
// and, extended, ahead of it; beyond the last knot it holds the last value and slope.
TEST(FitSpline, ThroughACubicIsTheCubic) {
  const struct { int first, n; } configs[] = {{-1, 4}, {0, 7}, {1, 30}, {-1, 30}};
  for (const auto& cfg : configs) {
    SCOPED_TRACE("first " + std::to_string(cfg.first) + " n " + std::to_string(cfg.n));
    const Fit f = MakeFit(cfg.first, cfg.n, Cubic);
    for (int k = 0; k < cfg.n; ++k) {
      const double x = f.t.OffX[cfg.first + k + 1];
      EXPECT_NEAR(f.t.KeelSpline[k].D1, CubicSlope(x), 1e-9) << k;
      EXPECT_NEAR(f.t.KeelSpline[k].D2, CubicCurvature(x), 1e-9) << k;
      EXPECT_NEAR(f.t.KeelSpline[k].D3, -0.09375, 1e-9) << k;
    }
    const double lastX = f.t.OffX[f.last + 1];
    for (double x = -2; x < lastX; x += 0.3) {
      const auto [value, slope] = Evaluate(f, x);
      EXPECT_NEAR(value, Cubic(x), 1e-9) << x;
      EXPECT_NEAR(slope, CubicSlope(x), 1e-9) << x;
    }
    const auto [value, slope] = Evaluate(f, lastX + 3);
    EXPECT_NEAR(value, Cubic(lastX), 1e-9);
    EXPECT_NEAR(slope, CubicSlope(lastX), 1e-9);
  }
}

// Through data no cubic fits: it interpolates, value, slope and curvature are continuous at
// every knot, and the third derivative also at the second and the second-to-last knot.
TEST(FitSpline, NotAKnotProperties) {
  for (const int n : {4, 5, 11, 30}) {
    SCOPED_TRACE(n);
    const Fit f = MakeFit(0, n, [](double x) { return std::sin(x) + 0.1 * x * x; });
    const auto& c = f.t.KeelSpline;
    for (int k = 0; k + 1 < n; ++k) {
      const double h = f.t.OffX[k + 2] - f.t.OffX[k + 1];
      const double yEnd = SplineValue(c[k], h, f.t.OffKeel[k + 1]);
      EXPECT_NEAR(yEnd, f.t.OffKeel[k + 2], 1e-9) << k;
      EXPECT_NEAR(SplineSlope(c[k], h), c[k + 1].D1, 1e-9) << k;
      EXPECT_NEAR(c[k].D2 + c[k].D3 * h, c[k + 1].D2, 1e-9) << k;
    }
    EXPECT_NEAR(c[0].D3, c[1].D3, 1e-9);
    EXPECT_NEAR(c[n - 3].D3, c[n - 2].D3, 1e-9);
  }
}

TEST(FitSpline, DegenerateSystemsLeaveThePreviousFit) {
  SplineTables t;
  for (SplineCoef& c : t.KeelSpline) {
    c = SplineCoef{7, 8, 9};
  }
  const SplineTables before = t;
  // Knots 0, 2, 3, 1.5, 5: the third pivot, 0.5 h(2) + 2 (h(3) + h(4)), is exactly 0.
  const float xs[] = {0, 2, 3, 1.5f, 5};
  for (int m = 0; m < 5; ++m) {
    t.OffX[m + 1] = xs[m];
    t.OffKeel[m + 1] = static_cast<float>(m * m);
  }
  FitSpline(t.OffX, t.OffKeel, 0, 4, t.KeelSpline);
  EXPECT_TRUE(test::SameBytes(t.KeelSpline, before.KeelSpline, sizeof t.KeelSpline));
  // Two knots at one position: a zero interval raises, nothing is written.
  t.OffX[3] = t.OffX[2];
  EXPECT_THROW(FitSpline(t.OffX, t.OffKeel, 0, 4, t.KeelSpline), FloatError);
  EXPECT_TRUE(test::SameBytes(t.KeelSpline, before.KeelSpline, sizeof t.KeelSpline));
  EXPECT_THROW(FitSpline(t.OffX, t.OffKeel, 0, 2, t.KeelSpline), std::invalid_argument);
  EXPECT_THROW(FitSpline(t.OffX, t.OffKeel, 0, 30, t.KeelSpline), std::invalid_argument);
}

TEST(BottomCurve, Acceptance) {
  const struct {
    double r, s0, s1;
    bool rejected;
  } cases[] = {
      {1, 1, 1, false},      {0.1, 1, 1, false}, {2.7, 1, 1, false},
      {1e-3, 1, 1, false},   {1e-7, 1, 1, true},  // too flat a straight bottom
      {1, 1, 0.25, true},                         // P'(t) = (1 - 3t)^2 touches 0 at t = 1/3
      {1, 0.5, 2, false},                         // P' = 2 - 3t + 1.5t^2 > 0
      {1, 1, 0.5, false},                         // P' = 1 - 2t + 3t^2 > 0
      {1, 2, -1, true},                           // P'(0) > 0 > P'(1)
      {1, 0.25, -0.5, true},                      // no cubic term: P' = 4 - 6t vanishes at t = 2/3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.r) + " " + std::to_string(c.s0) + " " + std::to_string(c.s1));
    std::vector<std::string> log;
    Messages messages;
    messages.AttachLog(&log);
    HullSection s;
    BottomCurve(c.r, c.s0, c.s1, s, messages);
    // P(1) = r, P'(0) = r / s0, P'(1) = r / s1.
    EXPECT_NEAR(s.BottomC1 + s.BottomC2 + s.BottomC3, c.r, 1e-12);
    EXPECT_NEAR(s.BottomC1, c.r / c.s0, 1e-12);
    EXPECT_NEAR(s.BottomC1 + 2 * s.BottomC2 + 3 * s.BottomC3, c.r / c.s1, 1e-12);
    EXPECT_EQ(log.size(), c.rejected ? 1u : 0u);
    if (c.rejected) {
      EXPECT_EQ(log[0], "Error in Slope specification");
    }
  }
  HullSection s;
  Messages messages;
  BottomCurve(1, 1, 0.25, s, messages);
  EXPECT_EQ(s.BottomC1, 1);
  EXPECT_EQ(s.BottomC2, -3);
  EXPECT_EQ(s.BottomC3, 3);
  EXPECT_THROW(BottomCurve(1, 0, 1, s, messages), FloatError);
  EXPECT_THROW(BottomCurve(1, 1, 0, s, messages), FloatError);
}

// ---- Sections of the three variants, on the polynomial hull of tables.h ------------------

struct SplineHull {
  test::TempDir dir;
  BoatRecord boat{};
  SplineTables tables;
  std::vector<std::string> log;
  Messages messages;
  SplineVariant variant;

  explicit SplineHull(SplineVariant v, const test::PolyHull& hull = {}) : variant(v) {
    messages.AttachLog(&log);
    test::WriteText(dir / "HULL.TXT", test::TableText(test::HullRows(v, test::SmallHullX(), hull)));
    EXPECT_TRUE(ReadSplineHull(v, boat, tables, test::SourceFor(dir.Path(), "HULL.TXT"), messages));
  }
  HullSection At(double x) {
    HullSection s;
    SplineSection(tables, variant, s, x, messages);
    return s;
  }
};

// Beyond the last knot (x = 10) the table holds its last value and slope.
double Clamp(double x) {
  return std::min(x, 10.0);
}

void ExpectBottomEnds(const HullSection& s, double r, double s0, double s1) {
  EXPECT_NEAR(s.BottomC1, r / s0, 1e-9);
  EXPECT_NEAR(s.BottomC1 + s.BottomC2 + s.BottomC3, r, 1e-9);
  EXPECT_NEAR(s.BottomC1 + 2 * s.BottomC2 + 3 * s.BottomC3, r / s1, 1e-9);
}

TEST(SplineSection, FirstVariant) {
  const test::PolyHull p;
  SplineHull hull(SplineVariant::First);
  for (const double x : {0.0001, 1.0, 3.3, 7.9, 10.0, 12.0}) {
    SCOPED_TRACE(x);
    const double u = Clamp(x);
    const HullSection s = hull.At(x);
    EXPECT_NEAR(s.DeckHalfBreadth, p.deckB(u), 1e-9);
    EXPECT_NEAR(s.SheerZ, p.sheer(u) - 3, 1e-9);
    EXPECT_NEAR(s.KeelZ, 3 - p.keel(u), 1e-9);
    EXPECT_NEAR(s.KeelSlope, -p.keel.Slope(u), 1e-9);
    EXPECT_NEAR(s.ChineHalfBreadth, p.chineB(u), 1e-9);
    EXPECT_NEAR(s.ChineZ, 3 - p.chineH(u), 1e-9);
    EXPECT_NEAR(s.ChineSlope, -p.chineH.Slope(u), 1e-9);
    EXPECT_EQ(s.Chine2HalfBreadth, s.ChineHalfBreadth);
    EXPECT_EQ(s.Chine2Z, s.ChineZ);
    EXPECT_EQ(s.Chine2Slope, s.ChineSlope);
    ExpectBottomEnds(s, p.chineB(u) / (p.chineH(u) - p.keel(u)), p.keelRatio(u), 1);
  }
  EXPECT_TRUE(hull.log.empty());
}

// Up to and including point 1 (Station1X = 2) the forefoot: a straight keel and no second
// chine; just aft of it the splines of the second chine.
TEST(SplineSection, SecondVariantForefootAndAft) {
  const test::PolyHull p;
  SplineHull hull(SplineVariant::Second);
  ASSERT_EQ(hull.tables.Station1X, 2);
  const double keelZ1 = 3 - p.keel(2);  // keel depth at point 1
  for (const double x : {0.0001, 1.0, 2.0}) {
    SCOPED_TRACE(x);
    const HullSection s = hull.At(x);
    EXPECT_NEAR(s.KeelZ, keelZ1 * x / 2, 1e-9);
    EXPECT_NEAR(s.KeelSlope, keelZ1 / 2, 1e-9);
    EXPECT_EQ(s.Chine2HalfBreadth, 0);
    EXPECT_EQ(s.Chine2Z, s.KeelZ);
    EXPECT_EQ(s.Chine2Slope, s.KeelSlope);
    EXPECT_NEAR(s.ChineHalfBreadth, p.chineB(x), 1e-9);
    EXPECT_NEAR(s.ChineZ, 3 - p.chineH(x), 1e-9);
    EXPECT_NEAR(s.ChineSlope, -p.chineH.Slope(x), 1e-9);
    EXPECT_EQ(s.BottomC1, 1);
    EXPECT_EQ(s.BottomC2, 0);
    EXPECT_EQ(s.BottomC3, 0);
  }
  for (const double x : {2.0001, 6.0, 9.5}) {
    SCOPED_TRACE(x);
    const HullSection s = hull.At(x);
    EXPECT_NEAR(s.KeelZ, 3 - p.keel(x), 1e-9);
    EXPECT_NEAR(s.KeelSlope, -p.keel.Slope(x), 1e-9);
    EXPECT_NEAR(s.Chine2HalfBreadth, p.chine2B(x), 1e-9);
    EXPECT_NEAR(s.Chine2Z, 3 - p.chine2H(x), 1e-9);
    EXPECT_NEAR(s.Chine2Slope, -p.chine2H.Slope(x), 1e-9);
    EXPECT_NEAR(s.ChineHalfBreadth, p.chineB(x), 1e-9);
    EXPECT_NEAR(s.ChineZ, 3 - p.chineH(x), 1e-9);
    ExpectBottomEnds(s, p.chine2B(x) / (p.chine2H(x) - p.keel(x)), p.keelRatio(x), 1);
  }
  EXPECT_TRUE(hull.log.empty());
}

TEST(SplineSection, ThirdVariantChineFromThePanelAngle) {
  const test::PolyHull p;
  SplineHull hull(SplineVariant::Third);
  const double h = 1e-5;
  for (const double x : {0.5, 3.3, 7.9}) {
    SCOPED_TRACE(x);
    const HullSection s = hull.At(x);
    const double a = p.angle(x) * 0.0174532925199444;
    EXPECT_NEAR(s.Chine2Z, 3 - p.chine2H(x), 1e-9);
    EXPECT_NEAR(s.ChineZ, s.Chine2Z - (p.chineB(x) - p.chine2B(x)) * std::tan(a), 1e-9);
    EXPECT_NEAR(s.ChineSlope, (hull.At(x + h).ChineZ - hull.At(x - h).ChineZ) / (2 * h), 1e-7);
    EXPECT_NEAR(s.KeelZ, 3 - p.keel(x), 1e-9);
    ExpectBottomEnds(s, p.chine2B(x) / (p.chine2H(x) - p.keel(x)), p.keelRatio(x), 1);
  }
  test::PolyHull flat;
  flat.angle = test::Poly{};
  SplineHull level(SplineVariant::Third, flat);
  const HullSection s = level.At(4.5);
  EXPECT_EQ(s.ChineZ, s.Chine2Z);
  EXPECT_EQ(s.ChineSlope, s.Chine2Slope);
}

TEST(SplineSection, KeelAtTheChineHeightRaises) {
  test::PolyHull p;
  p.chineH = p.keel;
  SplineHull hull(SplineVariant::First, p);
  EXPECT_THROW(hull.At(3), FloatError);
}

}  // namespace
}  // namespace vrd
