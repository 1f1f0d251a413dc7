// The min/max pyramid against a plain scan of the samples: exact extremes of any range, and a
// reduction to pixel columns that never drops an extreme, over a table of spiky series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/minmax_pyramid.h"

namespace vrd {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Series {
  std::string name;
  std::vector<double> v;
};

std::vector<Series> SpikySeries() {
  std::vector<Series> s;
  {
    std::vector<double> v(1000, 1.0);
    v[617] = 250.0;  // one spike, inside a block of 16 and not at its start
    s.push_back({"OneSpike", v});
  }
  {
    std::vector<double> v(1000, 0.0);
    v[0] = -3.0;  // a dip at the first sample and a spike at the last
    v[999] = 7.0;
    s.push_back({"SpikesAtTheEnds", v});
  }
  {
    std::vector<double> v(1001);
    for (std::size_t i = 0; i < v.size(); ++i) {
      v[i] = i % 2 == 0 ? 1.0 : -1.0;
    }
    s.push_back({"Alternating", v});
  }
  s.push_back({"Constant", std::vector<double>(777, 4.5)});
  s.push_back({"ShorterThanTheWidth", {3.0, -1.0, 8.0, 2.0, 5.0}});
  s.push_back({"OneSample", {42.0}});
  {
    std::vector<double> v(300);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-1, 1);
    for (auto& x : v) {
      x = d(rng);
    }
    v[100] = kNaN;  // not a number: a gap, never an extreme
    v[101] = std::numeric_limits<double>::infinity();
    s.push_back({"RandomWithGaps", v});
  }
  return s;
}

MinMax Scan(const std::vector<double>& v, std::int64_t first, std::int64_t last) {
  MinMax m;
  for (std::int64_t i = first; i <= last; ++i) {
    const auto f = static_cast<float>(v[static_cast<std::size_t>(i)]);
    if (!std::isfinite(f)) {
      continue;
    }
    m.Min = m.Any ? std::min(m.Min, f) : f;
    m.Max = m.Any ? std::max(m.Max, f) : f;
    m.Any = true;
  }
  return m;
}

TEST(MinMaxPyramid, RangeExtremesEqualAScan) {
  for (const Series& s : SpikySeries()) {
    SCOPED_TRACE(s.name);
    const MinMaxPyramid p = BuildPyramid(s.v);
    const auto n = static_cast<std::int64_t>(s.v.size());
    std::mt19937 rng(1);
    for (int k = 0; k < 2000; ++k) {
      std::int64_t a = std::uniform_int_distribution<std::int64_t>(0, n - 1)(rng);
      std::int64_t b = std::uniform_int_distribution<std::int64_t>(0, n - 1)(rng);
      if (a > b) {
        std::swap(a, b);
      }
      const MinMax want = Scan(s.v, a, b);
      const MinMax got = RangeMinMax(p, a, b);
      ASSERT_EQ(got.Any, want.Any) << a << ".." << b;
      if (want.Any) {
        ASSERT_EQ(got.Min, want.Min) << a << ".." << b;
        ASSERT_EQ(got.Max, want.Max) << a << ".." << b;
      }
    }
    // The whole series, and ranges reaching past its ends.
    const MinMax all = Scan(s.v, 0, n - 1);
    EXPECT_EQ(RangeMinMax(p, -5, n + 5).Max, all.Max);
    EXPECT_EQ(RangeMinMax(p, -5, n + 5).Min, all.Min);
    EXPECT_FALSE(RangeMinMax(p, n, n + 3).Any);
  }
}

// A pass that ends before the number of steps it expected: only the samples added count.
TEST(MinMaxPyramid, FewerSamplesThanExpected) {
  PyramidBuilder b(1000);
  for (int i = 0; i < 40; ++i) {
    b.Add(i == 33 ? -7.0 : 1.0);
  }
  const MinMaxPyramid p = b.Finish();
  EXPECT_EQ(p.Values.size(), 40u);
  const MinMax all = RangeMinMax(p, 0, 999);
  EXPECT_EQ(all.Min, -7.0f);
  EXPECT_EQ(all.Max, 1.0f);
}

