// The min/max pyramid of a series of samples: levels of the minimum and maximum of every block
// of 2^k samples, built once in one pass, so that the extremes of any range of samples (and of
// every pixel column of a plot at any zoom) come out in time that does not grow with the run.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vrd {

// Blocks below 2^kFirstPyramidLevel samples are not stored: a range's ragged ends are scanned in
// the samples themselves (at most 2 x 15 of them), which keeps the stored extremes at a quarter of
// the series' size.
inline constexpr int kFirstPyramidLevel = 4;

struct MinMaxPyramid {
  std::vector<float> Values;             // the samples; NaN where a sample is not a finite number
  std::vector<std::vector<float>> Mins;  // Mins[l][b]: least of block b of 2^(l + first) samples
  std::vector<std::vector<float>> Maxs;  // Maxs[l][b]: greatest of that block
};

// Extremes of a range of samples; Any is false when the range holds no finite sample.
struct MinMax {
  float Min = 0;
  float Max = 0;
  bool Any = false;
};

// Builds a pyramid sample by sample (Add), so that it can ride along any pass over the steps.
class PyramidBuilder {
 public:
  explicit PyramidBuilder(std::int64_t expectedSamples = 0);
  // A non-finite sample is kept as NaN and never becomes an extreme.
  void Add(double v);
  // The finished pyramid; the builder is empty afterwards.
  MinMaxPyramid Finish();

 private:
  MinMaxPyramid p_;
  // The extremes of the block of 2^first samples being filled.
  float blockMin_ = 0;
  float blockMax_ = 0;
  bool blockAny_ = false;
};

// The pyramid of a whole series at once.
MinMaxPyramid BuildPyramid(std::span<const double> samples);

// Extremes of samples first..last (inclusive, clamped to the series); exact: every sample of the
// range counts and no other does.
MinMax RangeMinMax(const MinMaxPyramid& p, std::int64_t first, std::int64_t last);

// The steps that each pixel column of a plot covers: column c of `columns` spans the times
// [t0 + c w, t0 + (c + 1) w) with w = (t1 - t0) / columns, the last column including t1.
// Begin[c] is the first step at or after the column's start; the column holds steps
// Begin[c] .. Begin[c + 1] - 1. Step times must not decrease (a history's do not).
std::vector<std::int64_t> ColumnSteps(std::span<const double> times, double t0, double t1,
                                      int columns);

// A curve reduced to pixel columns, ready to be drawn as a polyline: a column holding one step
// gives that step at its own time; a column holding more gives its minimum and maximum at the
// column's centre; the steps just outside [t0, t1] are included so that the line runs to the
// edges.
struct ReducedCurve {
  std::vector<double> T;  // s, never decreasing
  std::vector<double> V;  // the series' unit
};
void ReduceToColumns(const MinMaxPyramid& p, std::span<const double> times,
                     std::span<const std::int64_t> begin, double t0, double t1, ReducedCurve& out);

// The index of the last step whose time is at or before `t`; 0 when `t` lies before every step.
std::int64_t StepAtOrBefore(std::span<const double> times, double t);

}  // namespace vrd
