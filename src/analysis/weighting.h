// Frequency weightings of whole-body vibration: Wk (vertical acceleration, health and comfort)
// and Wf (motion sickness). Each is an analog transfer function, the product of a band-limiting
// high pass and low pass, an acceleration-velocity transition and an upward step, and is applied
// exactly in the frequency domain: the series is zero-padded, transformed, every bin multiplied
// by the complex gain at its frequency, and transformed back.
#pragma once

#include <complex>
#include <span>
#include <vector>

namespace vrd {

enum class Weighting { Wk, Wf };

// W(j 2 pi f) of a weighting at frequency f (Hz, >= 0): gain and phase.
std::complex<double> WeightingGain(Weighting w, double f);

// Samples at a constant interval.
struct UniformSeries {
  double Dt = 0;  // s
  std::vector<double> X;
};

// The relative spread of intervals beyond which a series is resampled.
inline constexpr double kUnevenTolerance = 0.01;

// The median of the intervals between successive times (0 for fewer than two times).
double MedianInterval(std::span<const double> t);

// The samples of x(t) at a constant interval: the series as it is when every interval lies
// within 1 % of the median interval, else x linearly interpolated at the median interval from
// t[0] up to the last time. Empty (Dt 0) for fewer than two samples or a median interval that
// is not positive. t increases; t and x have the same length.
UniformSeries ResampleUniform(std::span<const double> t, std::span<const double> x);

// The weighted series of samples x at interval dt, one per weighting asked for, from a single
// forward transform: x zero-padded to the smallest power of two at least 2 x its length,
// transformed, multiplied bin by bin by W(j 2 pi f), transformed back; the first x.size()
// samples. Safe to call from several threads at once.
std::vector<std::vector<double>> ApplyWeightings(std::span<const double> x, double dt,
                                                 std::span<const Weighting> weightings);

}  // namespace vrd
