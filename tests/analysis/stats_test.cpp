// The seakeeping statistics on small hand-made series whose answers are worked out here: the
// series' moments and extremes, the motion cycles of a sine of known amplitude and period, a
// series of known impacts, runs too short for a figure, an empty range, hostile step times (gaps,
// times that stand still or run backwards), the figures as text, and the read of a time
// history's steps in a time range.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "analysis/figures.h"
#include "analysis/run_plots.h"
#include "analysis/stats.h"
#include "analysis/weighting.h"
#include "core/errors.h"
#include "core/messages.h"
#include "files/history.h"
#include "sea/sea.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

// A series of n steps dt apart with every quantity zero, for a test to fill one of.
RunSeries Zeros(std::size_t n, double dt = 0.1, std::int64_t firstStep = 0) {
  RunSeries s;
  s.FirstStep = firstStep;
  for (std::size_t i = 0; i < n; ++i) {
    s.T.push_back(dt * double(i));
  }
  s.SpeedKt = s.HeaveFt = s.PitchDeg = s.AccelG = std::vector<double>(n, 0.0);
  return s;
}

// The statistics as the table shows them, with the range first.
std::vector<FigureLine> Table(const RunStats& r) {
  return FigureLines(RunFigures{r, {}},
                     FigureTableOptions{.Output = kStatsOutput, .Range = true, .Spectral = SpectralLines::Without});
}

TEST(StatsTest, SeriesMomentsAndExtremes) {
  RunSeries s = Zeros(6);
  // mean 2; deviations -1, 1, -4, 1, 3, 0: population variance 28/6.
  s.SpeedKt = {1, 3, -2, 3, 5, 2};
  s.PitchDeg = {4, 4, 4, 4, 4, 4};
  const RunStats r = ComputeRunStats(s);
  EXPECT_DOUBLE_EQ(r.SpeedKt.Mean, 2.0);
  EXPECT_DOUBLE_EQ(r.SpeedKt.Std, std::sqrt(28.0 / 6.0));
  EXPECT_EQ(r.SpeedKt.Min, -2.0);
  EXPECT_DOUBLE_EQ(r.SpeedKt.TMin, 0.2);
  EXPECT_EQ(r.SpeedKt.Max, 5.0);
  EXPECT_DOUBLE_EQ(r.SpeedKt.TMax, 0.4);
  // A constant: no spread; the first of equal extremes.
  EXPECT_EQ(r.PitchDeg.Std, 0.0);
  EXPECT_EQ(r.PitchDeg.TMin, 0.0);
  EXPECT_EQ(r.PitchDeg.TMax, 0.0);
  EXPECT_EQ(r.Steps, 6);
  EXPECT_DOUBLE_EQ(r.T1 - r.T0, 0.5);
}

// Cycles of 20 steps each, x = a sin(2 pi (k + 1/2) / 20) in cycle c with amplitude a_c: every
// cycle sums to zero, so the mean is 0 and the series crosses it upwards at the first step of
// every cycle after the first. A cycle's extremes are +-a cos(pi/20), its double amplitude
// 2 a cos(pi/20).
std::vector<double> SineCycles(const std::vector<double>& amplitudes) {
  std::vector<double> x;
  for (const double a : amplitudes) {
    for (int k = 0; k < 20; ++k) {
      x.push_back(a * std::sin(2 * std::numbers::pi * (k + 0.5) / 20.0));
    }
  }
  return x;
}

TEST(StatsTest, CyclesOfASineOfKnownAmplitudeAndPeriod) {
  const double dt = 0.25;  // period 20 dt = 5 s
  RunSeries s = Zeros(100, dt);
  s.HeaveFt = SineCycles({1.5, 1.5, 1.5, 1.5, 1.5});
  const RunStats r = ComputeRunStats(s);
  // Up-crossings at steps 20, 40, 60, 80: three cycles.
  EXPECT_EQ(r.HeaveCycles.N, 3);
  const double da = 2 * 1.5 * std::cos(std::numbers::pi / 20);
  ASSERT_TRUE(r.HeaveCycles.MeanDoubleAmplitude);
  EXPECT_NEAR(*r.HeaveCycles.MeanDoubleAmplitude, da, 1e-12);
  ASSERT_TRUE(r.HeaveCycles.SignificantDoubleAmplitude);
  EXPECT_NEAR(*r.HeaveCycles.SignificantDoubleAmplitude, da, 1e-12);
  ASSERT_TRUE(r.HeaveCycles.MeanPeriod);
  EXPECT_NEAR(*r.HeaveCycles.MeanPeriod, 5.0, 1e-12);
}

