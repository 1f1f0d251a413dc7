// The min/max pyramid; see minmax_pyramid.h.
#include "analysis/minmax_pyramid.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "core/large_array.h"

namespace vrd {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int64_t kFirstBlock = std::int64_t{1} << kFirstPyramidLevel;

// The extremes of block b of the first level (2^first samples). Comparisons with a NaN sample
// are false, so min/max as written here pass over it.
BlockExtremes FirstLevelBlock(const float* values, std::size_t b) {
  const float* v = values + b * static_cast<std::size_t>(kFirstBlock);
  float lo = kInf;
  float hi = -kInf;
  for (std::int64_t k = 0; k < kFirstBlock; ++k) {
    lo = v[k] < lo ? v[k] : lo;
    hi = v[k] > hi ? v[k] : hi;
  }
  return {lo, hi};
}

// The number of complete blocks of the first level; a trailing part block is not stored.
std::size_t FirstLevelBlocks(const MinMaxPyramid& p) {
  return p.Values.size() / static_cast<std::size_t>(kFirstBlock);
}

// Level 0 (blocks of 2^first samples) from the samples.
void BuildFirstLevel(MinMaxPyramid& p) {
  std::vector<BlockExtremes>& level = p.Levels.emplace_back();
  ResizeLarge(level, FirstLevelBlocks(p));
  for (std::size_t b = 0; b < level.size(); ++b) {
    level[b] = FirstLevelBlock(p.Values.data(), b);
  }
}

// Each level above the first from the one below, pair by pair; an unpaired block is not stored.
void BuildUpperLevels(MinMaxPyramid& p) {
  while (!p.Levels.empty() && p.Levels.back().size() >= 2) {
    std::vector<BlockExtremes> up;
    ResizeLarge(up, p.Levels.back().size() / 2);
    const std::vector<BlockExtremes>& below = p.Levels.back();
    for (std::size_t b = 0; b < up.size(); ++b) {
      up[b] = {std::min(below[2 * b].Min, below[2 * b + 1].Min),
               std::max(below[2 * b].Max, below[2 * b + 1].Max)};
    }
    p.Levels.push_back(std::move(up));
  }
  if (!p.Levels.empty() && p.Levels.front().empty()) {
    p.Levels.clear();  // fewer samples than one block: no level
  }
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
  ResizeLarge(p_.Levels.emplace_back(), FirstLevelBlocks(p_));
  firstLevelMade_ = true;
  cutBlocks_.assign(static_cast<std::size_t>(std::max(parts, 1)), {});
}

void PyramidBuilder::SetBlocks(int part, std::int64_t from, std::int64_t to) {
  std::vector<BlockExtremes>& level = p_.Levels.front();
  const auto first = static_cast<std::size_t>((from + kFirstBlock - 1) / kFirstBlock);
  const std::size_t end = std::min(static_cast<std::size_t>(to / kFirstBlock), level.size());
  for (std::size_t b = first; b < end; ++b) {
    level[b] = FirstLevelBlock(p_.Values.data(), b);
  }
  std::vector<std::size_t>& cut = cutBlocks_[static_cast<std::size_t>(part)];
  if (from % kFirstBlock != 0) {
    cut.push_back(static_cast<std::size_t>(from / kFirstBlock));
  }
  if (to % kFirstBlock != 0) {
    cut.push_back(static_cast<std::size_t>(to / kFirstBlock));
  }
}

MinMaxPyramid PyramidBuilder::Finish() {
  MinMaxPyramid done = std::move(p_);
  p_ = MinMaxPyramid{};
  if (firstLevelMade_) {
    // The blocks that straddled two parts' ranges, now that both have set their samples.
    std::vector<BlockExtremes>& level = done.Levels.front();
    for (const std::vector<std::size_t>& cut : cutBlocks_) {
      for (const std::size_t b : cut) {
        if (b < level.size()) {
          level[b] = FirstLevelBlock(done.Values.data(), b);
        }
      }
    }
  } else {
    // Fewer samples than expected (a pass that ended early): the room left over is no sample.
    done.Values.resize(count_);
    BuildFirstLevel(done);
  }
  BuildUpperLevels(done);
  count_ = 0;
  firstLevelMade_ = false;
  cutBlocks_.clear();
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
  std::int64_t l = std::max<std::int64_t>(first, 0);
  std::int64_t r = std::min(last, n - 1) + 1;
  // Running extremes without a branch per sample or block: a comparison with NaN (a sample
  // that is no finite number) is false, and a block without a finite sample is (+inf, -inf),
  // so neither moves them; there was a finite sample exactly when they end up in order.
  float lo = kInf;
  float hi = -kInf;
  const auto take = [&lo, &hi](float min, float max) {
    lo = min < lo ? min : lo;
    hi = max > hi ? max : hi;
  };
  // The ragged ends, up to the first and from the last boundary of a stored block.
  const std::int64_t headEnd = std::min(r, (l + kFirstBlock - 1) / kFirstBlock * kFirstBlock);
  const std::int64_t tailStart = std::max(headEnd, r / kFirstBlock * kFirstBlock);
  const float* v = p.Values.data();
  for (std::int64_t i = l; i < headEnd; ++i) {
    take(v[i], v[i]);
  }
  for (std::int64_t i = tailStart; i < r; ++i) {
    take(v[i], v[i]);
  }
  l = headEnd;
  r = tailStart;
  // Whole blocks [L, R) of level 0, climbing: at each level an odd block at either end is
  // taken on its own and the rest pairs up into the level above. At most two blocks a level,
  // and neighbouring columns of a plot touch neighbouring blocks. A block taken ends at or
  // before r <= n, so it is complete and stored.
  auto lower = static_cast<std::size_t>(l / kFirstBlock);
  auto upper = static_cast<std::size_t>(r / kFirstBlock);
  for (std::size_t level = 0; lower < upper; ++level) {
    assert(level < p.Levels.size() && upper <= p.Levels[level].size() &&
           "a complete block is stored");
    const BlockExtremes* blocks = p.Levels[level].data();
    if ((lower & 1U) != 0) {
      take(blocks[lower].Min, blocks[lower].Max);
      ++lower;
    }
    if ((upper & 1U) != 0) {
      --upper;
      take(blocks[upper].Min, blocks[upper].Max);
    }
    lower /= 2;
    upper /= 2;
  }
  if (!(lo <= hi)) {
    return MinMax{};
  }
  return MinMax{lo, hi, true};
}

std::vector<std::int64_t> ColumnSteps(std::span<const double> times, double t0, double t1,
                                      int columns) {
  const int m = std::max(columns, 1);
  std::vector<std::int64_t> begin(static_cast<std::size_t>(m) + 1);
  // w > 0 for any visible range; a degenerate one puts every step into the last column.
  const double w = (t1 - t0) / m;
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

// Asks for the cache lines that the extremes of a range starting or ending at sample b read:
// the samples around b and, level by level, the blocks beside b's. A plot's columns are known
// before they are reduced, so these loads can be under way a few columns ahead, instead of the
// reduction waiting on memory at every column boundary of a run too large for the caches.
void PrefetchBoundary(const MinMaxPyramid& p, std::int64_t b) {
  const auto i = static_cast<std::size_t>(b);
  // The ragged ends on both sides of b lie in the first-level block that holds b (64 bytes,
  // on one or two cache lines).
  const std::size_t blockStart = i / kFirstBlock * kFirstBlock;
  if (blockStart + kFirstBlock <= p.Values.size()) {
    __builtin_prefetch(p.Values.data() + blockStart);
    __builtin_prefetch(p.Values.data() + blockStart + kFirstBlock - 1);
  }
  for (const std::vector<BlockExtremes>& level : p.Levels) {
    const std::size_t block = i >> (&level - p.Levels.data() + kFirstPyramidLevel);
    if (block >= level.size() || level.size() < 4096) {
      break;  // this level and those above are small enough to stay in the caches
    }
    __builtin_prefetch(level.data() + block);
  }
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
  constexpr int kAhead = 8;  // columns whose boundaries are being fetched
  for (int c = 0; c < std::min(kAhead, columns); ++c) {
    PrefetchBoundary(p, begin[static_cast<std::size_t>(c) + 1]);
  }
  for (int c = 0; c < columns; ++c) {
    if (c + kAhead < columns) {
      PrefetchBoundary(p, begin[static_cast<std::size_t>(c + kAhead) + 1]);
    }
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
