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

void Take(MinMax& acc, float lo, float hi) {
  // A block with no finite sample is stored as (+inf, -inf); a NaN sample is (NaN, NaN). Neither
  // passes this test, so neither becomes an extreme.
  if (!(lo <= hi)) {
    return;
  }
  if (!acc.Any) {
    acc = MinMax{lo, hi, true};
    return;
  }
  acc.Min = std::min(acc.Min, lo);
  acc.Max = std::max(acc.Max, hi);
}

// The extremes of block b of the first level (2^first samples). Comparisons with a NaN sample
// are false, so min/max as written here pass over it.
void FirstLevelBlock(const float* values, std::size_t b, float& lo, float& hi) {
  const float* v = values + b * static_cast<std::size_t>(kFirstBlock);
  float l = kInf;
  float h = -kInf;
  for (std::int64_t k = 0; k < kFirstBlock; ++k) {
    l = v[k] < l ? v[k] : l;
    h = v[k] > h ? v[k] : h;
  }
  lo = l;
  hi = h;
}

// The number of complete blocks of the first level; a trailing part block is not stored.
std::size_t FirstLevelBlocks(const MinMaxPyramid& p) {
  return p.Values.size() / static_cast<std::size_t>(kFirstBlock);
}

// Level 0 (blocks of 2^first samples) from the samples.
void BuildFirstLevel(MinMaxPyramid& p) {
  const std::size_t blocks = FirstLevelBlocks(p);
  std::vector<float> mins(blocks);
  std::vector<float> maxs(blocks);
  for (std::size_t b = 0; b < blocks; ++b) {
    FirstLevelBlock(p.Values.data(), b, mins[b], maxs[b]);
  }
  p.Mins.push_back(std::move(mins));
  p.Maxs.push_back(std::move(maxs));
}

// Each level above the first from the one below, pair by pair; an unpaired block is not stored.
void BuildUpperLevels(MinMaxPyramid& p) {
  while (!p.Mins.empty() && p.Mins.back().size() >= 2) {
    const std::vector<float>& lower = p.Mins.back();
    const std::vector<float>& upper = p.Maxs.back();
    const std::size_t n = lower.size() / 2;
    std::vector<float> lo(n);
    std::vector<float> hi(n);
    for (std::size_t b = 0; b < n; ++b) {
      lo[b] = std::min(lower[2 * b], lower[2 * b + 1]);
      hi[b] = std::max(upper[2 * b], upper[2 * b + 1]);
    }
    p.Mins.push_back(std::move(lo));
    p.Maxs.push_back(std::move(hi));
  }
  if (!p.Mins.empty() && p.Mins.front().empty()) {
    p.Mins.clear();  // fewer samples than one block: no level
    p.Maxs.clear();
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
  const std::size_t blocks = FirstLevelBlocks(p_);
  p_.Mins.emplace_back(blocks);
  p_.Maxs.emplace_back(blocks);
  firstLevelMade_ = true;
  cutBlocks_.assign(static_cast<std::size_t>(std::max(parts, 1)), {});
}

void PyramidBuilder::SetBlocks(int part, std::int64_t from, std::int64_t to) {
  std::vector<float>& mins = p_.Mins.front();
  std::vector<float>& maxs = p_.Maxs.front();
  const auto first = static_cast<std::size_t>((from + kFirstBlock - 1) / kFirstBlock);
  const std::size_t end = std::min(static_cast<std::size_t>(to / kFirstBlock), mins.size());
  for (std::size_t b = first; b < end; ++b) {
    FirstLevelBlock(p_.Values.data(), b, mins[b], maxs[b]);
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
    std::vector<float>& mins = done.Mins.front();
    std::vector<float>& maxs = done.Maxs.front();
    for (const std::vector<std::size_t>& cut : cutBlocks_) {
      for (const std::size_t b : cut) {
        if (b < mins.size()) {
          FirstLevelBlock(done.Values.data(), b, mins[b], maxs[b]);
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
  MinMax acc;
  const auto sample = [&](std::int64_t i) {
    const float v = p.Values[static_cast<std::size_t>(i)];
    Take(acc, v, v);
  };
  // The ragged ends, up to the first and from the last boundary of a stored block.
  while (l < r && l % kFirstBlock != 0) {
    sample(l++);
  }
  while (r > l && r % kFirstBlock != 0) {
    sample(--r);
  }
  // Whole blocks [L, R) of level 0, climbing: at each level an odd block at either end is
  // taken on its own and the rest pairs up into the level above. At most two blocks a level,
  // and neighbouring columns of a plot touch neighbouring blocks. A block taken ends at or
  // before r <= n, so it is complete and stored.
  std::size_t lo = static_cast<std::size_t>(l / kFirstBlock);
  std::size_t hi = static_cast<std::size_t>(r / kFirstBlock);
  for (std::size_t level = 0; lo < hi; ++level) {
    assert(level < p.Mins.size() && hi <= p.Mins[level].size() && "a complete block is stored");
    const std::vector<float>& mins = p.Mins[level];
    const std::vector<float>& maxs = p.Maxs[level];
    if ((lo & 1U) != 0) {
      Take(acc, mins[lo], maxs[lo]);
      ++lo;
    }
    if ((hi & 1U) != 0) {
      --hi;
      Take(acc, mins[hi], maxs[hi]);
    }
    lo /= 2;
    hi /= 2;
  }
  return acc;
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
