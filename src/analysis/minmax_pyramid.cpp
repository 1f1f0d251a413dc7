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

// The prefixes and suffixes in supergroup s of its blocks: each block's own in its group,
// joined with those of the groups before and after it in the supergroup (worked out here from
// the groups' last prefixes, so that the pass can do it for each supergroup it has set). The
// run's last supergroup may hold fewer groups, and its last group fewer blocks.
void MakeSupergroupBlocks(MinMaxPyramid& p, std::size_t s) {
  const std::size_t firstGroup = s * kUFan;
  const std::size_t groups = std::min(kUFan, GroupsWithBlocks(p) - firstGroup);
  std::array<BlockExtremes, kUFan> whole{};
  for (std::size_t g = 0; g < groups; ++g) {
    const std::size_t end = std::min((firstGroup + g + 1) * kUFan, p.Blocks.size());
    whole[g] = p.Blocks[end - 1].Prefix;
  }
  std::array<PrefixSuffix, kUFan> spans{};
  PrefixesAndSuffixes(whole.data(), groups, spans.data());
  const std::size_t firstBlock = firstGroup * kUFan;
  const std::size_t endBlock = std::min(firstBlock + kUFan * kUFan, p.Blocks.size());
  for (std::size_t k = firstBlock; k < endBlock; ++k) {
    const std::size_t g = k / kUFan - firstGroup;
    const PrefixSuffix own = p.Blocks[k];
    p.SupergroupBlocks[k] = {g > 0 ? Join(spans[g - 1].Prefix, own.Prefix) : own.Prefix,
                             g + 1 < groups ? Join(own.Suffix, spans[g + 1].Suffix) : own.Suffix};
  }
}

// The groups' extremes and spans and the supergroups' windows, from the blocks' spans in their
// groups. Only complete groups and supergroups are stored: a range reaches a part one only at
// its end, where the prefix below it serves.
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
  const std::size_t sl = lower / (kUFan * kUFan);
  const std::size_t sr = (upper - 1) / (kUFan * kUFan);
  if (sl != sr) {
    // Ends in two supergroups: supergroup sl is complete (a later block is stored).
    run = Join(run, p.SupergroupBlocks[lower].Suffix);
    run = Join(run, p.SupergroupBlocks[upper - 1].Prefix);
    if (sl + 1 < sr) {
      TakeSupergroups(p, sl + 1, sr, run);
    }
    return;
  }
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
  ResizeLarge(p_.SupergroupBlocks, count_ / kUFan);
  blocksMade_ = true;
  cuts_.assign(static_cast<std::size_t>(std::max(parts, 1)), {});
}

void PyramidBuilder::SetBlocks(int part, std::int64_t from, std::int64_t to) {
  // Units (groups, then supergroups) reach as far as the complete blocks: the run's last unit
  // may end early.
  const auto stored = static_cast<std::int64_t>(p_.Blocks.size()) * kFan;
  const auto units = [&](std::int64_t unit, std::vector<std::size_t>& cut, auto make) {
    const auto first = static_cast<std::size_t>((from + unit - 1) / unit);
    const auto end =
        static_cast<std::size_t>(to >= stored ? (stored + unit - 1) / unit : to / unit);
    for (std::size_t u = first; u < end; ++u) {
      make(p_, u);
    }
    if (from % unit != 0 && from < stored) {
      cut.push_back(static_cast<std::size_t>(from / unit));
    }
    if (to % unit != 0 && to < stored) {
      cut.push_back(static_cast<std::size_t>(to / unit));
    }
  };
  // A supergroup wholly inside has all its groups inside, made just before.
  PartCuts& cuts = cuts_[static_cast<std::size_t>(part)];
  units(kFan * kFan, cuts.Groups, MakeGroupBlocks);
  units(kFan * kFan * kFan, cuts.Supergroups, MakeSupergroupBlocks);
}

