// The min/max pyramid of a series of samples, built once in one pass, so that the extremes of
// any range of samples (and of every pixel column of a plot at any zoom) come out in time that
// does not grow with the run.
//
// A range is taken apart at its two ends, never climbed through a tree: the samples are cut into
// blocks of 16, the blocks into groups of 16 and the groups into supergroups of 16. Each block
// knows the extremes from its group's first block through itself and from itself through its
// group's last (its prefix and suffix in the group), and so does each group in its supergroup.
// A range that crosses a group boundary is then its ragged samples, one block suffix, one block
// prefix, one group suffix, one group prefix and two windows over the supergroups between: at
// each end a fixed handful of cache lines, the same for a run of a million steps as for one of
// ten million, where a binary pyramid reads one more line per doubling of the run.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/large_array.h"

namespace vrd {

// log2 of the fan-out at every tier: 16 samples a block, 16 blocks a group, 16 groups a
// supergroup.
inline constexpr int kPyramidFanBits = 4;
inline constexpr std::int64_t kPyramidFan = std::int64_t{1} << kPyramidFanBits;

// The least and greatest finite sample of a span; +inf and -inf for a span without one. Kept
// side by side, so that a span's extremes read one cache line, not two. Trivial (no member
// initialisers), so that a whole-run array of them needs no zero fill before a pass sets it.
struct BlockExtremes {
  float Min;
  float Max;
  bool operator==(const BlockExtremes&) const = default;
};

// A block's (or group's) extremes from the first member of its parent through itself, and from
// itself through the parent's last stored member.
struct PrefixSuffix {
  BlockExtremes Prefix;
  BlockExtremes Suffix;
  bool operator==(const PrefixSuffix&) const = default;
};

struct MinMaxPyramid {
  // The samples; NaN where a sample is not a finite number. Filled slot by slot by a pass (no
  // zero fill first).
  std::vector<float, UninitialisedAllocator<float>> Values;
  // Per complete block of 16 samples (a trailing part block is not stored: its samples are
  // scanned): its prefix and suffix in its group.
  std::vector<PrefixSuffix, UninitialisedAllocator<PrefixSuffix>> Blocks;
  // Per complete group (16 complete blocks): its extremes, and its prefix and suffix in its
  // supergroup.
  std::vector<BlockExtremes> Groups;
  std::vector<PrefixSuffix> GroupSpans;
  // Levels[k][s]: the extremes of the 2^k complete supergroups from supergroup s on (4096 x 2^k
  // samples), for every s where they all exist: any run of supergroups is two of them.
  std::vector<std::vector<BlockExtremes>> Levels;

  // The same extremes stored, span for span (the samples aside).
  bool SameIndex(const MinMaxPyramid& o) const {
    return Blocks == o.Blocks && Groups == o.Groups && GroupSpans == o.GroupSpans &&
           Levels == o.Levels;
  }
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
  // Once samples [from, to) of the room are set by part `part`: the blocks' prefixes and
  // suffixes of the groups that lie wholly inside them, while those samples are still in the
  // cache. A group cut by `from` or `to` is noted and left to Finish (its other samples may
  // belong to another part).
  void SetBlocks(int part, std::int64_t from, std::int64_t to);
  // The finished pyramid (the tiers above the blocks are built here, in tight loops over
  // arrays a sixteenth of the samples' size or less); the builder is empty afterwards.
  MinMaxPyramid Finish();

 private:
  static float Sample(double v) {
    // A double beyond the range of a single rounds to infinity: no finite sample either.
    const auto f = static_cast<float>(v);
    return std::isfinite(f) ? f : std::numeric_limits<float>::quiet_NaN();
  }

  MinMaxPyramid p_;
  std::size_t count_ = 0;  // samples added
  // After Resize: the blocks' room made beforehand, and per part the groups SetBlocks left.
  bool blocksMade_ = false;
  std::vector<std::vector<std::size_t>> cutGroups_;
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
// fraction `at` (0 <= at < 1) of the column's width from its start, the centre by default, the
// one nearer to the point before it first; the steps just outside [t0, t1] are included so that
// the line runs to the edges.
struct ReducedCurve {
  std::vector<double> T;  // s, never decreasing
  std::vector<double> V;  // the series' unit
};
void ReduceToColumns(const MinMaxPyramid& p, std::span<const double> times,
                     std::span<const std::int64_t> begin, double t0, double t1, ReducedCurve& out,
                     double at = 0.5);

// The index of the last step whose time is at or before `t`; 0 when `t` lies before every step.
std::int64_t StepAtOrBefore(std::span<const double> times, double t);

}  // namespace vrd