TEST(MinMaxPyramid, StoresLittleMoreThanAQuarterOfTheSamples) {
  const MinMaxPyramid p = BuildPyramid(std::vector<double>(1 << 20, 1.0));
  std::size_t stored = p.Blocks.size() * sizeof(PrefixSuffix) +
                       p.Groups.size() * sizeof(BlockExtremes) +
                       p.GroupSpans.size() * sizeof(PrefixSuffix);
  for (const auto& level : p.Levels) {
    stored += level.size() * sizeof(BlockExtremes);
  }
  const std::size_t samples = p.Values.size() * sizeof(float);
  EXPECT_EQ(p.Values.size(), std::size_t{1} << 20);
  EXPECT_LE(stored, samples / 4 + samples / 32);  // 28 %: 25 % for the blocks, the rest above
}

// Ranges of every scale on a series long enough for every tier (blocks of 16, groups of 256,
// supergroups of 4096 and the levels above them) and not a multiple of any: their ends fall on
// and beside every kind of boundary, and a spike sits at each end of a supergroup.
TEST(MinMaxPyramid, RangeExtremesEqualAScanOnALongSeries) {
  std::vector<double> v(5 * 4096 * 4 + 4096 + 300 + 7);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> d(-1, 1);
  for (auto& x : v) {
    x = d(rng);
  }
  for (std::size_t s = 0; s + 4096 <= v.size(); s += 4096) {
    v[s] = 5.0 + static_cast<double>(s);
    v[s + 4095] = -5.0 - static_cast<double>(s);
  }
  v[50000] = kNaN;
  const MinMaxPyramid p = BuildPyramid(v);
  ASSERT_GE(p.Levels.size(), 3u);
  const auto n = static_cast<std::int64_t>(v.size());
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  for (const std::int64_t length :
       {1, 15, 16, 17, 255, 256, 257, 300, 4095, 4096, 4097, 20000, 60000}) {
    for (const std::int64_t start : {0, 1, 15, 16, 255, 256, 4095, 4096, 8191, 12345, 40960}) {
      ranges.emplace_back(start, std::min(start + length - 1, n - 1));
    }
  }
  for (int k = 0; k < 500; ++k) {
    std::int64_t a = std::uniform_int_distribution<std::int64_t>(0, n - 1)(rng);
    std::int64_t b = std::uniform_int_distribution<std::int64_t>(0, n - 1)(rng);
    ranges.emplace_back(std::min(a, b), std::max(a, b));
  }
  for (const auto& [a, b] : ranges) {
    const MinMax want = Scan(v, a, b);
    const MinMax got = RangeMinMax(p, a, b);
    ASSERT_TRUE(got.Any) << a << ".." << b;
    ASSERT_EQ(got.Min, want.Min) << a << ".." << b;
    ASSERT_EQ(got.Max, want.Max) << a << ".." << b;
  }
}

