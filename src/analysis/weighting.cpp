// The whole-body vibration weightings; see weighting.h.
#include "analysis/weighting.h"

#include "analysis/fftw_plans.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <exception>
#include <memory>
#include <numbers>
#include <thread>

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

// W(j 2 pi f) of one weighting, its constants worked out once. Every stage is a ratio of
// factors in s = j 2 pi f with real coefficients, and s / w0 = j f / f0: each factor is formed
// with real arithmetic from f / f0 and the products divided once (this runs for every bin of a
// transform of millions of points).
class GainAt {
 public:
  explicit GainAt(Weighting w) : p_(ParametersOf(w)) {
    constexpr double kButterworthQ = std::numbers::sqrt2 / 2.0;
    inv1_ = p_.F1 > 0 ? 1.0 / p_.F1 : 0.0;
    inv2_ = 1.0 / p_.F2;
    inv3_ = p_.F3 > 0 ? 1.0 / p_.F3 : 0.0;
    inv4_ = 1.0 / p_.F4;
    inv5_ = p_.F5 > 0 ? 1.0 / p_.F5 : 0.0;
    inv6_ = p_.F6 > 0 ? 1.0 / p_.F6 : 0.0;
    invQ12_ = 1.0 / kButterworthQ;
    invQ4_ = 1.0 / p_.Q4;
    invQ5_ = p_.Q5 > 0 ? 1.0 / p_.Q5 : 0.0;
    invQ6_ = p_.Q6 > 0 ? 1.0 / p_.Q6 : 0.0;
    step_ = p_.F5 > 0 ? (p_.F5 / p_.F6) * (p_.F5 / p_.F6) : 1.0;
  }

  std::complex<double> operator()(double f) const {
    // 1 + s/(Q w0) + s^2/w0^2 at s = j w: (1 - r^2) + j r / Q with r = f / f0.
    const auto quadratic = [f](double inv, double invQ) {
      const double r = f * inv;
      return std::complex<double>(1.0 - r * r, r * invQ);
    };
    std::complex<double> num = 1.0;
    std::complex<double> den = quadratic(inv2_, invQ12_);  // low pass 1 / quadratic
    if (p_.F1 > 0) {
      // High pass s^2 / (s^2 + w1 s / Q1 + w1^2) = (s/w1)^2 / quadratic; (j r)^2 = -r^2.
      const double r = f * inv1_;
      num = -(r * r);
      den = Times(den, quadratic(inv1_, invQ12_));
    }
    // Acceleration-velocity transition (1 + s/w3) / quadratic(w4, Q4).
    if (p_.F3 > 0) {
      num = Times(num, std::complex<double>(1.0, f * inv3_));
    }
    den = Times(den, quadratic(inv4_, invQ4_));
    if (p_.F5 > 0) {
      // Upward step: gain (f5/f6)^2 at low frequencies rising to 1 at high ones.
      num = Times(num, quadratic(inv5_, invQ5_) * step_);
      den = Times(den, quadratic(inv6_, invQ6_));
    }
    const double d = den.real() * den.real() + den.imag() * den.imag();
    return {(num.real() * den.real() + num.imag() * den.imag()) / d,
            (num.imag() * den.real() - num.real() * den.imag()) / d};
  }

 private:
  // The plain product, without the checks for infinities of the library's operator*.
  static std::complex<double> Times(std::complex<double> a, std::complex<double> b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
  }

  WeightingParameters p_;
  double inv1_, inv2_, inv3_, inv4_, inv5_, inv6_;
  double invQ12_, invQ4_, invQ5_, invQ6_;
  double step_;
};

}  // namespace

std::complex<double> WeightingGain(Weighting w, double f) {
  return GainAt(w)(f);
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
  // Planning a transform of millions of points costs about what running it does (FFTW works
  // out its trigonometric tables), so the plans stay in the shared cache: the statistics of a
  // run computed again for a zoom, or of several runs of one length, plan once. A job that is
  // done with long series frees them with DropRealPlansAbove.
  const auto forward = RealPlanFor(m, TransformDirection::Forward);
  const auto backward = RealPlanFor(m, TransformDirection::Backward);
  FftwBuffer spectrum = InPlaceBuffer(m);
  std::copy(x.begin(), x.end(), spectrum.get());
  std::fill(spectrum.get() + n, spectrum.get() + InPlaceDoubles(m), 0.0);
  ExecuteInPlace(*forward, spectrum.get());
  // Bin k lies at k / (m dt) Hz; the inverse transform is unnormalised, hence 1/m.
  const double df = 1.0 / (double(m) * dt);
  const double scale = 1.0 / double(m);
  const double* in = spectrum.get();
  const auto weigh = [&](std::size_t w) {
    FftwBuffer product = InPlaceBuffer(m);
    double* p = product.get();
    const GainAt gain(weightings[w]);
    for (std::size_t k = 0; k < bins; ++k) {
      const std::complex<double> g = gain(double(k) * df) * scale;
      const double re = in[2 * k];
      const double im = in[2 * k + 1];
      p[2 * k] = re * g.real() - im * g.imag();
      p[2 * k + 1] = re * g.imag() + im * g.real();
    }
    ExecuteInPlace(*backward, p);
    out[w].assign(p, p + n);
  };
  // Each weighting on a thread of its own: the gains and the inverse transform of one do not
  // wait for the other's.
  std::vector<std::thread> threads;
  std::vector<std::exception_ptr> errors(weightings.size());
  for (std::size_t w = 1; w < weightings.size(); ++w) {
    threads.emplace_back([&, w] {
      try {
        weigh(w);
      } catch (...) {
        errors[w] = std::current_exception();
      }
    });
  }
  try {
    if (!weightings.empty()) {
      weigh(0);
    }
  } catch (...) {
    errors[0] = std::current_exception();
  }
  for (std::thread& t : threads) {
    t.join();
  }
  for (const std::exception_ptr& e : errors) {
    if (e) {
      std::rethrow_exception(e);
    }
  }
  return out;
}

}  // namespace vrd
