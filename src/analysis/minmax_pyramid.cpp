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

// Level 0 (blocks of 2^first samples) from the samples, then each level from the one below,
// pair by pair; a trailing part block or an unpaired block is not stored. Comparisons with a
// NaN sample are false, so min/max as written here pass over it.
void BuildLevels(MinMaxPyramid& p) {
  const std::size_t blocks = p.Values.size() / static_cast<std::size_t>(kFirstBlock);
  if (blocks == 0) {
    return;
  }
  std::vector<float> mins(blocks);
  std::vector<float> maxs(blocks);
  const float* v = p.Values.data();
  for (std::size_t b = 0; b < blocks; ++b, v += kFirstBlock) {
    float lo = kInf;
    float hi = -kInf;
    for (std::int64_t k = 0; k < kFirstBlock; ++k) {
      lo = v[k] < lo ? v[k] : lo;
      hi = v[k] > hi ? v[k] : hi;
    }
    mins[b] = lo;
    maxs[b] = hi;
  }
  p.Mins.push_back(std::move(mins));
  p.Maxs.push_back(std::move(maxs));
  while (p.Mins.back().size() >= 2) {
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
}

}  // namespace

PyramidBuilder::PyramidBuilder(std::int64_t expectedSamples) {
  if (expectedSamples > 0) {
    ResizeLarge(p_.Values, static_cast<std::size_t>(expectedSamples));
  }
}

void PyramidBuilder::Resize(std::int64_t samples) {
  ResizeLarge(p_.Values, static_cast<std::size_t>(std::max<std::int64_t>(samples, 0)));
  count_ = p_.Values.size();
}

MinMaxPyramid PyramidBuilder::Finish() {
  // Fewer samples than expected (a pass that ended early): the room left over is no sample.
  p_.Values.resize(count_);
  MinMaxPyramid done = std::move(p_);
  p_ = MinMaxPyramid{};
  count_ = 0;
  BuildLevels(done);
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
  for (int c = 0; c < m; ++c) {
    // Columns start in increasing order, so each search gallops on from where the last one
    // ended: its probes stay near there (a column's worth of steps away, not the run's), which
    // keeps a ten-million-step run as quick as a short one.
    const double start = t0 + c * w;
    auto lo = from;
    auto hi = from;
    std::ptrdiff_t stride = 1;
    while (hi != end && *hi < start) {
      lo = hi;
      hi = end - hi > stride ? hi + stride : end;
      stride *= 2;
    }
    from = std::lower_bound(lo, hi, start);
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
