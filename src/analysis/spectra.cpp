// Welch spectra, spectral moments and the response of the motions to the wave; see spectra.h.
#include "analysis/spectra.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstddef>
#include <exception>
#include <numbers>
#include <stdexcept>
#include <string>

#include "analysis/fftw_plans.h"
#include "core/errors.h"
#include "core/parallel.h"

namespace vrd {
namespace {

// The series in the order they are transformed: the wave first, then the motions whose
// response to it is estimated.
constexpr std::size_t kWave = 0;
constexpr std::size_t kSeries = 4;
constexpr std::size_t kMotions = kSeries - 1;

// The segments are summed in this many parts of consecutive segments, each on a thread of its
// own when the machine has the cores, and the parts' sums added in order. The parts do not
// depend on the machine, so neither do the last bits of the result.
constexpr std::int64_t kParts = 4;
// Below this many transformed samples (K L) a thread costs more than it saves.
constexpr std::int64_t kThreadedSamples = std::int64_t{1} << 17;

// Sums over a run of segments, at the bins k = 0 .. L/2:
//   Auto[c](k)  = sum |X_c(k)|^2                 (c = wave, heave, pitch, accel)
//   Cross[m](k) = sum conj(X_wave(k)) X_m+1(k)   (m = heave, pitch, accel)
struct SegmentSums {
  std::array<std::vector<double>, kSeries> Auto;
  std::array<std::vector<std::complex<double>>, kMotions> Cross;

