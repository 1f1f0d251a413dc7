// Spectra of a run: the Welch estimates of the power spectral densities of heave, pitch,
// vertical acceleration and the wave at the boat, their spectral moments, and the response of
// each motion to the wave (H1 estimate: gain, phase and coherence), all in double. The wave is
// taken at the moving boat, so every frequency here is a frequency of encounter.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vrd {

// Fewer samples give no spectrum: with 64, the segments are 16 samples long, which leaves 9
// frequencies, as few as a density can usefully be drawn with.
inline constexpr std::int64_t kMinSpectrumSamples = 64;
// The longest segment: 2^16 samples resolve 0.0015 Hz at 100 samples/s, far finer than any
// motion of a boat in a seaway needs, and bound the transforms whatever the run's length.
inline constexpr std::int64_t kMaxSpectrumSegment = 65536;
// Frequencies whose wave density is below this share of the wave's largest have no response:
// there is too little wave energy there for the motion to answer.
inline constexpr double kResponseEnergyFloor = 1e-3;

// The segment length L of n samples: the largest power of two with L <= n/4 and
// L <= kMaxSpectrumSegment; 0 (no spectrum) for n < kMinSpectrumSamples.
std::int64_t WelchSegmentLength(std::int64_t n);

// The four series of a run at a constant interval (the steps resampled at their median
// interval), all of one length: heave ft, pitch deg, vertical acceleration g and the wave at the
// boat ft (WaveAtBoat).
struct SpectraInput {
  double Dt = 0;                     // s, the interval of the samples
  std::span<const double> HeaveFt;   // ft
  std::span<const double> PitchDeg;  // deg
  std::span<const double> AccelG;    // g
  std::span<const double> WaveFt;    // ft
};

// The moments of a one-sided density P of a series of unit u, m_j = sum over k of
// f_k^j P(k) df, and the figures of the sea-keeping tradition made of them.
struct SpectralMoments {
  double M0 = 0;                          // u^2, the variance
  double M1 = 0;                          // u^2 Hz
  double M2 = 0;                          // u^2 Hz^2
  double M4 = 0;                          // u^2 Hz^4
  double SignificantDoubleAmplitude = 0;  // u, 4 sqrt(m0)
  std::optional<double> TzS;              // s, sqrt(m0 / m2); none when m2 = 0
  std::optional<double> TpS;              // s, 1 / f at the largest P(k), k >= 1; none if all 0
};

// One series' density at the frequencies of its RunSpectra, and its moments.
struct SeriesSpectrum {
  std::vector<double> Psd;  // u^2/Hz, one-sided, at each of RunSpectra::FrequencyHz
  SpectralMoments Moments;
};

// How one motion (unit u) answers the wave, at each frequency: H = Pxy / Pxx, x the wave and y
// the motion. Every figure is empty where the wave's density is below kResponseEnergyFloor of
// its largest, and the coherence also where the motion's density is 0.
struct ResponseOperator {
  std::vector<std::optional<double>> Magnitude;  // u/ft, |H|
  std::vector<std::optional<double>> PhaseDeg;   // deg, arg H in (-180, 180]; < 0: motion lags
  std::vector<std::optional<double>> Coherence;  // -, |Pxy|^2 / (Pxx Pyy), 0..1
};

struct MotionResponses {
  ResponseOperator Heave;  // ft/ft
  ResponseOperator Pitch;  // deg/ft
  ResponseOperator Accel;  // g/ft
};

// The spectra of a run. Every number in it is finite.
struct RunSpectra {
  double FsHz = 0;                          // Hz, samples per second, 1 / Dt
  std::int64_t Samples = 0;                 // n, samples of each series
  std::int64_t Segment = 0;                 // L, samples per segment (a power of two, 16 .. 65,536)
  std::int64_t Segments = 0;                // K, segments averaged, floor((n - L) / (L/2)) + 1
  double DfHz = 0;                          // Hz, fs / L, the spacing of the frequencies
  std::vector<double> FrequencyHz;          // Hz, f_k = k fs / L for k = 0 .. L/2
  SeriesSpectrum Heave;                     // ft^2/Hz
  SeriesSpectrum Pitch;                     // deg^2/Hz
  SeriesSpectrum Accel;                     // g^2/Hz
  SeriesSpectrum Wave;                      // ft^2/Hz
  std::optional<MotionResponses> Response;  // none when the wave has no energy (a flat sea)
};

// The spectra of four series by Welch's method. Segments of L samples (WelchSegmentLength)
// start at 0, L/2, L, ... and only whole ones are used; each has its own mean removed, is
// multiplied by the periodic Hann window w[i] = 0.5 - 0.5 cos(2 pi i / L) and transformed:
//   P(k)   = c_k |X(k)|^2 / (fs sum w^2),  c_k = 2 for 0 < k < L/2, else 1 (one-sided)
//   Pxy(k) = c_k conj(X(k)) Y(k) / (fs sum w^2)
// averaged over the K segments. Nothing (no spectrum) for fewer than kMinSpectrumSamples
// samples. Throws std::invalid_argument for series of different lengths or an interval that is
// not a positive number, FloatError when a figure would not be finite (series of
// non-finite or astronomically large values), std::bad_alloc when memory runs out. Spreads the
// segments over the machine's cores; the result does not depend on how many there are.
std::optional<RunSpectra> ComputeRunSpectra(const SpectraInput& input);

}  // namespace vrd
