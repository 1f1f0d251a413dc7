// The whole-body vibration weightings; see weighting.h.
#include "analysis/weighting.h"

#include <fftw3.h>

#include "analysis/fftw_plans.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <numbers>
#include <stdexcept>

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
constexpr double kButterworthQ = std::numbers::sqrt2 / 2.0;

const WeightingParameters& ParametersOf(Weighting w) {
  return w == Weighting::Wk ? kWk : kWf;
}

// The filter's taps are kept out to where the slowest pole has decayed to this fraction of the
// peak, and dropped where they are smaller than it: far below the single precision of the
// stored series (1e-7), so that no figure can tell.
constexpr double kTailFraction = 1e-12;
// The least and most taps either side of the centre of a cut filter (2^17 - 1 and 2^20 - 1). The
// least keeps enough of the tail that the phase jump at the Nyquist frequency leaves (it falls
// only as 1/j) that the exposure figures of a long run of simulated motions move by less than
// 1e-7 from those of the full-length transform; white noise, whose power reaches the Nyquist
// frequency undiminished, moves its RMS and VDV by up to about 1e-6 and its highest sample by up
// to about 1e-4. The most bounds a block's transform at 2^22 points: FFTW aborts inside its
// planner when it cannot allocate, so no size is planned that has not been bounded first.
constexpr std::size_t kMinHalfSpan = (std::size_t{1} << 17) - 1;
constexpr std::size_t kMaxHalfSpan = (std::size_t{1} << 20) - 1;
// The largest transform of the full-length reference: 2^27 points (a series of 2^26 samples).
constexpr std::size_t kMaxFullLength = std::size_t{1} << 27;

// A buffer of `count` doubles, aligned as FFTW's plans want; std::bad_alloc when it cannot be had.
FftwBuffer Buffer(std::size_t count) {
  return AlignedBuffer(count);
}

fftw_complex* Complex(double* p) {
  return reinterpret_cast<fftw_complex*>(p);
}

// One plan, made under the planner's lock (the one the kept plans share) and destroyed under it
// when the job is done: these plans are never kept between calls, so a long run's transforms
// leave nothing behind.
class Plan {
 public:
  template <typename Make>
  explicit Plan(Make make) {
    WithPlannerLock([&] { plan_ = make(); });
    if (plan_ == nullptr) {
      throw std::bad_alloc();
    }
  }
  ~Plan() {
    WithPlannerLock([this] { fftw_destroy_plan(plan_); });
  }
  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;
  void Execute() const { fftw_execute(plan_); }

 private:
  fftw_plan plan_ = nullptr;
};