TEST(StatsTest, SignificantDoubleAmplitudeIsTheMeanOfTheHighestThird) {
  RunSeries s = Zeros(160, 0.1);
  // Closed cycles: those of amplitude 5, 2, 4, 3, 1, 6 (the first and last are open).
  s.PitchDeg = SineCycles({1, 5, 2, 4, 3, 1, 6, 2});
  const RunStats r = ComputeRunStats(s);
  EXPECT_EQ(r.PitchCycles.N, 6);
  const double c = 2 * std::cos(std::numbers::pi / 20);
  EXPECT_NEAR(*r.PitchCycles.MeanDoubleAmplitude, c * 21.0 / 6.0, 1e-12);
  EXPECT_NEAR(*r.PitchCycles.SignificantDoubleAmplitude, c * (6.0 + 5.0) / 2.0, 1e-12);
  EXPECT_NEAR(*r.PitchCycles.MeanPeriod, 2.0, 1e-12);
}

TEST(StatsTest, TooFewCyclesGiveEmptyFigures) {
  struct Case {
    std::string name;
    std::vector<double> x;
    std::int64_t n;
  };
  const std::vector<Case> cases = {
      {"ShorterThanOneCycle", {0.5, -1, 1, 0.2}, 0},
      {"OneUpCrossing", SineCycles({1, 1}), 0},
      {"TwoCycles", SineCycles({1, 1, 1, 1}), 2},
      {"Constant", std::vector<double>(50, 3.0), 0},
  };
  for (const Case& c : cases) {
    RunSeries s = Zeros(c.x.size());
    s.HeaveFt = c.x;
    const RunStats r = ComputeRunStats(s);
    EXPECT_EQ(r.HeaveCycles.N, c.n) << c.name;
    EXPECT_EQ(r.HeaveCycles.MeanDoubleAmplitude.has_value(), c.n > 0) << c.name;
    EXPECT_EQ(r.HeaveCycles.MeanPeriod.has_value(), c.n > 0) << c.name;
    EXPECT_FALSE(r.HeaveCycles.SignificantDoubleAmplitude) << c.name;  // needs three
  }
}

// Impacts: runs at or above 0 g closed on both sides by steps below 0 g. The run at the start
// and the one at the end are open and do not count; a run of steps at exactly 0 g does.
TEST(StatsTest, ImpactsOfAKnownSeries) {
  const std::vector<double> g = {
      0.7, -1,               // open at the start
      0.5, 2.0,  0.3, -0.2,  // peak 2.0 at index 3
      3.0, -0.5,             // 3.0 at 6
      0.0, -1,               // 0.0 at 8
      1.5, 1.5,  -1,         // 1.5 at 10 (the first of equal peaks)
      5.0, -1,   1.0, -1,   2.5, -1, 4.0, 3.9, -1, 0.5, -1, 3.5, -1,  // 5 at 13 ... 3.5 at 24
      4.5,                                                            // open at the end
  };
  RunSeries s = Zeros(g.size(), 0.5, 100);
  s.AccelG = g;
  const RunStats r = ComputeRunStats(s);
  const std::vector<std::pair<std::int64_t, double>> expected = {
      {103, 2.0}, {106, 3.0}, {108, 0.0}, {110, 1.5}, {113, 5.0},
      {115, 1.0}, {117, 2.5}, {119, 4.0}, {122, 0.5}, {124, 3.5}};
  ASSERT_EQ(r.Impacts.N, 10);
  ASSERT_EQ(r.Impacts.Peaks.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.Impacts.Peaks[i].Step, expected[i].first) << i;
    EXPECT_EQ(r.Impacts.Peaks[i].PeakG, expected[i].second) << i;
    EXPECT_DOUBLE_EQ(r.Impacts.Peaks[i].T, 0.5 * double(expected[i].first - 100)) << i;
  }
  EXPECT_EQ(r.Impacts.MaxG, 5.0);
  // Highest 3: 5, 4, 3.5; highest 1: 5; floor(10/100) = 0: none.
  EXPECT_DOUBLE_EQ(*r.Impacts.A1_3G, (5.0 + 4.0 + 3.5) / 3.0);
  EXPECT_EQ(r.Impacts.A1_10G, 5.0);
  EXPECT_FALSE(r.Impacts.A1_100G);
  // 10 impacts in 26 steps of 0.5 s = 13 s.
  ASSERT_TRUE(r.Impacts.PerMinute);
  EXPECT_DOUBLE_EQ(*r.Impacts.PerMinute, 10.0 / (13.0 / 60.0));
}

