// The min/max pyramid; see minmax_pyramid.h.
#include "analysis/minmax_pyramid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/large_array.h"

namespace vrd {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int64_t kFan = kPyramidFan;
constexpr auto kUFan = static_cast<std::size_t>(kPyramidFan);
constexpr BlockExtremes kNone{kInf, -kInf};  // a span without a finite sample

// Keeps a value made of loads whose only purpose was to bring their cache lines in, so that the
// compiler does not drop them as unused.
void KeepLoaded(std::uint64_t seen) {
#if defined(__GNUC__)
  asm volatile("" : : "r"(seen));
#else
  static volatile std::uint64_t sink;
  sink = seen;
#endif
}

// A word of memory, as bits.
template <typename T>
T WordAt(const void* at) {
  T w{};
  std::memcpy(&w, at, sizeof w);
  return w;
}

// Neither operand is NaN (stored extremes are finite, or the infinities of kNone).
BlockExtremes Join(BlockExtremes a, BlockExtremes b) {
  return {b.Min < a.Min ? b.Min : a.Min, b.Max > a.Max ? b.Max : a.Max};
}

// The extremes of samples [v, v + count). A comparison with a NaN sample is false, so the
// minimum and maximum as written here pass over it.
BlockExtremes ScanSamples(const float* v, std::size_t count) {
  float lo = kInf;
  float hi = -kInf;
  for (std::size_t k = 0; k < count; ++k) {
    lo = v[k] < lo ? v[k] : lo;
    hi = v[k] > hi ? v[k] : hi;
  }
  return {lo, hi};
}

// The prefixes and suffixes of `count` neighbouring spans of one parent, from their extremes.
void PrefixesAndSuffixes(const BlockExtremes* e, std::size_t count, PrefixSuffix* out) {
  BlockExtremes run = kNone;
  for (std::size_t k = 0; k < count; ++k) {
    run = Join(run, e[k]);
    out[k].Prefix = run;
  }
  run = kNone;
  for (std::size_t k = count; k-- > 0;) {
    run = Join(run, e[k]);
    out[k].Suffix = run;
  }
}

// The groups that hold at least one complete block; the last may hold fewer than 16.
std::size_t GroupsWithBlocks(const MinMaxPyramid& p) {
  return (p.Blocks.size() + kUFan - 1) / kUFan;
}

// The prefixes and suffixes of group g's blocks, from its samples.
void MakeGroupBlocks(MinMaxPyramid& p, std::size_t g) {
  const std::size_t first = g * kUFan;
  const std::size_t count = std::min(kUFan, p.Blocks.size() - first);
  std::array<BlockExtremes, kUFan> e{};
  for (std::size_t k = 0; k < count; ++k) {
    e[k] = ScanSamples(p.Values.data() + (first + k) * kUFan, kUFan);
  }
  PrefixesAndSuffixes(e.data(), count, p.Blocks.data() + first);
}

// The groups' extremes and spans, the supergroups' extremes and their windows, from the
// blocks' prefixes. Only complete groups and supergroups are stored: a range reaches a part one
// only at its end, where the prefix below it serves.
void BuildUpperTiers(MinMaxPyramid& p) {
  const std::size_t groups = p.Blocks.size() / kUFan;
  p.Groups.resize(groups);
  for (std::size_t g = 0; g < groups; ++g) {
    p.Groups[g] = p.Blocks[g * kUFan + kUFan - 1].Prefix;  // the whole group
  }
  p.GroupSpans.resize(groups);
  for (std::size_t first = 0; first < groups; first += kUFan) {
    PrefixesAndSuffixes(p.Groups.data() + first, std::min(kUFan, groups - first),
                        p.GroupSpans.data() + first);
  }
  p.Levels.clear();
  const std::size_t supergroups = groups / kUFan;
  if (supergroups == 0) {
    return;
  }
  std::vector<BlockExtremes>& bottom = p.Levels.emplace_back(supergroups);
  for (std::size_t s = 0; s < supergroups; ++s) {
    bottom[s] = p.GroupSpans[s * kUFan + kUFan - 1].Prefix;
  }
  // Each level's windows from two of the level below, side by side: window s of level k spans
  // supergroups [s, s + 2^k), and every such window within the run is stored.
  for (std::size_t half = 1; 2 * half <= supergroups; half *= 2) {
    const std::vector<BlockExtremes>& below = p.Levels.back();
    std::vector<BlockExtremes> up(supergroups - 2 * half + 1);
    for (std::size_t s = 0; s < up.size(); ++s) {
      up[s] = Join(below[s], below[s + half]);
    }
    p.Levels.push_back(std::move(up));
  }
}

// The supergroups [lower, upper), lower < upper: two windows of the largest power of two that
// fits, one from each end, overlapping where they must (an extreme counts once or twice, the
// same either way).
void TakeSupergroups(const MinMaxPyramid& p, std::size_t lower, std::size_t upper,
                     BlockExtremes& run) {
  const int k = std::bit_width(upper - lower) - 1;
  const std::vector<BlockExtremes>& windows = p.Levels[static_cast<std::size_t>(k)];
  assert(upper - (std::size_t{1} << k) < windows.size() && "a complete window is stored");
  run = Join(run, windows[lower]);
  run = Join(run, windows[upper - (std::size_t{1} << k)]);
}

// Members [lower, upper) of one tier (blocks, or groups), lower < upper, in parents of 16
// members; `spans` holds each member's prefix and suffix in its parent, for the `stored`
// members. A range across parents is the suffix at one end, the prefix at the other and the
// whole parents between (`between`, given parents [first, end)); a range inside one parent
// is a prefix or a suffix where it touches the parent's edge, else `inside` takes it.
template <typename Between, typename Inside>
void TakeTier(const PrefixSuffix* spans, std::size_t stored, std::size_t lower, std::size_t upper,
              BlockExtremes& run, Between between, Inside inside) {
  const std::size_t pl = lower / kUFan;
  const std::size_t pr = (upper - 1) / kUFan;
  if (pl != pr) {
    // Parent pl is complete (a later member is stored), so the suffix spans it to its end.
    run = Join(run, spans[lower].Suffix);
    run = Join(run, spans[upper - 1].Prefix);
    if (pl + 1 < pr) {
      between(pl + 1, pr);
    }
  } else if (lower == pl * kUFan) {
    run = Join(run, spans[upper - 1].Prefix);
  } else if (upper == std::min((pl + 1) * kUFan, stored)) {
    run = Join(run, spans[lower].Suffix);
  } else {
    inside(lower, upper);
  }
}

// The complete groups [lower, upper), lower < upper.
void TakeGroups(const MinMaxPyramid& p, std::size_t lower, std::size_t upper, BlockExtremes& run) {
  TakeTier(
      p.GroupSpans.data(), p.GroupSpans.size(), lower, upper, run,
      [&](std::size_t first, std::size_t end) { TakeSupergroups(p, first, end, run); },
      [&](std::size_t first, std::size_t end) {
        for (std::size_t g = first; g < end; ++g) {  // at most 14, side by side
          run = Join(run, p.Groups[g]);
        }
      });
}

// The complete blocks [lower, upper), lower < upper.
void TakeBlocks(const MinMaxPyramid& p, std::size_t lower, std::size_t upper, BlockExtremes& run) {
  TakeTier(
      p.Blocks.data(), p.Blocks.size(), lower, upper, run,
      [&](std::size_t first, std::size_t end) { TakeGroups(p, first, end, run); },
      [&](std::size_t first, std::size_t end) {
        // The samples themselves, at most 14 blocks of them in a row.
        run = Join(run, ScanSamples(p.Values.data() + first * kUFan, (end - first) * kUFan));
      });
}

}  // namespace