// W(j 2 pi f) of one weighting, its constants worked out once. Every stage is a ratio of
// factors in s = j 2 pi f with real coefficients, and s / w0 = j f / f0: each factor is formed
// with real arithmetic from f / f0 and the products divided once (this runs for every bin of a
// transform of millions of points).
class GainAt {
 public:
  explicit GainAt(Weighting w) : p_(ParametersOf(w)) {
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

// The rate (1/s) at which the slowest pole of a weighting decays. A stage
// 1 + s/(Q w0) + s^2/w0^2 of the denominator has the poles
//   s = -w0 / (2 Q) +- w0 sqrt(1/(4 Q^2) - 1),
// complex for Q > 1/2, decaying as e^(-sigma t) with sigma = w0 / (2 Q); for Q <= 1/2 the slower
// of the two real poles decays at sigma = w0 (1/(2 Q) - sqrt(1/(4 Q^2) - 1)).
double SlowestDecay(Weighting w) {
  const WeightingParameters& p = ParametersOf(w);
  const auto sigma = [](double f0, double q) {
    const double w0 = 2 * std::numbers::pi * f0;
    const double a = 1.0 / (2 * q);
    return w0 * (a - std::sqrt(std::max(0.0, a * a - 1.0)));
  };
  double slowest = std::min(sigma(p.F2, kButterworthQ), sigma(p.F4, p.Q4));
  if (p.F1 > 0) {
    slowest = std::min(slowest, sigma(p.F1, kButterworthQ));
  }
  if (p.F5 > 0) {
    slowest = std::min(slowest, sigma(p.F6, p.Q6));
  }
  return slowest;
}

// The taps h[-J..J] (J = `half`) of one weighting's filter: the inverse transform of its gains at
// the M bins of a transform of M points at interval dt,
//   h[j] = (1/M) sum_k H_k e^(2 pi i j k / M),
//   H_k = W(j 2 pi k / (M dt)) for 0 <= k < M/2, Re W at k = M/2 (the real transform keeps only
//   the real part of its Nyquist bin), H_(M-k) = conj(H_k).
// Returned as h[j + J].
std::vector<double> Taps(Weighting w, double dt, std::size_t m, std::size_t half) {
  FftwBuffer buffer = Buffer(m + 2);
  double* b = buffer.get();
  const Plan inverse(
      [&] { return fftw_plan_dft_c2r_1d(static_cast<int>(m), Complex(b), b, FFTW_ESTIMATE); });
  const GainAt gain(w);
  const double df = 1.0 / (double(m) * dt);
  const double scale = 1.0 / double(m);
  for (std::size_t k = 0; k <= m / 2; ++k) {
    const std::complex<double> g = gain(double(k) * df) * scale;
    b[2 * k] = g.real();
    b[2 * k + 1] = k == m / 2 ? 0.0 : g.imag();
  }
  inverse.Execute();
  std::vector<double> h(2 * half + 1);
  for (std::size_t j = 0; j <= half; ++j) {
    h[half + j] = b[j];
    h[half - j] = b[(m - j) % m];
  }
  return h;
}

// The outermost lag at which a filter h[-J..J] (stored as h[j + J]) still reaches kTailFraction
// of its peak.
std::size_t Reach(const std::vector<double>& h, std::size_t half) {
  double peak = 0;
  for (const double v : h) {
    peak = std::max(peak, std::abs(v));
  }
  std::size_t j = half;
  while (j > 0 && std::abs(h[half + j]) < kTailFraction * peak &&
         std::abs(h[half - j]) < kTailFraction * peak) {
    --j;
  }
  return j;
}

// The raised-cosine taper of a filter cut at lag J: 1 up to J/2, then
//   w(j) = (1 + cos(pi (|j| - J/2) / (J - J/2))) / 2,
// falling to 0 at J, so that the cut leaves no step in the taps (whose ripple would reach every
// frequency).
double Taper(std::size_t j, std::size_t half) {
  const std::size_t flat = half / 2;
  if (j <= flat) {
    return 1.0;
  }
  return 0.5 * (1.0 + std::cos(std::numbers::pi * double(j - flat) / double(half - flat)));
}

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

UniformGrid UniformGridOf(std::span<const double> t) {
  UniformGrid g;
  if (t.size() < 2) {
    return g;
  }
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    const double d = t[i + 1] - t[i];
    if (!(d > 0)) {
      return UniformGrid{};  // times that stand still or run backwards have no grid
    }
    if (d > g.LargestGap) {
      g.LargestGap = d;
      g.LargestGapAfter = i;
    }
  }
  const double dt = MedianInterval(t);
  if (!(dt > 0) || !std::isfinite(dt)) {
    return g;
  }
  g.Dt = dt;
  g.Even = true;
  for (std::size_t i = 0; i + 1 < t.size() && g.Even; ++i) {
    g.Even = std::abs((t[i + 1] - t[i]) - dt) <= kUnevenTolerance * dt;
  }
  if (g.Even) {
    g.Samples = t.size();
    return g;
  }
  // Samples at t0 + k dt up to the last time (a hair of slack so that a last time that is a
  // whole number of intervals away is not lost to rounding), counted before anything is
  // allocated: a span that is not finite, or too long for the steps, is refused.
  const double span = t.back() - t.front();
  const double samples = std::floor(span / dt * (1.0 + 1e-12)) + 1.0;
  if (!(samples <= double(MaxGridSamples(t.size())))) {
    g.Refused = true;
    return g;
  }
  g.Samples = static_cast<std::size_t>(samples);
  return g;
}

GridSampler::GridSampler(std::span<const double> t, std::span<const double> x,
                         const UniformGrid& grid, double scale)
    : t_(t), x_(x), grid_(grid), scale_(scale) {
  if (x.size() != t.size()) {
    grid_.Samples = 0;
  }
}

std::size_t GridSampler::Take(std::span<double> out) {
  const std::size_t count = std::min(out.size(), grid_.Samples - next_);
  if (grid_.Even) {
    for (std::size_t k = 0; k < count; ++k) {
      out[k] = x_[next_ + k] * scale_;
    }
  } else {
    // x(t_k) = x_j + u (x_j+1 - x_j), u = (t_k - t_j) / (t_j+1 - t_j), t_k = t_0 + k dt, with
    // t_j <= t_k <= t_j+1 (the last sample held at the last time).
    for (std::size_t k = 0; k < count; ++k) {
      const double tk = std::min(t_.front() + double(next_ + k) * grid_.Dt, t_.back());
      while (j_ + 2 < t_.size() && t_[j_ + 1] < tk) {
        ++j_;
      }
      const double a = t_[j_];
      const double b = t_[j_ + 1];
      const double u = b > a ? std::clamp((tk - a) / (b - a), 0.0, 1.0) : 1.0;
      const double xa = x_[j_] * scale_;
      const double xb = x_[j_ + 1] * scale_;
      out[k] = xa + u * (xb - xa);
    }
  }
  next_ += count;
  return count;
}

UniformSeries ResampleUniform(std::span<const double> t, std::span<const double> x) {
  UniformSeries out;
  const UniformGrid grid = UniformGridOf(t);
  if (grid.Samples == 0 || x.size() != t.size()) {
    return out;
  }
  out.Dt = grid.Dt;
  out.X.resize(grid.Samples);
  GridSampler(t, x, grid).Take(out.X);
  return out;
}

std::size_t WeightingHalfSpan(std::size_t n, double dt) {
  if (n < 2 || !(dt > 0)) {
    return 0;
  }
  // The slowest pole's envelope e^(-sigma t) falls to kTailFraction after ln(1/kTailFraction) /
  // sigma seconds; twice that many samples, so that a taper over the outer half leaves it whole.
  const double sigma = std::min(SlowestDecay(Weighting::Wk), SlowestDecay(Weighting::Wf));
  const double reach = std::log(1.0 / kTailFraction) / (sigma * dt);
  const double wanted = std::clamp(2 * reach, double(kMinHalfSpan), double(kMaxHalfSpan));
  return std::min(n - 1, static_cast<std::size_t>(wanted));
}

void WeighInBlocks(std::size_t n, double dt, std::span<const Weighting> weightings,
                   const SampleSourceFn& source, const WeightedBlockFn& take, std::size_t block) {
  if (n == 0 || weightings.empty()) {
    return;
  }
  if (!(dt > 0) || !std::isfinite(dt)) {
    throw std::invalid_argument("WeighInBlocks: the interval must be a positive number");
  }
  // The filter: every lag of the series when it spans them all (and then the taps of the same
  // M = bit_ceil(2 n) bins as the series' one transform), else cut and tapered.
  const std::size_t limit = WeightingHalfSpan(n, dt);
  const bool whole = limit == n - 1;
  const std::size_t m = whole ? std::bit_ceil(2 * n) : std::bit_ceil(2 * (2 * limit + 1));
  std::vector<std::vector<double>> taps;
  std::size_t half = 0;
  for (const Weighting w : weightings) {
    taps.push_back(Taps(w, dt, m, limit));
    half = std::max(half, Reach(taps.back(), limit));
  }
  // Overlap-save: with the causal filter g[q] = h[q - J], q = 0..K-1 (K = 2 J + 1), and a window
  // of N points that holds x[b B - J .. b B - J + N - 1] (0 outside the series), the circular
  // convolution r = g (*) window gives y[b B + q - 2 J] = r[q] for q = 2 J .. N - 1: B = N - 2 J
  // weighted samples a block.
  const std::size_t length = 2 * half + 1;
  // B about K by default (a block's transform then costs about as much as the samples it
  // weighs), and never more than the series.
  const std::size_t wanted = std::min(block > 0 ? block : length + 1, n);
  const std::size_t points = std::bit_ceil(length + wanted - 1);
  const std::size_t newPerBlock = points - 2 * half;
  const std::size_t bins = points / 2 + 1;
  FftwBuffer window = Buffer(points);
  FftwBuffer spectrum = Buffer(2 * bins);
  FftwBuffer product = Buffer(2 * bins);
  const Plan forward([&] {
    return fftw_plan_dft_r2c_1d(static_cast<int>(points), window.get(), Complex(spectrum.get()),
                                FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
  });
  const Plan backward([&] {
    return fftw_plan_dft_c2r_1d(static_cast<int>(points), Complex(product.get()), product.get(),
                                FFTW_ESTIMATE);
  });
  // G = DFT_N(g) / N: the gains of the block filter, with the inverse transform's 1/N; tapered
  // when the filter is cut short of the series' lags with its tail still above kTailFraction.
  const bool tapered = !whole && half == limit;
  std::vector<FftwBuffer> gains;
  for (std::size_t w = 0; w < weightings.size(); ++w) {
    std::fill(window.get(), window.get() + points, 0.0);
    for (std::size_t q = 0; q < length; ++q) {
      const std::size_t j = q > half ? q - half : half - q;  // |q - J|
      window[q] = taps[w][limit - half + q] * (tapered ? Taper(j, half) : 1.0) / double(points);
    }
    forward.Execute();
    gains.push_back(Buffer(2 * bins));
    std::copy(spectrum.get(), spectrum.get() + 2 * bins, gains.back().get());
  }
  taps.clear();
  taps.shrink_to_fit();
  // The first window: J zeros before the series, then its first N - J samples.
  double* x = window.get();
  std::fill(x, x + points, 0.0);
  std::size_t read = 0;  // samples taken from the source
  const auto fill = [&](double* into, std::size_t count) {
    const std::size_t available = std::min(count, n - read);
    source(std::span<double>(into, available));
    std::fill(into + available, into + count, 0.0);
    read += available;
  };
  fill(x + half, points - half);
  for (std::size_t first = 0; first < n; first += newPerBlock) {
    forward.Execute();
    const std::size_t count = std::min(newPerBlock, n - first);
    for (std::size_t w = 0; w < weightings.size(); ++w) {
      const double* s = spectrum.get();
      const double* g = gains[w].get();
      double* p = product.get();
      for (std::size_t k = 0; k < bins; ++k) {
        p[2 * k] = s[2 * k] * g[2 * k] - s[2 * k + 1] * g[2 * k + 1];
        p[2 * k + 1] = s[2 * k] * g[2 * k + 1] + s[2 * k + 1] * g[2 * k];
      }
      backward.Execute();
      take(w, first, std::span<const double>(p + 2 * half, count));
    }
    // The next window starts B samples on: its first 2 J samples are this one's last.
    std::copy(x + newPerBlock, x + points, x);
    fill(x + 2 * half, newPerBlock);
  }
}

std::vector<std::vector<double>> ApplyWeightings(std::span<const double> x, double dt,
                                                 std::span<const Weighting> weightings,
                                                 std::size_t block) {
  std::vector<std::vector<double>> out(weightings.size());
  const std::size_t n = x.size();
  if (n == 0 || !(dt > 0) || !std::isfinite(dt)) {
    for (auto& o : out) {
      o.assign(n, 0.0);
    }
    return out;
  }
  for (auto& o : out) {
    o.resize(n);
  }
  std::size_t next = 0;
  WeighInBlocks(
      n, dt, weightings,
      [&](std::span<double> into) {
        std::copy(x.begin() + std::ptrdiff_t(next), x.begin() + std::ptrdiff_t(next + into.size()),
                  into.begin());
        next += into.size();
      },
      [&](std::size_t w, std::size_t first, std::span<const double> y) {
        std::copy(y.begin(), y.end(), out[w].begin() + std::ptrdiff_t(first));
      },
      block);
  return out;
}

std::vector<std::vector<double>> ApplyWeightingsFullLength(std::span<const double> x, double dt,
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
  if (m > kMaxFullLength) {
    throw std::bad_alloc();
  }
  const std::size_t bins = m / 2 + 1;
  FftwBuffer spectrum = Buffer(m + 2);
  FftwBuffer product = Buffer(m + 2);
  const Plan forward([&] {
    return fftw_plan_dft_r2c_1d(static_cast<int>(m), spectrum.get(), Complex(spectrum.get()),
                                FFTW_ESTIMATE);
  });
  const Plan backward([&] {
    return fftw_plan_dft_c2r_1d(static_cast<int>(m), Complex(product.get()), product.get(),
                                FFTW_ESTIMATE);
  });
  std::copy(x.begin(), x.end(), spectrum.get());
  std::fill(spectrum.get() + n, spectrum.get() + m + 2, 0.0);
  forward.Execute();
  // Bin k lies at k / (m dt) Hz; the inverse transform is unnormalised, hence 1/m.
  const double df = 1.0 / (double(m) * dt);
  const double scale = 1.0 / double(m);
  const double* in = spectrum.get();
  for (std::size_t w = 0; w < weightings.size(); ++w) {
    double* p = product.get();
    const GainAt gain(weightings[w]);
    for (std::size_t k = 0; k < bins; ++k) {
      const std::complex<double> g = gain(double(k) * df) * scale;
      const double re = in[2 * k];
      const double im = in[2 * k + 1];
      p[2 * k] = re * g.real() - im * g.imag();
      p[2 * k + 1] = re * g.imag() + im * g.real();
    }
    backward.Execute();
    out[w].assign(p, p + n);
  }
  return out;
}

}  // namespace vrd
