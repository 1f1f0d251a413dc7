// The min/max pyramid; see minmax_pyramid.h.
#include "analysis/minmax_pyramid.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace vrd {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::int64_t kFirstBlock = std::int64_t{1} << kFirstPyramidLevel;

// The lesser and greater of two extremes, where NaN stands for "no finite sample" and loses.
float Lesser(float a, float b) {
  if (std::isnan(a)) {
    return b;
  }
  return std::isnan(b) || a <= b ? a : b;
}
float Greater(float a, float b) {
  if (std::isnan(a)) {
    return b;
  }
  return std::isnan(b) || a >= b ? a : b;
}

void Take(MinMax& acc, float lo, float hi) {
  if (std::isnan(lo)) {
    return;  // hi is NaN too: the block or sample has no finite value
  }
  if (!acc.Any) {
    acc = MinMax{lo, hi, true};
    return;
  }
  acc.Min = std::min(acc.Min, lo);
  acc.Max = std::max(acc.Max, hi);
}

}  // namespace

PyramidBuilder::PyramidBuilder(std::int64_t expectedSamples) {
  if (expectedSamples > 0) {
    p_.Values.reserve(static_cast<std::size_t>(expectedSamples));
  }
}

void PyramidBuilder::Add(double v) {
  const float f = std::isfinite(v) ? static_cast<float>(v) : kNaN;
  // A finite double beyond the range of a single rounds to infinity: it is no finite sample.
  const float sample = std::isfinite(f) ? f : kNaN;
  p_.Values.push_back(sample);
  if (!std::isnan(sample)) {
    blockMin_ = blockAny_ ? std::min(blockMin_, sample) : sample;
    blockMax_ = blockAny_ ? std::max(blockMax_, sample) : sample;
    blockAny_ = true;
  }
  if (p_.Values.size() % kFirstBlock != 0) {
    return;
  }
  // A block of 2^first samples is complete: it goes into level 0, and every pair completed
  // by it goes one level up.
  float lo = blockAny_ ? blockMin_ : kNaN;
  float hi = blockAny_ ? blockMax_ : kNaN;
  blockAny_ = false;
  for (std::size_t level = 0;; ++level) {
    if (p_.Mins.size() == level) {
      p_.Mins.emplace_back();
      p_.Maxs.emplace_back();
    }
    auto& mins = p_.Mins[level];
    auto& maxs = p_.Maxs[level];
    mins.push_back(lo);
    maxs.push_back(hi);
    if (mins.size() % 2 != 0) {
      break;
    }
    lo = Lesser(mins[mins.size() - 2], lo);
    hi = Greater(maxs[maxs.size() - 2], hi);
  }
}

MinMaxPyramid PyramidBuilder::Finish() {
  MinMaxPyramid done = std::move(p_);
  p_ = MinMaxPyramid{};
  blockAny_ = false;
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
  std::int64_t a = std::max<std::int64_t>(first, 0);
  const std::int64_t b = std::min(last, n - 1);
  MinMax acc;
  const auto levels = static_cast<int>(p.Mins.size());
  while (a <= b) {
    if (a % kFirstBlock != 0 || a + kFirstBlock - 1 > b) {
      // A ragged end: fewer than a whole stored block.
      const float v = p.Values[static_cast<std::size_t>(a)];
      Take(acc, v, v);
      ++a;
      continue;
    }
    // The largest stored block that starts at a and ends within the range. Every such block
    // is complete (it ends at or before b < n), so it has been stored.
    int level = 0;
    while (level + 1 < levels) {
      const std::int64_t size = kFirstBlock << (level + 1);
      if (a % size != 0 || a + size - 1 > b) {
        break;
      }
      ++level;
    }
    const std::int64_t size = kFirstBlock << level;
    const auto block = static_cast<std::size_t>(a / size);
    assert(block < p.Mins[static_cast<std::size_t>(level)].size() && "a complete block is stored");
    Take(acc, p.Mins[static_cast<std::size_t>(level)][block],
         p.Maxs[static_cast<std::size_t>(level)][block]);
    a += size;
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
  for (int c = 0; c < m; ++c) {
    // Columns start in increasing order, so each search starts where the last one ended.
    from = std::lower_bound(from, times.end(), t0 + c * w);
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
        out.T.push_back(centre);
        out.V.push_back(mm.Min);
        out.T.push_back(centre);
        out.V.push_back(mm.Max);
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