PyramidBuilder::PyramidBuilder(std::int64_t expectedSamples) {
  if (expectedSamples > 0) {
    ResizeLarge(p_.Values, static_cast<std::size_t>(expectedSamples));
  }
}

void PyramidBuilder::Resize(std::int64_t samples, int parts) {
  p_ = MinMaxPyramid{};
  ResizeLarge(p_.Values, static_cast<std::size_t>(std::max<std::int64_t>(samples, 0)));
  count_ = p_.Values.size();
  ResizeLarge(p_.Blocks, count_ / kUFan);
  blocksMade_ = true;
  cutGroups_.assign(static_cast<std::size_t>(std::max(parts, 1)), {});
}

void PyramidBuilder::SetBlocks(int part, std::int64_t from, std::int64_t to) {
  // Group g reaches as far as its complete blocks: the run's last group may end early.
  constexpr std::int64_t kGroup = kFan * kFan;
  const auto stored = static_cast<std::int64_t>(p_.Blocks.size()) * kFan;
  const auto first = static_cast<std::size_t>((from + kGroup - 1) / kGroup);
  const std::size_t end =
      to >= stored ? GroupsWithBlocks(p_) : static_cast<std::size_t>(to / kGroup);
  for (std::size_t g = first; g < end; ++g) {
    MakeGroupBlocks(p_, g);
  }
  std::vector<std::size_t>& cut = cutGroups_[static_cast<std::size_t>(part)];
  if (from % kGroup != 0 && from < stored) {
    cut.push_back(static_cast<std::size_t>(from / kGroup));
  }
  if (to % kGroup != 0 && to < stored) {
    cut.push_back(static_cast<std::size_t>(to / kGroup));
  }
}