// Every column's points are its steps' true extremes (or its one step, at its own time), and
// so the extremes of the visible part are all drawn, whatever the zoom.
TEST(MinMaxPyramid, ColumnsKeepEveryExtreme) {
  for (const Series& s : SpikySeries()) {
    const auto n = static_cast<std::int64_t>(s.v.size());
    std::vector<double> times(s.v.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
      times[i] = 0.01 * static_cast<double>(i);
    }
    const MinMaxPyramid p = BuildPyramid(s.v);
    const double tEnd = times.back();
    const struct {
      double t0, t1;
      int columns;
    } views[] = {
        {0, tEnd, 600},      {0, tEnd, 37},   {0, tEnd, 1},        {0, tEnd, 5000},
        {1.234, 4.567, 200}, {6.1, 6.3, 300}, {-1, tEnd + 1, 100}, {0.005, 0.015, 10},
    };
    for (const auto& view : views) {
      SCOPED_TRACE(s.name + " " + std::to_string(view.t0) + ".." + std::to_string(view.t1) + " / " +
                   std::to_string(view.columns));
      const auto begin = ColumnSteps(times, view.t0, view.t1, view.columns);
      ASSERT_EQ(begin.size(), static_cast<std::size_t>(view.columns) + 1);
      ASSERT_TRUE(std::is_sorted(begin.begin(), begin.end()));
      ReducedCurve curve;
      ReduceToColumns(p, times, begin, view.t0, view.t1, curve);
      ASSERT_EQ(curve.T.size(), curve.V.size());
      ASSERT_TRUE(std::is_sorted(curve.T.begin(), curve.T.end()));
      // Each column: the steps whose times lie in it, their extremes among the points.
      const double w = (view.t1 - view.t0) / view.columns;
      for (int c = 0; c < view.columns; ++c) {
        const std::int64_t first = begin[static_cast<std::size_t>(c)];
        const std::int64_t end = begin[static_cast<std::size_t>(c) + 1];
        for (std::int64_t j = first; j < end; ++j) {
          ASSERT_GE(times[static_cast<std::size_t>(j)], view.t0 + c * w - 1e-9);
          ASSERT_LE(times[static_cast<std::size_t>(j)], view.t0 + (c + 1) * w + 1e-9);
        }
        const MinMax want = Scan(s.v, first, end - 1);
        if (!want.Any) {
          continue;
        }
        for (const float extreme : {want.Min, want.Max}) {
          EXPECT_NE(std::find(curve.V.begin(), curve.V.end(), double{extreme}), curve.V.end())
              << "column " << c << " lost " << extreme;
        }
      }
      // Nothing beyond the visible steps and the one on either side is drawn.
      const MinMax visible =
          Scan(s.v, std::max<std::int64_t>(begin.front() - 1, 0), std::min(begin.back(), n - 1));
      for (const double v : curve.V) {
        if (std::isfinite(v)) {
          EXPECT_GE(v, visible.Min);
          EXPECT_LE(v, visible.Max);
        }
      }
      // A few points per column at most, whatever the run's length.
      EXPECT_LE(curve.T.size(), 2 * static_cast<std::size_t>(view.columns) + 2);
    }
  }
}

TEST(MinMaxPyramid, AColumnOfOneStepShowsThatStepAtItsTime) {
  const std::vector<double> v{3.0, -1.0, 8.0, 2.0, 5.0};
  const std::vector<double> times{0.0, 0.1, 0.2, 0.3, 0.4};
  const MinMaxPyramid p = BuildPyramid(v);
  const auto begin = ColumnSteps(times, 0.0, 0.4, 400);
  ReducedCurve curve;
  ReduceToColumns(p, times, begin, 0.0, 0.4, curve);
  EXPECT_EQ(curve.T, times);
  EXPECT_EQ(curve.V, v);
  // Zoomed in between steps 1 and 3: the steps on either side carry the line to the edges.
  const auto inner = ColumnSteps(times, 0.15, 0.25, 50);
  ReduceToColumns(p, times, inner, 0.15, 0.25, curve);
  EXPECT_EQ(curve.T, (std::vector<double>{0.1, 0.2, 0.3}));
  EXPECT_EQ(curve.V, (std::vector<double>{-1.0, 8.0, 2.0}));
}