  explicit SegmentSums(std::size_t bins) {
    for (auto& a : Auto) {
      a.assign(bins, 0.0);
    }
    for (auto& c : Cross) {
      c.assign(bins, {0.0, 0.0});
    }
  }
  void Add(const SegmentSums& later) {
    for (std::size_t c = 0; c < kSeries; ++c) {
      for (std::size_t k = 0; k < Auto[c].size(); ++k) {
        Auto[c][k] += later.Auto[c][k];
      }
    }
    for (std::size_t m = 0; m < kMotions; ++m) {
      for (std::size_t k = 0; k < Cross[m].size(); ++k) {
        Cross[m][k] += later.Cross[m][k];
      }
    }
  }
};

// Periodic Hann window w[i] = 0.5 - 0.5 cos(2 pi i / L), i = 0 .. L-1.
std::vector<double> HannWindow(std::size_t L) {
  std::vector<double> w(L);
  for (std::size_t i = 0; i < L; ++i) {
    w[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(L));
  }
  return w;
}

// Segments [first, end) of the series into `sums`: segment s starts at s L/2; its own mean
//   xbar = (1/L) sum x[i]
// is removed, the window applied and the product transformed, X(k) = DFT(w (x - xbar)).
void SumSegments(const std::array<std::span<const double>, kSeries>& series,
                 const std::vector<double>& w, const RealPlan& plan, std::int64_t first,
                 std::int64_t end, SegmentSums& sums) {
  const std::size_t L = w.size();
  const std::size_t bins = L / 2 + 1;
  std::array<FftwBuffer, kSeries> buffer;
  for (FftwBuffer& b : buffer) {
    b = InPlaceBuffer(L);
  }
  for (std::int64_t s = first; s < end; ++s) {
    const auto start = static_cast<std::size_t>(s) * (L / 2);
    for (std::size_t c = 0; c < kSeries; ++c) {
      const double* x = series[c].data() + start;
      double sum = 0.0;
      for (std::size_t i = 0; i < L; ++i) {
        sum += x[i];
      }
      const double xbar = sum / double(L);
      double* b = buffer[c].get();
      for (std::size_t i = 0; i < L; ++i) {
        b[i] = w[i] * (x[i] - xbar);
      }
      ExecuteInPlace(plan, b);
    }
    const double* X = buffer[kWave].get();  // bin k: X[2k] + j X[2k+1]
    for (std::size_t k = 0; k < bins; ++k) {
      sums.Auto[kWave][k] += X[2 * k] * X[2 * k] + X[2 * k + 1] * X[2 * k + 1];
    }
    for (std::size_t m = 0; m < kMotions; ++m) {
      const double* Y = buffer[m + 1].get();
      std::vector<double>& yy = sums.Auto[m + 1];
      std::vector<std::complex<double>>& xy = sums.Cross[m];
      for (std::size_t k = 0; k < bins; ++k) {
        const double xr = X[2 * k];
        const double xi = X[2 * k + 1];
        const double yr = Y[2 * k];
        const double yi = Y[2 * k + 1];
        yy[k] += yr * yr + yi * yi;
        // conj(X) Y = (xr yr + xi yi) + j (xr yi - xi yr)
        xy[k] += std::complex<double>(xr * yr + xi * yi, xr * yi - xi * yr);
      }
    }
  }
}

// The sums over all K segments: kParts parts of consecutive segments (fewer when K is
// smaller), summed on up to as many threads, then added in part order.
SegmentSums SumAllSegments(const std::array<std::span<const double>, kSeries>& series,
                           const std::vector<double>& w, std::int64_t K) {
  const std::size_t L = w.size();
  // L <= kMaxSpectrumSegment: FFTW's own tables for it are small, so its planner is never
  // asked for more memory than this function allocates itself.
  const auto plan = RealPlanFor(L, TransformDirection::Forward);
  const std::int64_t parts = std::min(K, kParts);
  std::vector<SegmentSums> sums(static_cast<std::size_t>(parts), SegmentSums(L / 2 + 1));
  const std::size_t threads = K * std::int64_t(L) >= kThreadedSamples ? 0 : 1;
  RethrowFirst(ForEachOnCores(sums.size(), threads, [&](std::size_t p) {
    const auto i = static_cast<std::int64_t>(p);
    SumSegments(series, w, *plan, K * i / parts, K * (i + 1) / parts, sums[p]);
  }));
  for (std::size_t p = 1; p < sums.size(); ++p) {
    sums[0].Add(sums[p]);
  }
  return std::move(sums[0]);
}

// m_j = sum over k of f_k^j P(k) df, j = 0, 1, 2, 4;  significant double amplitude 4 sqrt(m0);
// Tz = sqrt(m0 / m2);  Tp = 1 / f_p, f_p the frequency of the largest P(k), k >= 1 (the
// lowest of equal ones).
SpectralMoments MomentsOf(const std::vector<double>& P, const std::vector<double>& f, double df) {
  SpectralMoments m;
  std::size_t peak = 0;
  for (std::size_t k = 0; k < P.size(); ++k) {
    const double f1 = f[k];
    const double f2 = f1 * f1;
    const double Pdf = P[k] * df;
    m.M0 += Pdf;
    m.M1 += f1 * Pdf;
    m.M2 += f2 * Pdf;
    m.M4 += f2 * f2 * Pdf;
    if (k >= 1 && P[k] > (peak == 0 ? 0.0 : P[peak])) {
      peak = k;
    }
  }
  m.M0 = Finite(m.M0);
  m.M1 = Finite(m.M1);
  m.M2 = Finite(m.M2);
  m.M4 = Finite(m.M4);
  m.SignificantDoubleAmplitude = 4.0 * std::sqrt(m.M0);
  // m2 > 0 needs some P(k > 0) > 0, and then m0 > 0 as well.
  if (m.M2 > 0.0) {
    m.TzS = Finite(std::sqrt(m.M0 / m.M2));
  }
  // f_p = peak fs / L > 0.
  if (peak != 0) {
    m.TpS = Finite(1.0 / f[peak]);
  }
  return m;
}

// The H1 response of one motion (auto density Pyy, cross density Pxy) to the wave (Pxx):
//   H = Pxy / Pxx,  |H| = |Pxy| / Pxx,  phase = arg Pxy (Pxx > 0),
//   coherence = |Pxy|^2 / (Pxx Pyy) = |H| |Pxy| / Pyy   (the product form cannot overflow)
// at the bins where Pxx >= floor = kResponseEnergyFloor max Pxx > 0.
ResponseOperator ResponseOf(const std::vector<double>& Pxx, const std::vector<double>& Pyy,
                            const std::vector<std::complex<double>>& Pxy, double floor) {
  ResponseOperator r;
  const std::size_t bins = Pxx.size();
  r.Magnitude.resize(bins);
  r.PhaseDeg.resize(bins);
  r.Coherence.resize(bins);
  for (std::size_t k = 0; k < bins; ++k) {
    // floor > 0 unless it underflowed: Pxx > 0 keeps the divisions below defined.
    if (Pxx[k] < floor || !(Pxx[k] > 0.0)) {
      continue;
    }
    const double cross = std::abs(Pxy[k]);
    const double H = Finite(cross / Pxx[k]);
    r.Magnitude[k] = H;
    double phase = std::atan2(Pxy[k].imag(), Pxy[k].real()) * (180.0 / std::numbers::pi);
    if (phase <= -180.0) {
      phase += 360.0;  // atan2 gives -pi for a negative real part with a negative zero
    }
    r.PhaseDeg[k] = phase;
    if (Pyy[k] > 0.0) {
      r.Coherence[k] = Finite(H * (cross / Pyy[k]));
    }
  }
  return r;
}

}  // namespace

std::int64_t WelchSegmentLength(std::int64_t n) {
  if (n < kMinSpectrumSamples) {
    return 0;
  }
  const auto quarter = static_cast<std::uint64_t>(n / 4);  // L <= n/4 for whole L
  return std::min(static_cast<std::int64_t>(std::bit_floor(quarter)), kMaxSpectrumSegment);
}

std::optional<RunSpectra> ComputeRunSpectra(const SpectraInput& input) {
  const std::size_t size = input.WaveFt.size();
  if (input.HeaveFt.size() != size || input.PitchDeg.size() != size ||
      input.AccelG.size() != size) {
    throw std::invalid_argument(
        "the spectra's series differ in length: heave " + std::to_string(input.HeaveFt.size()) +
        ", pitch " + std::to_string(input.PitchDeg.size()) + ", acceleration " +
        std::to_string(input.AccelG.size()) + ", wave " + std::to_string(size) + " samples");
  }
  const auto n = static_cast<std::int64_t>(size);
  const std::int64_t L = WelchSegmentLength(n);
  if (L == 0) {
    return std::nullopt;
  }
  if (!(input.Dt > 0.0) || !std::isfinite(input.Dt)) {
    throw std::invalid_argument("the spectra's sample interval " + std::to_string(input.Dt) +
                                " s is not a positive number");
  }
  RunSpectra r;
  r.Samples = n;
  r.Segment = L;
  r.Segments = (n - L) / (L / 2) + 1;
  r.FsHz = Finite(1.0 / input.Dt);
  r.DfHz = r.FsHz / double(L);
  const std::size_t bins = static_cast<std::size_t>(L) / 2 + 1;
  r.FrequencyHz.resize(bins);
  for (std::size_t k = 0; k < bins; ++k) {
    r.FrequencyHz[k] = double(k) * r.FsHz / double(L);
  }

  const std::vector<double> window = HannWindow(static_cast<std::size_t>(L));
  const SegmentSums sums = SumAllSegments(
      {input.WaveFt, input.HeaveFt, input.PitchDeg, input.AccelG}, window, r.Segments);

  // P(k) = c_k S(k) / (K fs sum w^2), c_k = 2 for 0 < k < L/2 (the negative frequencies' share
  // folded onto the positive ones), 1 at 0 and L/2, which have no mirror.
  double windowSquares = 0.0;
  for (const double w : window) {
    windowSquares += w * w;
  }
  const double scale = 1.0 / (double(r.Segments) * r.FsHz * windowSquares);
  const auto oneSided = [&](std::size_t k) {
    return (k > 0 && k < bins - 1) ? 2.0 * scale : scale;
  };
  std::array<std::vector<double>, kSeries> P;
  for (std::size_t c = 0; c < kSeries; ++c) {
    P[c].resize(bins);
    for (std::size_t k = 0; k < bins; ++k) {
      P[c][k] = Finite(oneSided(k) * sums.Auto[c][k]);
    }
  }
  std::array<std::vector<std::complex<double>>, kMotions> Pxy;
  for (std::size_t m = 0; m < kMotions; ++m) {
    Pxy[m].resize(bins);
    for (std::size_t k = 0; k < bins; ++k) {
      Pxy[m][k] = oneSided(k) * sums.Cross[m][k];
      Finite(Pxy[m][k].real());
      Finite(Pxy[m][k].imag());
    }
  }

  SeriesSpectrum* const spectra[kSeries] = {&r.Wave, &r.Heave, &r.Pitch, &r.Accel};
  for (std::size_t c = 0; c < kSeries; ++c) {
    spectra[c]->Moments = MomentsOf(P[c], r.FrequencyHz, r.DfHz);
  }
  // A wave without energy at any frequency (a flat sea) has nothing for the motions to answer.
  const double maxPxx = *std::max_element(P[kWave].begin(), P[kWave].end());
  if (maxPxx > 0.0) {
    const double floor = kResponseEnergyFloor * maxPxx;
    MotionResponses responses;
    ResponseOperator* const operators[kMotions] = {&responses.Heave, &responses.Pitch,
                                                   &responses.Accel};
    for (std::size_t m = 0; m < kMotions; ++m) {
      *operators[m] = ResponseOf(P[kWave], P[m + 1], Pxy[m], floor);
    }
    r.Response = std::move(responses);
  }
  for (std::size_t c = 0; c < kSeries; ++c) {
    spectra[c]->Psd = std::move(P[c]);
  }
  return r;
}

}  // namespace vrd
