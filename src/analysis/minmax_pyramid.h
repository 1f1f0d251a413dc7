// The min/max pyramid of a series of samples: levels of the minimum and maximum of every block
// of 2^k samples, built once in one pass, so that the extremes of any range of samples (and of
// every pixel column of a plot at any zoom) come out in time that does not grow with the run.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/large_array.h"

namespace vrd {

// Blocks below 2^kFirstPyramidLevel samples are not stored: a range's ragged ends are scanned in
// the samples themselves (at most 2 x 15 of them), which keeps the stored extremes at a quarter of
// the series' size.
inline constexpr int kFirstPyramidLevel = 4;

// The least and greatest finite sample of a block; +inf and -inf for a block without one. Kept
// side by side, so that a range's extremes read one cache line per block, not two.
struct BlockExtremes {
  float Min = 0;
  float Max = 0;
  bool operator==(const BlockExtremes&) const = default;
};

struct MinMaxPyramid {
  // The samples; NaN where a sample is not a finite number. Filled slot by slot by a pass (no
  // zero fill first).
  std::vector<float, UninitialisedAllocator<float>> Values;
  // Levels[l][b]: the extremes of block b of 2^(l + first) samples.
  std::vector<std::vector<BlockExtremes>> Levels;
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
  // A non-finite sample is kept as NaN and never becomes an extreme. (Defined here so that a
  // pass over millions of steps inlines it.)
  void Add(double v) {
    const float sample = Sample(v);
    // Into room made beforehand when the number of samples was known: no check of the
    // vector's capacity per sample.
    if (count_ < p_.Values.size()) {
      p_.Values[count_] = sample;
    } else {
      p_.Values.push_back(sample);
    }
    ++count_;
  }
  // Room for exactly `samples` samples, to be given out of order through Room and SetAt by a
  // pass of `parts` parts running on as many threads, each setting its own slots. Replaces
  // whatever was added; the slots start undefined, so every one must be set before Finish.
  void Resize(std::int64_t samples, int parts = 1);
  // The room made by Resize, and sample i of it set as Add treats its sample.
  float* Room() { return p_.Values.data(); }
  static void SetAt(float* room, std::int64_t i, double v) { room[i] = Sample(v); }
  // Once samples [from, to) of the room are set by part `part`: the extremes of the first
  // level's blocks that lie wholly inside them, while those samples are still in the cache. A
  // block cut by `from` or `to` is noted and left to Finish (its other samples may belong to
  // another part).
  void SetBlocks(int part, std::int64_t from, std::int64_t to);
  // The finished pyramid (its levels are built here, level by level in tight loops, which is
  // several times faster than carrying them along sample by sample); the builder is empty
  // afterwards.
  MinMaxPyramid Finish();

 private:
  static float Sample(double v) {
    // A double beyond the range of a single rounds to infinity: no finite sample either.
    const auto f = static_cast<float>(v);
    return std::isfinite(f) ? f : std::numeric_limits<float>::quiet_NaN();
  }

  MinMaxPyramid p_;
  std::size_t count_ = 0;  // samples added
  // After Resize: the first level made beforehand, and per part the blocks SetBlocks left.
  bool firstLevelMade_ = false;
  std::vector<std::vector<std::size_t>> cutBlocks_;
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
// column's centre, the one nearer to the point before it first; the steps just outside [t0, t1]
// are included so that the line runs to the edges.
struct ReducedCurve {
  std::vector<double> T;  // s, never decreasing
  std::vector<double> V;  // the series' unit
};
void ReduceToColumns(const MinMaxPyramid& p, std::span<const double> times,
                     std::span<const std::int64_t> begin, double t0, double t1, ReducedCurve& out);

// The index of the last step whose time is at or before `t`; 0 when `t` lies before every step.
std::int64_t StepAtOrBefore(std::span<const double> times, double t);

}  // namespace vrd
