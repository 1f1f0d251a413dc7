// The whole-body vibration weightings; see weighting.h.
#include "analysis/weighting.h"

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <numbers>

namespace vrd {
namespace {

// The parameters of one weighting (Hz and quality factors). A frequency of 0 leaves its stage
// out: f1 0 = no high pass, f3 0 = a transition without the velocity term, f5 0 = no step.
struct WeightingParameters {
  double F1, F2;  // band-limiting high pass and low pass, both with Q = 1/sqrt(2)
  double F3, F4;  // acceleration-velocity transition
  double Q4;
  double F5, Q5;  // upward step
  double F6, Q6;
};

constexpr WeightingParameters kWk{0.4, 100.0, 12.5, 12.5, 0.63, 2.37, 0.91, 3.35, 0.91};
constexpr WeightingParameters kWf{0.08, 0.63, 0.0, 0.25, 0.86, 0.0625, 0.80, 0.10, 0.80};

const WeightingParameters& ParametersOf(Weighting w) {
  return w == Weighting::Wk ? kWk : kWf;
}

double Omega(double f) {
  return 2.0 * std::numbers::pi * f;
}

// Resonant second-order factor 1 + s/(Q w) + s^2/w^2.
std::complex<double> Quadratic(std::complex<double> s, double f, double q) {
  const double w = Omega(f);
  return 1.0 + s / (q * w) + s * s / (w * w);
}

// FFTW's planner is not re-entrant; execution of distinct plans is.
std::mutex& PlannerMutex() {
  static std::mutex m;
  return m;
}

struct FftwFree {
  void operator()(void* p) const { fftw_free(p); }
};
template <typename T>
using FftwBuffer = std::unique_ptr<T[], FftwFree>;

struct PlanDestroy {
  void operator()(fftw_plan p) const {
    const std::lock_guard lock(PlannerMutex());
    fftw_destroy_plan(p);
  }
};
using Plan = std::unique_ptr<std::remove_pointer_t<fftw_plan>, PlanDestroy>;

}  // namespace

std::complex<double> WeightingGain(Weighting w, double f) {
  const WeightingParameters& p = ParametersOf(w);
  const std::complex<double> s(0.0, Omega(f));
  constexpr double kButterworthQ = std::numbers::sqrt2 / 2.0;
  std::complex<double> h = 1.0;
  if (p.F1 > 0) {
    // High pass s^2 / (s^2 + w1 s / Q1 + w1^2) = (s/w1)^2 / quadratic.
    const double w1 = Omega(p.F1);
    h *= (s * s / (w1 * w1)) / Quadratic(s, p.F1, kButterworthQ);
  }
  h /= Quadratic(s, p.F2, kButterworthQ);  // low pass
  const std::complex<double> velocity = p.F3 > 0 ? 1.0 + s / Omega(p.F3) : 1.0;
  h *= velocity / Quadratic(s, p.F4, p.Q4);
  if (p.F5 > 0) {
    // Gain (f5/f6)^2 at low frequencies rising to 1 at high ones.
    h *= Quadratic(s, p.F5, p.Q5) / Quadratic(s, p.F6, p.Q6) * ((p.F5 / p.F6) * (p.F5 / p.F6));
  }
  return h;
}

double MedianInterval(std::span<const double> t) {
  if (t.size() < 2) {
    return 0.0;
  }
  std::vector<double> d(t.size() - 1);
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    d[i] = t[i + 1] - t[i];
  }
  const std::size_t mid = d.size() / 2;
  std::nth_element(d.begin(), d.begin() + std::ptrdiff_t(mid), d.end());
  const double upper = d[mid];
  if (d.size() % 2 != 0) {
    return upper;
  }
  const double lower = *std::max_element(d.begin(), d.begin() + std::ptrdiff_t(mid));
  return 0.5 * (lower + upper);
}

UniformSeries ResampleUniform(std::span<const double> t, std::span<const double> x) {
  UniformSeries out;
  const double dt = MedianInterval(t);
  if (t.size() < 2 || x.size() != t.size() || !(dt > 0) || !std::isfinite(dt)) {
    return out;
  }
  out.Dt = dt;
  bool even = true;
  for (std::size_t i = 0; i + 1 < t.size() && even; ++i) {
    even = std::abs((t[i + 1] - t[i]) - dt) <= kUnevenTolerance * dt;
  }
  if (even) {
    out.X.assign(x.begin(), x.end());
    return out;
  }
  // Samples at t0 + k dt up to the last time (a hair of slack so that a last time that is a
  // whole number of intervals away is not lost to rounding).
  const double span = t.back() - t.front();
  const auto count = static_cast<std::size_t>(std::floor(span / dt * (1.0 + 1e-12))) + 1;
  out.X.resize(count);
  std::size_t j = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const double tk = std::min(t.front() + double(k) * dt, t.back());
    while (j + 2 < t.size() && t[j + 1] < tk) {
      ++j;
    }
    const double a = t[j];
    const double b = t[j + 1];
    const double u = b > a ? std::clamp((tk - a) / (b - a), 0.0, 1.0) : 1.0;
    out.X[k] = x[j] + u * (x[j + 1] - x[j]);
  }
  return out;
}

std::vector<std::vector<double>> ApplyWeightings(std::span<const double> x, double dt,
                                                 std::span<const Weighting> weightings) {
  std::vector<std::vector<double>> out(weightings.size());
  const std::size_t n = x.size();
  if (n == 0 || !(dt > 0)) {
    for (auto& o : out) {
      o.assign(n, 0.0);
    }
    return out;
  }
  const std::size_t m = std::bit_ceil(2 * n);
  const std::size_t bins = m / 2 + 1;
  FftwBuffer<double> real(static_cast<double*>(fftw_malloc(sizeof(double) * m)));
  FftwBuffer<fftw_complex> spectrum(
      static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * bins)));
  FftwBuffer<fftw_complex> product(
      static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * bins)));
  if (!real || !spectrum || !product) {
    throw std::bad_alloc();
  }
  Plan forward;
  Plan backward;
  {
    const std::lock_guard lock(PlannerMutex());
    const int size = static_cast<int>(m);
    forward.reset(fftw_plan_dft_r2c_1d(size, real.get(), spectrum.get(), FFTW_ESTIMATE));
    backward.reset(fftw_plan_dft_c2r_1d(size, product.get(), real.get(), FFTW_ESTIMATE));
  }
  if (!forward || !backward) {
    throw std::bad_alloc();
  }
  std::copy(x.begin(), x.end(), real.get());
  std::fill(real.get() + n, real.get() + m, 0.0);
  fftw_execute(forward.get());
  // Bin k lies at k / (m dt) Hz; the inverse transform is unnormalised, hence 1/m.
  const double df = 1.0 / (double(m) * dt);
  const double scale = 1.0 / double(m);
  for (std::size_t w = 0; w < weightings.size(); ++w) {
    for (std::size_t k = 0; k < bins; ++k) {
      const std::complex<double> g = WeightingGain(weightings[w], double(k) * df) * scale;
      const std::complex<double> v(spectrum[k][0], spectrum[k][1]);
      const std::complex<double> p = v * g;
      product[k][0] = p.real();
      product[k][1] = p.imag();
    }
    fftw_execute(backward.get());  // overwrites product, which is refilled for each weighting
    out[w].assign(real.get(), real.get() + n);
  }
  return out;
}

}  // namespace vrd
