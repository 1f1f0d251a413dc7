// Frequency weightings of whole-body vibration: Wk (vertical acceleration, health and comfort)
// and Wf (motion sickness). Each is an analog transfer function, the product of a band-limiting
// high pass and low pass, an acceleration-velocity transition and an upward step, applied to a
// uniform series as a long two-sided filter, block by block, so that no transform spans the run.
#pragma once

#include <complex>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace vrd {

enum class Weighting { Wk, Wf };

// W(j 2 pi f) of a weighting at frequency f (Hz, >= 0): gain and phase.
std::complex<double> WeightingGain(Weighting w, double f);

// Samples at a constant interval.
struct UniformSeries {
  double Dt = 0;          // s
  std::vector<double> X;  // the samples, in the series' unit
};

// The relative spread of intervals beyond which a series is resampled.
inline constexpr double kUnevenTolerance = 0.01;

// The median of the intervals between successive times (0 for fewer than two times).
double MedianInterval(std::span<const double> t);

// The most samples a series of `steps` steps is resampled to: a few more than twice its steps,
// so that a run stored at uneven intervals still gets its grid, while a single long gap (a time
// written wrong, a run restarted) cannot make the grid millions of times larger than the run.
constexpr std::size_t MaxGridSamples(std::size_t steps) {
  return 2 * steps + 1000;
}

// How a series at times t is brought to a constant interval Dt, the median one: the steps as they
// are when every interval lies within 1 % of Dt, else x linearly interpolated at t0 + k Dt up to
// the last time. There is no grid (Dt 0, no samples) for fewer than two times or times that do not
// rise at every step; a grid of more than MaxGridSamples samples is refused (no samples) and
// named by the series' largest interval.
struct UniformGrid {
  double Dt = 0;                    // s
  std::size_t Samples = 0;          // samples of the grid, 0 when none or refused
  bool Even = false;                // the steps themselves are the samples
  bool Refused = false;             // more samples than MaxGridSamples(t.size())
  std::size_t LargestGapAfter = 0;  // index in t of the step before the largest interval
  double LargestGap = 0;            // s, that interval
};
UniformGrid UniformGridOf(std::span<const double> t);

// The samples of x(t) on UniformGridOf(t) in one vector: empty (Dt 0) when there is no grid or it
// is refused. t and x have the same length.
UniformSeries ResampleUniform(std::span<const double> t, std::span<const double> x);

// The samples of scale x(t) on a grid, produced in order a block at a time, so that a resampled
// series never needs to be held whole. t and x outlive the sampler.
class GridSampler {
 public:
  GridSampler(std::span<const double> t, std::span<const double> x, const UniformGrid& grid,
              double scale = 1.0);
  // Fills `out` with the next samples; returns how many, fewer than out.size() only at the end.
  std::size_t Take(std::span<double> out);

 private:
  std::span<const double> t_;
  std::span<const double> x_;
  UniformGrid grid_;
  double scale_;
  std::size_t next_ = 0;  // index of the next sample of the grid
  std::size_t j_ = 0;     // interval [t_j, t_j+1] of the last interpolated sample
};

// The taps either side of the centre of the block weighting's filter for n samples at interval
// dt. The filter is the exact frequency-domain weighting of the whole series (see WeighInBlocks);
// it holds every lag of the series (n - 1) when that is at most the reach below, and is cut there
// otherwise: at least 131,071 taps, and twice the time in which the slowest pole of either
// weighting decays to 1e-12, at most 1,048,575 taps.
std::size_t WeightingHalfSpan(std::size_t n, double dt);

// Fills `out` with the next out.size() samples of the series being weighted.
using SampleSourceFn = std::function<void(std::span<double> out)>;
// Receives the weighted series in order, a block at a time: the weighting's index in the list
// asked for, the index of the block's first sample, and the block.
using WeightedBlockFn =
    std::function<void(std::size_t weighting, std::size_t first, std::span<const double> y)>;

// The weighted series of n samples at interval dt, drawn from `source` and handed to `take` block
// by block (overlap-save). Each weighting is a two-sided filter h[-J..J]: the series'
// frequency-domain weighting, whose every bin of a transform zero-padded to M = bit_ceil(2 n)
// points is multiplied by W(j 2 pi f), is a circular convolution with the inverse transform of
// those gains; for lags below n that is exactly the filter used here, so a series that the filter
// spans whole (J = WeightingHalfSpan = n - 1) is weighted as by that one transform. A longer
// series is weighted with the taps up to J = WeightingHalfSpan, the outer half tapered to zero:
// the gain's phase jumps at the Nyquist frequency (the real transform keeps only the real part of
// that bin), which leaves a tail in Wk's taps that falls only as 1/j. The filter ends at the
// outermost lag where a weighting's taps still reach 1e-12 of their peak. Each block's transform
// has N = bit_ceil(K + B - 1) points (K = 2 J + 1 taps, B new samples: about K, at most n, or
// `block` when given, for tests); its buffers take about 40 bytes a point (20 MiB for
// J = 131,071). Plans are made for the call and destroyed after it.
void WeighInBlocks(std::size_t n, double dt, std::span<const Weighting> weightings,
                   const SampleSourceFn& source, const WeightedBlockFn& take,
                   std::size_t block = 0);

// The weighted series of samples x at interval dt, one per weighting asked for, whole: the block
// weighting above, collected. Safe to call from several threads at once.
std::vector<std::vector<double>> ApplyWeightings(std::span<const double> x, double dt,
                                                 std::span<const Weighting> weightings,
                                                 std::size_t block = 0);

// The reference the block weighting is measured against: x zero-padded to M = bit_ceil(2 n)
// points, transformed, every bin multiplied by W(j 2 pi f), transformed back; the first n
// samples. Its memory grows with the series (about 60 bytes a sample for the transforms and
// FFTW's plans), so nothing but tests and benchmarks calls it; a series of more than 2^26 samples
// raises std::bad_alloc before anything is planned.
std::vector<std::vector<double>> ApplyWeightingsFullLength(std::span<const double> x, double dt,
                                                           std::span<const Weighting> weightings);

}  // namespace vrd