TEST(StatsTest, NoImpactWithoutAStepBelowZeroOnBothSides) {
  for (const std::vector<double>& g :
       {std::vector<double>{-1, -2, -0.5}, {0.5, 1, 2}, {-1, 0.5, 1}, {1, 0.5, -1}, {-1}}) {
    RunSeries s = Zeros(g.size());
    s.AccelG = g;
    const RunStats r = ComputeRunStats(s);
    EXPECT_EQ(r.Impacts.N, 0);
    EXPECT_FALSE(r.Impacts.MaxG);
    EXPECT_FALSE(r.Impacts.A1_3G);
    // No impact in a range with a duration is a rate of 0; a single step has no rate.
    EXPECT_EQ(r.Impacts.PerMinute, g.size() > 1 ? std::optional(0.0) : std::nullopt);
  }
}

TEST(StatsTest, EmptyAndSingleStepSeriesGiveEmptyFigures) {
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}}) {
    RunSeries s = Zeros(n);
    const RunStats r = ComputeRunStats(s);
    EXPECT_EQ(r.Steps, std::int64_t(n));
    EXPECT_EQ(r.HeaveCycles.N, 0);
    EXPECT_EQ(r.Impacts.N, 0);
    EXPECT_FALSE(r.Exposure.RmsWk);
    EXPECT_FALSE(r.Exposure.Vdv);
    EXPECT_FALSE(r.Exposure.Msdv);
    EXPECT_FALSE(r.Exposure.MinutesToAction);
  }
  for (const FigureLine& row : Table(ComputeRunStats(Zeros(0)))) {
    if (row.Label != "Steps" && row.Label != "Cycles" && row.Label != "Impacts") {
      EXPECT_EQ(row.Values.at(0), "-") << row.Group << " " << row.Label;
    }
    EXPECT_FALSE(row.Unit.empty()) << row.Group << " " << row.Label;
  }
}

// A still boat: no weighted acceleration, so no dose and no time to reach one.
TEST(StatsTest, StillRunHasNoTimeToTheDoseValues) {
  const RunStats r = ComputeRunStats(Zeros(1000, 0.01));
  ASSERT_TRUE(r.Exposure.RmsWk);
  EXPECT_EQ(*r.Exposure.RmsWk, 0.0);
  EXPECT_FALSE(r.Exposure.CrestFactor);
  EXPECT_EQ(*r.Exposure.Vdv, 0.0);
  EXPECT_FALSE(r.Exposure.MinutesToAction);
  EXPECT_FALSE(r.Exposure.MinutesToLimit);
}

TEST(StatsTest, TableRowsInFixedDecimals) {
  RunSeries s = Zeros(4, 0.5);
  s.SpeedKt = {10, 20, 30, 40};
  s.AccelG = {-1, 2.25, -1, 0};
  const auto rows = Table(ComputeRunStats(s));
  const auto find = [&](const std::string& group, const std::string& label) {
    for (const FigureLine& r : rows) {
      if (r.Group == group && r.Label == label) {
        return r;
      }
    }
    ADD_FAILURE() << group << " " << label;
    return FigureLine{"", "", "", {""}, {""}};
  };
  EXPECT_EQ(find("Speed", "Mean").Values.at(0), "25.000");
  EXPECT_EQ(find("Speed", "Mean").Unit, "kt");
  EXPECT_EQ(find("Speed", "Maximum at").Values.at(0), "1.500");
  EXPECT_EQ(find("Impacts", "Impacts").Values.at(0), "1");
  EXPECT_EQ(find("Impacts", "Highest").Values.at(0), "2.250");
  EXPECT_EQ(find("Impacts", "A1/3").Values.at(0), "-");
  EXPECT_EQ(find("Run", "Duration").Values.at(0), "1.500");
}

