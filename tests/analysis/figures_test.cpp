// The table of the figures: every figure reachable by its path and read back as it was set; the
// difference and the per cent difference of a figure to the base's on a table of cases (a base
// of 0, empty figures, a negative base, a quotient too large for a double), the nature of each
// figure, and the tables of figures with their differences as text.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <cmath>
#include <set>

#include "analysis/figures.h"

namespace vrd {
namespace {

using Opt = std::optional<double>;
constexpr Opt kNone = std::nullopt;

TEST(Compare, DifferencesToTheBase) {
  const struct {
    const char* what;
    Opt x, base;
    Opt difference, percent;
  } cases[] = {
      {"larger", 3.0, 2.0, 1.0, 50.0},
      {"smaller", 1.5, 2.0, -0.5, -25.0},
      {"equal", 2.0, 2.0, 0.0, 0.0},
      {"a negative base: per cent of its size", -1.0, -2.0, 1.0, 50.0},
      {"across zero", 1.0, -4.0, 5.0, 125.0},
      {"a base of 0: no per cent", 0.25, 0.0, 0.25, kNone},
      {"both 0", 0.0, 0.0, 0.0, kNone},
      {"an empty figure", kNone, 2.0, kNone, kNone},
      {"an empty base", 2.0, kNone, kNone, kNone},
      {"both empty", kNone, kNone, kNone, kNone},
      {"a tiny base: the per cent overflows", 1e300, 1e-300, 1e300, kNone},
      {"a difference beyond a double", std::numeric_limits<double>::max(),
       -std::numeric_limits<double>::max(), kNone, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Difference(c.x, c.base), c.difference);
    const Opt p = DifferencePercent(c.x, c.base);
    ASSERT_EQ(p.has_value(), c.percent.has_value());
    if (p) {
      EXPECT_DOUBLE_EQ(*p, *c.percent);
    }
  }
}

// Each path names one figure, and what is set is read back exactly, an empty figure too.
TEST(Figures, EveryFigureByItsPathAndReadBackAsSet) {
  std::set<std::string> paths;
  std::set<std::string> columns;
  // A value no other figure holds (counts take whole numbers).
  const auto valueOf = [](std::size_t k, const FigureInfo& figure) {
    return static_cast<double>(k + 1) + (figure.Count ? 0.0 : 0.123456789012345);
  };
  std::size_t k = 0;
  RunFigures f;
  f.Stats.Steps = 3;  // a series has figures only with steps
  for (const FigureInfo& figure : Figures()) {
    SCOPED_TRACE(figure.Path());
    EXPECT_TRUE(paths.insert(figure.Path()).second);
    EXPECT_TRUE(columns.insert(figure.Column()).second);
    EXPECT_EQ(FigureAt(figure.Path()), &figure);
    EXPECT_FALSE(figure.Unit.empty());
    figure.Set(f, valueOf(k, figure));
    EXPECT_EQ(figure.Get(f), valueOf(k, figure));
    ++k;
  }
  // Setting each did not disturb another.
  k = 0;
  for (const FigureInfo& figure : Figures()) {
    EXPECT_EQ(figure.Get(f), valueOf(k++, figure)) << figure.Path();
  }
  for (const FigureInfo& figure : Figures()) {
    if (figure.Optional) {
      figure.Set(f, std::nullopt);
      EXPECT_EQ(figure.Get(f), std::nullopt) << figure.Path();
    }
  }
  // Paths that are no figure: a group, an unknown name, a key of another group.
  for (const char* path : {"speed_kt", "impacts", "impacts.a1_10", "spectral.heave", "impacts.mean",
                           "", "exposure.vdv.x"}) {
    EXPECT_EQ(FigureAt(path), nullptr) << path;
  }
  EXPECT_EQ(FigureAt("spectral.accel.significant_double_amplitude")->Column(),
            "spectral_accel_significant_double_amplitude");
}

TEST(Figures, NatureAndOutputsOfTheFigures) {
  const struct {
    const char* path;
    FigureNature nature;
  } cases[] = {
      {"heave_ft.mean", FigureNature::Signed},
      {"heave_ft.min", FigureNature::Signed},
      {"pitch_deg.max", FigureNature::Signed},
      {"accel_g.mean", FigureNature::Signed},
      {"accel_g.std", FigureNature::Positive},
      {"speed_kt.mean", FigureNature::Positive},
      {"speed_kt.min", FigureNature::Positive},
      {"heave_ft.t_min", FigureNature::Instant},
      {"speed_kt.t_max", FigureNature::Instant},
      {"heave_cycles.n", FigureNature::Positive},
      {"impacts.a1_10_g", FigureNature::Positive},
      {"exposure.minutes_to_action", FigureNature::Positive},
      {"pitch_cycles.mean_period_s", FigureNature::Positive},
      {"spectral.wave.tp_s", FigureNature::Positive},
  };
  for (const auto& c : cases) {
    ASSERT_NE(FigureAt(c.path), nullptr) << c.path;
    EXPECT_EQ(FigureAt(c.path)->Nature, c.nature) << c.path;
  }
  // The comparison leaves out the spectral figures; stats and the series rows have every figure
  // (a row's figures are what `vrdtool stats` prints).
  for (const FigureInfo& f : Figures()) {
    const bool spectral = f.Group.starts_with("spectral");
    EXPECT_TRUE(f.In(kStatsOutput)) << f.Path();
    EXPECT_TRUE(f.In(kSeriesOutput)) << f.Path();
    EXPECT_EQ(f.In(kCompareOutput), !spectral) << f.Path();
  }
}

// A figure that overflowed goes; -0 becomes 0 where a figure may be empty; the series' own
// figures are left as computed.
TEST(Figures, KeptFinite) {
  RunStats r;
  r.Steps = 2;
  r.HeaveFt.Mean = -0.0;
  r.Impacts.PerMinute = std::numeric_limits<double>::infinity();
  r.Exposure.Vdv = -0.0;
  r.HeaveCycles.MeanPeriod = std::nan("");
  KeepFiguresFinite(r);
  EXPECT_TRUE(std::signbit(r.HeaveFt.Mean));
  EXPECT_FALSE(r.Impacts.PerMinute);
  EXPECT_FALSE(r.HeaveCycles.MeanPeriod);
  ASSERT_TRUE(r.Exposure.Vdv);
  EXPECT_FALSE(std::signbit(*r.Exposure.Vdv));
}

// The figures of two runs, and the differences as the table shows them beside the run's figure.
TEST(Figures, TablesOfRunsWithTheirDifferences) {
  RunFigures base;
  base.Stats.Steps = 10;
  base.Stats.HeaveFt.Mean = 0.5;
  base.Stats.SpeedKt.Mean = 20;
  base.Stats.Impacts.N = 0;
  base.Stats.Impacts.A1_10G = 2.0;
  RunFigures run = base;
  run.Stats.HeaveFt.Mean = 0.375;
  run.Stats.SpeedKt.Mean = 25;
  run.Stats.Impacts.N = 4;
  run.Stats.Impacts.A1_10G = 1.99999;
  run.Stats.Impacts.MaxG = 3.0;  // the base has none

  const RunFigures* runs[] = {&base, &run};
  const std::vector<FigureLine> lines =
      FigureLines(runs, 0, FigureTableOptions{.Output = kCompareOutput});
  const auto line = [&](const char* group, const char* label) {
    for (const FigureLine& l : lines) {
      if (l.Group == group && l.Label == label) {
        EXPECT_EQ(l.Values.size(), 2u);
        EXPECT_EQ(l.Differences.at(0), "");  // the base
        return l;
      }
    }
    ADD_FAILURE() << group << " " << label << " is not a line";
    return FigureLine{};
  };
  EXPECT_EQ(line("Heave", "Mean").Differences.at(1), "-0.125 ft");  // signed: in its unit
  EXPECT_EQ(line("Speed", "Mean").Differences.at(1), "+25.0 %");    // positive: in per cent
  EXPECT_EQ(line("Impacts", "Impacts").Values.at(1), "4");
  EXPECT_EQ(line("Impacts", "Impacts").Differences.at(1), "-");    // per cent of no impacts
  EXPECT_EQ(line("Impacts", "A1/10").Differences.at(1), "0.0 %");  // rounds to zero: no sign
  EXPECT_EQ(line("Impacts", "Highest").Values.at(0), "-");
  EXPECT_EQ(line("Impacts", "Highest").Differences.at(1), "-");           // against an empty figure
  EXPECT_EQ(line("Heave", "Maximum at").Differences.at(1), "");           // not compared
  EXPECT_EQ(line("Heave", "Standard deviation").Differences.at(1), "-");  // 0 against 0
  EXPECT_EQ(line("Vertical acceleration", "Minimum").Differences.at(1), "0.000 g");
  for (const FigureLine& l : lines) {
    EXPECT_FALSE(l.Group.starts_with("Spectral")) << "compare leaves out the spectral figures";
  }

  // A run alone: the range first, no differences; without steps only the counts are figures.
  const std::vector<FigureLine> alone =
      FigureLines(RunFigures{}, FigureTableOptions{.Output = kStatsOutput, .Range = true});
  ASSERT_GE(alone.size(), 4u);
  EXPECT_EQ(alone[0].Group, "Run");
  EXPECT_EQ(alone[3].Label, "Steps");
  EXPECT_EQ(alone[3].Values.at(0), "0");
  for (const FigureLine& l : alone) {
    EXPECT_EQ(l.Differences.at(0), "");
    const bool count = l.Label == "Cycles" || l.Label == "Impacts" || l.Label == "Steps";
    EXPECT_EQ(l.Values.at(0) != "-", count) << l.Group << " " << l.Label;
    EXPECT_FALSE(l.Unit.empty()) << l.Group << " " << l.Label;
  }
}

}  // namespace
}  // namespace vrd