// Each column's two extremes come nearer-first, so that the line does not cross the plot's
// height between columns: a rising run of sawteeth gives min, max, max, min, min, max, ...
TEST(MinMaxPyramid, AColumnsExtremesComeNearerFirst) {
  std::vector<double> v(64);
  std::vector<double> times(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    v[i] = static_cast<double>(i % 8) + 0.01 * static_cast<double>(i);  // 8 steps a tooth
    times[i] = 0.01 * static_cast<double>(i);
  }
  const MinMaxPyramid p = BuildPyramid(v);
  const auto begin = ColumnSteps(times, 0.0, 0.64, 8);  // 8 steps a column: one tooth each
  ReducedCurve curve;
  ReduceToColumns(p, times, begin, 0.0, 0.64, curve);
  ASSERT_EQ(curve.V.size(), 16u);
  for (std::size_t c = 0; c < 8; ++c) {
    const double lo = static_cast<float>(v[8 * c]);  // the pyramid keeps singles
    const double hi = static_cast<float>(v[8 * c + 7]);
    const bool maxFirst = c % 2 == 1;
    EXPECT_EQ(curve.V[2 * c], maxFirst ? hi : lo) << c;
    EXPECT_EQ(curve.V[2 * c + 1], maxFirst ? lo : hi) << c;
    // Both at the column's centre, 0.08 s wide columns from 0.
    EXPECT_DOUBLE_EQ(curve.T[2 * c], 0.08 * (static_cast<double>(c) + 0.5)) << c;
  }
  // Placed elsewhere in their columns on request: a quarter of the way in.
  ReduceToColumns(p, times, begin, 0.0, 0.64, curve, 0.25);
  ASSERT_EQ(curve.T.size(), 16u);
  for (std::size_t c = 0; c < 8; ++c) {
    EXPECT_DOUBLE_EQ(curve.T[2 * c], 0.08 * (static_cast<double>(c) + 0.25)) << c;
    EXPECT_DOUBLE_EQ(curve.T[2 * c + 1], curve.T[2 * c]) << c;
  }
}

// The columns' first steps equal a plain search for each column's start, on step times that
// are uneven, repeat, and leave gaps longer than many columns.
TEST(MinMaxPyramid, ColumnStepsMatchAPlainSearchOnUnevenTimes) {
  std::vector<double> times;
  double t = 0;
  for (int i = 0; i < 5000; ++i) {
    times.push_back(t);
    t += i % 97 == 0 ? 3.0 : (i % 5 == 0 ? 0.0 : 0.001 * (1 + i % 7));
  }
  for (const auto& [t0, t1, columns] : std::vector<std::tuple<double, double, int>>{
           {0, t, 700}, {0, t, 3}, {1.5, 2.5, 1000}, {-5, t + 5, 64}, {t / 3, t / 2, 5000}}) {
    const auto begin = ColumnSteps(times, t0, t1, columns);
    const double w = (t1 - t0) / columns;
    for (int c = 0; c < columns; ++c) {
      const auto want = std::lower_bound(times.begin(), times.end(), t0 + c * w) - times.begin();
      ASSERT_EQ(begin[static_cast<std::size_t>(c)], want) << t0 << ".." << t1 << " column " << c;
    }
    EXPECT_EQ(begin.back(), std::upper_bound(times.begin(), times.end(), t1) - times.begin());
  }
}

// Times and a view at the ends of the doubles: the view's width overflows to infinity, and the
// columns still split the steps in order (the sanitizers saw a NaN made into an index here).
TEST(MinMaxPyramid, ColumnStepsOfAViewWiderThanTheDoubles) {
  const std::vector<double> times{-1e308, -1.0, 0.0, 1.0, 1e308};
  for (const int columns : {1, 3, 700}) {
    const auto begin = ColumnSteps(times, -1e308, 1e308, columns);
    ASSERT_EQ(begin.size(), static_cast<std::size_t>(columns) + 1);
    EXPECT_TRUE(std::is_sorted(begin.begin(), begin.end())) << columns;
    EXPECT_EQ(begin.front(), 0) << columns;
    EXPECT_EQ(begin.back(), 5) << columns;
  }
}

TEST(MinMaxPyramid, StepAtOrBefore) {
  const std::vector<double> times{0.0, 0.1, 0.2, 0.3};
  const struct {
    double t;
    std::int64_t jt;
  } cases[] = {
      {-5.0, 0}, {0.0, 0}, {0.1, 1},  {std::nextafter(0.1, 0.0), 0}, {std::nextafter(0.1, 1.0), 1},
      {0.25, 2}, {0.3, 3}, {99.0, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StepAtOrBefore(times, c.t), c.jt) << c.t;
  }
}

}  // namespace
}  // namespace vrd