// The steps of a written history in a time range, in their units.
TEST(StatsTest, ReadRunSeriesTakesTheStepsInTheRange) {
  test::TempDir dir;
  std::vector<test::Step> steps;
  for (int i = 0; i < 50; ++i) {
    test::Step st;
    st.jt = i;
    st.t = 0.1 * i;
    st.values.assign(12, 0.0f);
    st.values[0] = 0.5f * float(i);   // heave, ft
    st.values[2] = -3.0f + float(i);  // vertical acceleration, ft/s^2
    st.values[3] = 0.01f * float(i);  // pitch, rad
    st.values[7] = 30.0f;             // speed, ft/s
    steps.push_back(st);
  }
  test::WriteHistory(dir / "H.PTS", test::MakeHeader(49), steps);
  TimeHistory h;
  Messages messages;
  ASSERT_EQ(OpenHistory(h, (dir / "H").string(), messages), OpenResult::Opened);

  const RunSeries s = ReadRunSeries(h, 1.0, 2.0);
  ASSERT_EQ(s.FirstStep, 10);
  ASSERT_EQ(s.T.size(), 11u);  // steps 10..20
  for (std::size_t i = 0; i < s.T.size(); ++i) {
    const std::size_t step = 10 + i;
    EXPECT_EQ(s.T[i], h.StepTimes[step]);
    EXPECT_EQ(s.HeaveFt[i], double(steps[step].values[0]));
    EXPECT_EQ(s.AccelG[i], double(steps[step].values[2]) / 32.18);
    EXPECT_EQ(s.PitchDeg[i], double(steps[step].values[3]) * 180.0 / std::numbers::pi);
    EXPECT_DOUBLE_EQ(s.SpeedKt[i], 30.0 * 3600.0 / 6072.0);
  }
  // The whole run, and ranges that hold no step.
  EXPECT_EQ(ReadRunSeries(h, -1e300, 1e300).T.size(), 50u);
  EXPECT_TRUE(ReadRunSeries(h, 7.0, 9.0).T.empty());
  EXPECT_TRUE(ReadRunSeries(h, 2.01, 2.09).T.empty());
  EXPECT_TRUE(ReadRunSeries(h, 3.0, 1.0).T.empty());
  const RunStats r = ComputeRunStats(ReadRunSeries(h, 7.0, 9.0));
  EXPECT_EQ(r.Steps, 0);
}

TEST(StatsTest, ReadRunSeriesRefusesAValueThatIsNotANumber) {
  test::TempDir dir;
  std::vector<test::Step> steps(10);
  for (int i = 0; i < 10; ++i) {
    steps[std::size_t(i)] = {i, 0.1 * i, std::vector<float>(12, 1.0f)};
  }
  steps[6].values[2] = std::nanf("");
  test::WriteHistory(dir / "H.PTS", test::MakeHeader(9), steps);
  TimeHistory h;
  Messages messages;
  ASSERT_EQ(OpenHistory(h, (dir / "H").string(), messages), OpenResult::Opened);
  EXPECT_NO_THROW(ReadRunSeries(h, 0.0, 0.5));
  try {
    ReadRunSeries(h, 0.0, 1.0);
    FAIL() << "no error";
  } catch (const InOutError& e) {
    EXPECT_NE(std::string(e.what()).find("step 6: Values[2]"), std::string::npos) << e.what();
  }
}

// A constant series has no spread at all, whatever its value's binary rounding, and its mean is
// its value.
TEST(StatsTest, ConstantSeriesHasExactlyNoDeviation) {
  for (const double v : {25.3, 0.1, -1e-3, 1e6 + 0.1, 3.0}) {
    for (const std::size_t n : {std::size_t{1}, std::size_t{7}, std::size_t{100003}}) {
      RunSeries s = Zeros(n, 0.01);
      s.SpeedKt.assign(n, v);
      const RunStats r = ComputeRunStats(s);
      EXPECT_EQ(r.SpeedKt.Std, 0.0) << v << " x " << n;
      EXPECT_EQ(r.SpeedKt.Mean, v) << v << " x " << n;
    }
  }
}