MinMaxPyramid PyramidBuilder::Finish() {
  MinMaxPyramid done = std::move(p_);
  p_ = MinMaxPyramid{};
  if (blocksMade_) {
    // The units that straddled two parts' ranges, now that both have set their samples: the
    // groups first, which the supergroups read.
    for (const PartCuts& cuts : cuts_) {
      for (const std::size_t g : cuts.Groups) {
        MakeGroupBlocks(done, g);
      }
    }
    for (const PartCuts& cuts : cuts_) {
      for (const std::size_t s : cuts.Supergroups) {
        MakeSupergroupBlocks(done, s);
      }
    }
  } else {
    // Fewer samples than expected (a pass that ended early): the room left over is no sample.
    done.Values.resize(count_);
    ResizeLarge(done.Blocks, count_ / kUFan);
    ResizeLarge(done.SupergroupBlocks, count_ / kUFan);
    for (std::size_t g = 0; g < GroupsWithBlocks(done); ++g) {
      MakeGroupBlocks(done, g);
    }
    for (std::size_t s = 0; s * kUFan < GroupsWithBlocks(done); ++s) {
      MakeSupergroupBlocks(done, s);
    }
  }
  BuildUpperTiers(done);
  count_ = 0;
  blocksMade_ = false;
  cuts_.clear();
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
      const double j = std::clamp(at, 0.0, static_cast<double>(times.size() - 1));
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

// Reads one word of every cache line that the extremes of the columns' ranges will read
// (their ragged samples, and the prefixes and suffixes that RangeMinMax takes at their ends),
// in the order of the columns. This loop does nothing but loads whose addresses come from the
// columns' boundaries alone, so the processor keeps dozens of them in flight at once, where
// the reduction itself, with its branches and running extremes, has only a column or two of
// loads under way: on a run too large for the caches the reduction would otherwise wait on
// memory at every column. (Prefetch instructions measured slower than these loads.) Returns
// a value made of what was read, for the caller to keep, so that the loads are not dropped.
std::uint32_t TouchColumns(const MinMaxPyramid& p, std::span<const std::int64_t> begin) {
  std::uint32_t seen = 0;
  const auto touch = [&seen](const void* at) { seen |= WordAt<std::uint32_t>(at); };
  const auto n = static_cast<std::int64_t>(p.Values.size());
  for (std::size_t c = 0; c + 1 < begin.size(); ++c) {
    const std::int64_t l = begin[c];
    const std::int64_t r = std::min(begin[c + 1], n);
    if (r - l < 2) {
      continue;  // a column of one step or none
    }
    touch(p.Values.data() + l);
    touch(p.Values.data() + r - 1);
    const auto lower = static_cast<std::size_t>((l + kFan - 1) / kFan);
    const auto upper = static_cast<std::size_t>(r / kFan);
    if (lower >= upper) {
      continue;
    }
    if (lower / (kUFan * kUFan) != (upper - 1) / (kUFan * kUFan)) {
      touch(p.SupergroupBlocks.data() + lower);
      touch(p.SupergroupBlocks.data() + upper - 1);
      continue;  // and the windows between, a small table
    }
    touch(p.Blocks.data() + lower);
    touch(p.Blocks.data() + upper - 1);
    const std::size_t gl = lower / kUFan + 1;
    const std::size_t gr = (upper - 1) / kUFan;
    if (gl < gr) {
      touch(p.Groups.data() + gl);
      touch(p.Groups.data() + gr - 1);
    }
  }
  return seen;
}

}  // namespace

void ReduceToColumns(const MinMaxPyramid& p, std::span<const double> times,
                     std::span<const std::int64_t> begin, double t0, double t1, ReducedCurve& out) {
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
  KeepLoaded(TouchColumns(p, begin));
  for (int c = 0; c < columns; ++c) {
    const std::int64_t first = begin[static_cast<std::size_t>(c)];
    const std::int64_t end = std::min(begin[static_cast<std::size_t>(c) + 1], n);
    if (end - first == 1) {
      step(first);
    } else if (end - first > 1) {
      const MinMax mm = RangeMinMax(p, first, end - 1);
      const double centre = t0 + (c + 0.5) * w;
      if (mm.Any) {
        // The extreme nearer to the line's last point first: the line then runs down a column
        // and on from its foot (or up and on from its top), instead of crossing the plot's
        // height again between every two columns, which would double the pixels drawn.
        const double last = out.V.empty() ? std::numeric_limits<double>::quiet_NaN() : out.V.back();
        const bool maxFirst = std::abs(last - mm.Max) < std::abs(last - mm.Min);
        out.T.push_back(centre);
        out.V.push_back(maxFirst ? mm.Max : mm.Min);
        out.T.push_back(centre);
        out.V.push_back(maxFirst ? mm.Min : mm.Max);
      } else {
        out.T.push_back(centre);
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