MinMaxPyramid PyramidBuilder::Finish() {
  MinMaxPyramid done = std::move(p_);
  p_ = MinMaxPyramid{};
  if (blocksMade_) {
    // The groups that straddled two parts' ranges, now that both have set their samples.
    for (const std::vector<std::size_t>& cut : cutGroups_) {
      for (const std::size_t g : cut) {
        MakeGroupBlocks(done, g);
      }
    }
  } else {
    // Fewer samples than expected (a pass that ended early): the room left over is no sample.
    done.Values.resize(count_);
    ResizeLarge(done.Blocks, count_ / kUFan);
    for (std::size_t g = 0; g < GroupsWithBlocks(done); ++g) {
      MakeGroupBlocks(done, g);
    }
  }
  BuildUpperTiers(done);
  count_ = 0;
  blocksMade_ = false;
  cutGroups_.clear();
  return done;
}

MinMaxPyramid BuildPyramid(std::span<const double> samples) {
  PyramidBuilder b(static_cast<std::int64_t>(samples.size()));
  for (const double v : samples) {
    b.Add(v);
  }
  return b.Finish();
}

MinMax RangeMinMax(const MinMaxPyramid& p, std::int64_t first, std::int64_t last) {
  const auto n = static_cast<std::int64_t>(p.Values.size());
  // The half-open range [l, r) of samples.
  const std::int64_t l = std::max<std::int64_t>(first, 0);
  const std::int64_t r = std::min(last, n - 1) + 1;
  // Running extremes without a branch per sample or span: a comparison with NaN (a sample
  // that is no finite number) is false, and a span without a finite sample is (+inf, -inf),
  // so neither moves them; there was a finite sample exactly when they end up in order.
  BlockExtremes run = kNone;
  const auto scan = [&p, &run](std::int64_t from, std::int64_t to) {
    if (from < to) {
      run = Join(run, ScanSamples(p.Values.data() + from, static_cast<std::size_t>(to - from)));
    }
  };
  // The complete blocks [bl, br) inside the range, and the ragged samples either side.
  const std::int64_t bl = l < r ? (l + kFan - 1) / kFan : 0;
  const std::int64_t br = l < r ? r / kFan : 0;
  if (bl >= br) {
    scan(l, r);  // fewer than two blocks' worth
  } else {
    scan(l, bl * kFan);
    scan(br * kFan, r);
    TakeBlocks(p, static_cast<std::size_t>(bl), static_cast<std::size_t>(br), run);
  }
  if (!(run.Min <= run.Max)) {
    return MinMax{};
  }
  return MinMax{run.Min, run.Max, true};
}