// Deviations from the first value: a series far from zero keeps its spread.
TEST(StatsTest, SpreadOfASeriesFarFromZero) {
  RunSeries s = Zeros(100000, 0.01);
  for (std::size_t i = 0; i < s.T.size(); ++i) {
    s.HeaveFt[i] = 1e8 + (i % 2 == 0 ? 0.5 : -0.5);  // mean 1e8, deviation exactly 0.5
  }
  const RunStats r = ComputeRunStats(s);
  EXPECT_EQ(r.HeaveFt.Mean, 1e8);
  EXPECT_EQ(r.HeaveFt.Std, 0.5);
}

// Every figure of a result: a number or empty, never NaN or infinity.
void ExpectAllFinite(const RunStats& r, const std::string& name) {
  std::vector<double> values{r.T0, r.T1};
  for (const SeriesStats* x : {&r.SpeedKt, &r.HeaveFt, &r.PitchDeg, &r.AccelG}) {
    values.insert(values.end(), {x->Mean, x->Std, x->Min, x->TMin, x->Max, x->TMax});
  }
  std::vector<std::optional<double>> figures{
      r.Impacts.PerMinute,        r.Impacts.MaxG,           r.Impacts.A1_3G,
      r.Impacts.A1_10G,           r.Impacts.A1_100G,        r.Exposure.RmsWk,
      r.Exposure.CrestFactor,     r.Exposure.Vdv,           r.Exposure.Msdv,
      r.Exposure.MinutesToAction, r.Exposure.MinutesToLimit};
  for (const CycleStats* c : {&r.HeaveCycles, &r.PitchCycles}) {
    figures.insert(figures.end(),
                   {c->MeanDoubleAmplitude, c->SignificantDoubleAmplitude, c->MeanPeriod});
  }
  for (const std::optional<double>& f : figures) {
    if (f) {
      values.push_back(*f);
    }
  }
  for (const double v : values) {
    EXPECT_TRUE(std::isfinite(v)) << name << ": " << v;
  }
}

// 2,000 steps of 0.01 s: heave and pitch in slow cycles, the acceleration in impacts.
RunSeries Lively(std::size_t n = 2000) {
  RunSeries s = Zeros(n, 0.01);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = s.T[i];
    s.SpeedKt[i] = 30 + std::sin(0.5 * t);
    s.HeaveFt[i] = 0.5 * std::sin(2 * std::numbers::pi * 0.8 * t);
    s.PitchDeg[i] = 2 * std::sin(2 * std::numbers::pi * 0.6 * t);
    const double c = std::sin(2 * std::numbers::pi * 2 * t);
    s.AccelG[i] = c > 0.9 ? 20 * (c - 0.9) : -0.3;
  }
  return s;
}

// Hostile step times, small runs that once cost gigabytes or ended the program: each gives
// finite-or-empty figures, the figures that need what the times lack empty and the others
// computed, one note that names the step, and no grid allocated for a gap (the grid is refused
// by its size before anything is allocated).
TEST(StatsTest, HostileTimesEmptyOnlyTheFiguresThatNeedThem) {
  struct Case {
    std::string name;
    std::function<void(std::vector<double>& t)> spoil;
    bool timesRise;  // false: periods, the rate and the exposure are empty; else the exposure
    std::string note;
  };
  const std::string rising =
      ": cycle periods, the impact rate and exposure figures need rising times";
  const std::string even = ": exposure figures need evenly spaced steps";
  const std::vector<Case> cases = {
      {"GapAtTheEnd", [](std::vector<double>& t) { t.back() = 200000.0; }, true,
       "a gap of 199,980 s after step 1,998" + even},
      {"GapInTheMiddle",
       [](std::vector<double>& t) {
         for (std::size_t i = 1000; i < t.size(); ++i) {
           t[i] += 50000.0;
         }
       },
       true, "a gap of 50,000 s after step 999" + even},
      {"AbsurdLastTime", [](std::vector<double>& t) { t.back() = 1e9; }, true,
       "a gap of 999,999,980 s after step 1,998" + even},
      {"TimesStandStill", [](std::vector<double>& t) { t[1000] = t[999]; }, false,
       "the time stands still at step 1,000 (9.990 s)" + rising},
      {"TimesRunBackwards",
       [](std::vector<double>& t) {
         for (std::size_t i = 1000; i < t.size(); ++i) {
           t[i] -= 5.0;
         }
       },
       false, "the time runs backwards at step 1,000 (from 9.990 s to 5.000 s)" + rising},
      {"AbsurdTimeInTheMiddle", [](std::vector<double>& t) { t[1000] = 1e9; }, false,
       "the time runs backwards at step 1,001 (from 1,000,000,000 s to 10.010 s)" + rising},
      // A time far beyond any run's: its shortest text, not three hundred digits of rounding.
      {"AstronomicalTimeInTheMiddle", [](std::vector<double>& t) { t[1000] = 1e300; }, false,
       "the time runs backwards at step 1,001 (from 1e+300 s to 10.010 s)" + rising},
  };
  const RunStats sound = ComputeRunStats(Lively());
  ASSERT_TRUE(sound.Notes.empty());
  ASSERT_TRUE(sound.Exposure.Vdv && sound.HeaveCycles.MeanPeriod && sound.Impacts.PerMinute);
  for (const Case& c : cases) {
    RunSeries s = Lively();
    c.spoil(s.T);
    if (c.timesRise) {
      const UniformGrid grid = UniformGridOf(s.T);
      EXPECT_TRUE(grid.Refused) << c.name;
      EXPECT_EQ(grid.Samples, 0u) << c.name;
    }
    const RunStats r = ComputeRunStats(s);
    ExpectAllFinite(r, c.name);
    ASSERT_EQ(r.Notes.size(), 1u) << c.name;
    EXPECT_EQ(r.Notes[0], c.note) << c.name;
    // The exposure is empty either way.
    const ExposureStats& e = r.Exposure;
    EXPECT_FALSE(e.RmsWk || e.CrestFactor || e.Vdv || e.Msdv || e.MinutesToAction ||
                 e.MinutesToLimit)
        << c.name;
    // Periods and the rate need rising times.
    EXPECT_EQ(r.HeaveCycles.MeanPeriod.has_value(), c.timesRise) << c.name;
    EXPECT_EQ(r.PitchCycles.MeanPeriod.has_value(), c.timesRise) << c.name;
    EXPECT_EQ(r.Impacts.PerMinute.has_value(), c.timesRise) << c.name;
    // What needs no time differences is as it was.
    EXPECT_EQ(r.HeaveCycles.N, sound.HeaveCycles.N) << c.name;
    EXPECT_EQ(r.HeaveCycles.MeanDoubleAmplitude, sound.HeaveCycles.MeanDoubleAmplitude) << c.name;
    EXPECT_EQ(r.PitchCycles.SignificantDoubleAmplitude,
              sound.PitchCycles.SignificantDoubleAmplitude)
        << c.name;
    EXPECT_EQ(r.Impacts.N, sound.Impacts.N) << c.name;
    EXPECT_EQ(r.Impacts.A1_3G, sound.Impacts.A1_3G) << c.name;
    EXPECT_EQ(r.SpeedKt.Mean, sound.SpeedKt.Mean) << c.name;
    EXPECT_EQ(r.AccelG.Std, sound.AccelG.Std) << c.name;
  }
}

// The step in a note is the step's index in the history, not in the range.
TEST(StatsTest, NotesNameTheStepOfTheHistory) {
  RunSeries s = Lively();
  s.FirstStep = 1234000;
  s.T[10] = s.T[9];
  const RunStats r = ComputeRunStats(s);
  ASSERT_EQ(r.Notes.size(), 1u);
  EXPECT_EQ(r.Notes[0].rfind("the time stands still at step 1,234,010 (0.090 s)", 0), 0u)
      << r.Notes[0];
}

// A gap that still fits (the grid at most 2 x the steps + 1,000 samples) is resampled across:
// the exposure is computed and nothing is noted.
TEST(StatsTest, AGapThatFitsIsResampled) {
  RunSeries s = Lively();
  for (std::size_t i = 1000; i < s.T.size(); ++i) {
    s.T[i] += 20.0;  // 2,000 more samples: 4,000 in all, within 5,000
  }
  const RunStats r = ComputeRunStats(s);
  EXPECT_TRUE(r.Notes.empty());
  EXPECT_TRUE(r.Exposure.Vdv);
  ExpectAllFinite(r, "gap that fits");
}