std::vector<std::int64_t> ColumnSteps(std::span<const double> times, double t0, double t1,
                                      int columns) {
  const int m = std::max(columns, 1);
  std::vector<std::int64_t> begin(static_cast<std::size_t>(m) + 1);
  // w > 0 for any visible range; a degenerate one puts every step into the last column.
  const double w = (t1 - t0) / m;
  // The search below goes column by column, each starting where the last ended: its loads wait
  // on one another. On a run too large for the caches, the step times near each column's start
  // are read first, in a loop of independent loads that the processor overlaps, at the steps
  // where evenly spaced times would put them (mostly the very ones the search then reads).
  if (times.size() > 1 && times.back() > times.front()) {
    const double stepsPerSecond =
        static_cast<double>(times.size() - 1) / (times.back() - times.front());
    std::uint64_t seen = 0;
    for (int c = 0; c <= m; ++c) {
      const double at = (t0 + c * w - times.front()) * stepsPerSecond;
      // A range or times at the ends of the doubles (-1e308 .. 1e308) make `at` no number
      // (0 x infinity): only a hint, it then reads the first step.
      const double j =
          std::isnan(at) ? 0.0 : std::clamp(at, 0.0, static_cast<double>(times.size() - 1));
      seen |= WordAt<std::uint64_t>(&times[static_cast<std::size_t>(j)]);
    }
    KeepLoaded(seen);
  }
  auto from = times.begin();
  const auto end = times.end();
  std::ptrdiff_t held = 0;  // steps the column before held
  for (int c = 0; c < m; ++c) {
    // Columns start in increasing order, and a column mostly holds as many steps as the one
    // before: the search starts where that guess puts it and gallops from there (back or on),
    // so that its probes stay a few steps away, not a column's or the run's. A
    // ten-million-step run is then as quick as a short one; mostly the guess is right.
    const double start = t0 + c * w;
    const auto guess = from + std::min(held, end - from);
    auto lo = guess;
    auto hi = guess;
    std::ptrdiff_t stride = 1;
    if (guess != end && *guess < start) {
      while (hi != end && *hi < start) {
        lo = hi;
        hi = end - hi > stride ? hi + stride : end;
        stride *= 2;
      }
    } else {
      // hi == end or *hi >= start: the column starts at or before hi.
      while (lo != from && *(lo - 1) >= start) {
        hi = lo - 1;
        lo = lo - from > stride ? lo - stride : from;
        stride *= 2;
      }
    }
    const auto found = std::lower_bound(lo, hi, start);
    held = found - from;
    from = found;
    begin[static_cast<std::size_t>(c)] = from - times.begin();
  }
  begin[static_cast<std::size_t>(m)] = std::upper_bound(from, times.end(), t1) - times.begin();
  return begin;
}