// A nearly still boat: the weighted acceleration is so small that the time to the action value
// overflows; the figure is left empty rather than infinite.
TEST(StatsTest, AnOverflowingFigureIsEmpty) {
  RunSeries s = Zeros(3000, 0.01);
  for (std::size_t i = 0; i < s.T.size(); ++i) {
    s.AccelG[i] = 1e-80 * std::sin(2 * std::numbers::pi * 4 * s.T[i]);
  }
  const RunStats r = ComputeRunStats(s);
  ASSERT_TRUE(r.Exposure.Vdv);
  EXPECT_GT(*r.Exposure.Vdv, 0.0);
  EXPECT_FALSE(r.Exposure.MinutesToAction);
  ExpectAllFinite(r, "nearly still");
}

TEST(StatsTest, NotesAreReportedWithTheFile) {
  RunSeries s = Lively();
  s.T.back() = 200000.0;
  const RunStats r = ComputeRunStats(s);
  std::vector<std::string> log;
  Messages messages;
  messages.AttachLog(&log);
  ReportStatsNotes(r, "/runs/R.PTS", messages);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0],
            "/runs/R.PTS: a gap of 199,980 s after step 1,998: exposure figures need evenly "
            "spaced steps");
}

// A figure that rounds to zero is shown as zero, without a sign.
TEST(StatsTest, SecondsInNotes) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {12.01, "12.010 s"},     {-0.0004, "0.000 s"},     {199980.0, "199,980 s"},
      {-50000.4, "-50,000 s"}, {1e9, "1,000,000,000 s"}, {9.99e14, "999,000,000,000,000 s"},
      {1e15, "1e+15 s"},       {1e300, "1e+300 s"},      {-1e300, "-1e+300 s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NoteSeconds(c.v), c.text) << c.v;
  }
}

TEST(StatsTest, FixedFigures) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {-0.0004, 3, "0.000"},     {-0.0, 2, "0.00"},    {-0.0006, 3, "-0.001"},
      {-12.5, 1, "-12.5"},       {0.0004, 3, "0.000"}, {-0.4, 0, "0"},
      {1234.5678, 2, "1234.57"}, {INFINITY, 3, "-"},   {NAN, 3, "-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FixedFigure(c.v, c.decimals), c.text) << c.v;
  }
  // The table: the mean of an acceleration of -0.0001 g.
  RunSeries s = Zeros(10, 0.01);
  s.AccelG.assign(10, -1e-4);
  for (const FigureLine& row : Table(ComputeRunStats(s))) {
    EXPECT_NE(row.Values.at(0).rfind("-0.0", 0), 0u) << row.Group << " " << row.Label;
  }
}

// Peaks 3, 1, 4, 1, 5 (g): the highest first, equal peaks in time order; the fraction of the
// peaks at or above each; their RMS sqrt(52/5); Rayleigh exp(-x^2/rms^2).
TEST(StatsTest, HighestImpactsAndTheExceedanceOfThePeaks) {
  ImpactStats s;
  const std::vector<double> peaks{3, 1, 4, 1, 5};
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    s.Peaks.push_back(Impact{std::int64_t(10 * i), double(i), peaks[i]});
  }
  const auto top = HighestImpacts(s, 3);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].Step, 40);
  EXPECT_EQ(top[1].Step, 20);
  EXPECT_EQ(top[2].Step, 0);
  const auto all = HighestImpacts(s, 100);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[3].Step, 10);  // the first of the equal peaks of 1 g
  EXPECT_EQ(all[4].Step, 30);

  const auto e = PeakExceedance(s);
  ASSERT_EQ(e.size(), 5u);
  const double expected[][2] = {{5, 0.2}, {4, 0.4}, {3, 0.6}, {1, 0.8}, {1, 1.0}};
  for (std::size_t k = 0; k < e.size(); ++k) {
    EXPECT_EQ(e[k].PeakG, expected[k][0]) << k;
    EXPECT_DOUBLE_EQ(e[k].Probability, expected[k][1]) << k;
  }
  const double rms = std::sqrt(52.0 / 5.0);
  EXPECT_DOUBLE_EQ(*PeakRms(s), rms);
  EXPECT_DOUBLE_EQ(RayleighExceedance(3.0, rms), std::exp(-9.0 / (52.0 / 5.0)));
  EXPECT_EQ(RayleighExceedance(0.0, rms), 1.0);
  EXPECT_FALSE(PeakRms(ImpactStats{}));
  EXPECT_TRUE(PeakExceedance(ImpactStats{}).empty());
}

}  // namespace
}  // namespace vrd