namespace {

// Reads one word of every cache line that the extremes of the columns' ranges will read: the
// samples of the block at each column boundary, and the prefixes and suffixes of the blocks
// and groups on either side of it. This loop does nothing but independent loads, so the
// processor keeps dozens of them in flight at once, where the reduction itself, with its
// branches and running extremes, has only a column or two of loads under way: on a run too
// large for the caches the reduction would otherwise wait on memory at every boundary.
// (Prefetch instructions measured slower than these loads.) Returns a value made of what was
// read, for the caller to keep, so that the loads are not dropped as unused.
std::uint32_t TouchBoundaries(const MinMaxPyramid& p, std::span<const std::int64_t> begin) {
  const auto word = [](const void* at) { return WordAt<std::uint32_t>(at); };
  std::uint32_t seen = 0;
  const std::size_t blocks = p.Blocks.size();
  const std::size_t groups = p.Groups.size();
  // Columns wider than two supergroups take the groups between their ends whole, through the
  // spans and the windows; narrower ones may read the groups one by one.
  const bool narrow = begin.back() - begin.front() <
                      2 * kFan * kFan * kFan * static_cast<std::int64_t>(begin.size() - 1);
  for (const std::int64_t b : begin.subspan(1)) {
    const std::size_t block = static_cast<std::size_t>(b) / kUFan;
    if (block >= blocks) {
      break;  // boundaries never decrease: the rest lie in the run's ragged end
    }
    seen |= word(p.Values.data() + block * kUFan);
    seen |= word(p.Blocks.data() + (block > 0 ? block - 1 : 0));
    seen |= word(p.Blocks.data() + std::min(block + 1, blocks - 1));
    const std::size_t group = block / kUFan;
    if (group < groups) {
      if (narrow) {
        seen |= word(p.Groups.data() + group);
      }
      seen |= word(p.GroupSpans.data() + (group > 0 ? group - 1 : 0));
      seen |= word(p.GroupSpans.data() + std::min(group + 1, groups - 1));
    }
  }
  return seen;
}

}  // namespace

void ReduceToColumns(const MinMaxPyramid& p, std::span<const double> times,
                     std::span<const std::int64_t> begin, double t0, double t1, ReducedCurve& out,
                     double at) {
  out.T.clear();
  out.V.clear();
  if (begin.size() < 2) {
    return;
  }
  const auto columns = static_cast<int>(begin.size()) - 1;
  const double w = (t1 - t0) / columns;
  const auto n = static_cast<std::int64_t>(std::min(p.Values.size(), times.size()));
  const auto step = [&](std::int64_t jt) {
    out.T.push_back(times[static_cast<std::size_t>(jt)]);
    out.V.push_back(p.Values[static_cast<std::size_t>(jt)]);  // NaN leaves a gap
  };
  if (begin.front() > 0 && begin.front() <= n) {
    step(begin.front() - 1);
  }
  KeepLoaded(TouchBoundaries(p, begin));
  for (int c = 0; c < columns; ++c) {
    const std::int64_t first = begin[static_cast<std::size_t>(c)];
    const std::int64_t end = std::min(begin[static_cast<std::size_t>(c) + 1], n);
    if (end - first == 1) {
      step(first);
    } else if (end - first > 1) {
      const MinMax mm = RangeMinMax(p, first, end - 1);
      // t_c = t0 + (c + at) w: inside the column [t0 + c w, t0 + (c + 1) w) for 0 <= at < 1.
      const double tc = t0 + (c + at) * w;
      if (mm.Any) {
        // The extreme nearer to the line's last point first: the line then runs down a column
        // and on from its foot (or up and on from its top), instead of crossing the plot's
        // height again between every two columns, which would double the pixels drawn.
        const double last = out.V.empty() ? std::numeric_limits<double>::quiet_NaN() : out.V.back();
        const bool maxFirst = std::abs(last - mm.Max) < std::abs(last - mm.Min);
        out.T.push_back(tc);
        out.V.push_back(maxFirst ? mm.Max : mm.Min);
        out.T.push_back(tc);
        out.V.push_back(maxFirst ? mm.Min : mm.Max);
      } else {
        out.T.push_back(tc);
        out.V.push_back(std::numeric_limits<double>::quiet_NaN());
      }
    }
  }
  if (begin.back() < n) {
    step(begin.back());
  }
}

std::int64_t StepAtOrBefore(std::span<const double> times, double t) {
  const auto after = std::upper_bound(times.begin(), times.end(), t);
  return std::max<std::int64_t>(after - times.begin() - 1, 0);
}

}  // namespace vrd
