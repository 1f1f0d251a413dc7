// Runs side by side: the difference and the per cent difference of a figure to the base's on a
// table of cases (a base of 0, empty figures, a negative base, a quotient too large for a
// double), the nature of each figure, and the differences as the table shows them.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/compare.h"
#include "analysis/stats.h"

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

TEST(Compare, NatureOfTheFigures) {
  const struct {
    const char* group;
    const char* key;
    FigureNature nature;
  } cases[] = {
      {"heave_ft", "mean", FigureNature::Signed},
      {"heave_ft", "min", FigureNature::Signed},
      {"pitch_deg", "max", FigureNature::Signed},
      {"accel_g", "mean", FigureNature::Signed},
      {"accel_g", "std", FigureNature::Positive},
      {"speed_kt", "mean", FigureNature::Positive},
      {"speed_kt", "min", FigureNature::Positive},
      {"heave_ft", "t_min", FigureNature::Instant},
      {"speed_kt", "t_max", FigureNature::Instant},
      {"heave_cycles", "n", FigureNature::Positive},
      {"impacts", "a1_10_g", FigureNature::Positive},
      {"exposure", "minutes_to_action", FigureNature::Positive},
      {"pitch_cycles", "mean_period_s", FigureNature::Positive},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NatureOf(c.group, c.key), c.nature) << c.group << "." << c.key;
  }
}

// The figures of two runs, and the differences as the table shows them beside the run's figure.
TEST(Compare, FiguresAndTheirDifferencesAsText) {
  RunStats base;
  base.Steps = 10;
  base.HeaveFt.Mean = 0.5;
  base.SpeedKt.Mean = 20;
  base.Impacts.N = 0;
  base.Impacts.A1_10G = 2.0;
  RunStats run = base;
  run.HeaveFt.Mean = 0.375;
  run.SpeedKt.Mean = 25;
  run.Impacts.N = 4;
  run.Impacts.A1_10G = 1.99999;
  run.Impacts.MaxG = 3.0;  // the base has none

  const std::vector<StatsFigure> a = StatsFigures(run);
  const std::vector<StatsFigure> b = StatsFigures(base);
  ASSERT_EQ(a.size(), b.size());
  const std::vector<FigureDifference> d = FigureDifferences(a, b);
  const auto text = [&](const char* group, const char* key) {
    for (std::size_t k = 0; k < a.size(); ++k) {
      if (a[k].Group == group && a[k].Key == key) {
        return DifferenceText(a[k], d[k]);
      }
    }
    ADD_FAILURE() << group << "." << key << " is not a figure";
    return std::string();
  };
  EXPECT_EQ(text("heave_ft", "mean"), "-0.125 ft");  // signed: in its unit
  EXPECT_EQ(text("speed_kt", "mean"), "+25.0 %");    // positive: in per cent
  EXPECT_EQ(text("impacts", "n"), "-");              // per cent of no impacts
  EXPECT_EQ(text("impacts", "a1_10_g"), "0.0 %");    // rounds to zero: no sign
  EXPECT_EQ(text("impacts", "max_g"), "-");          // against an empty figure
  EXPECT_EQ(text("heave_ft", "t_max"), "");          // not compared
  EXPECT_EQ(text("heave_ft", "std"), "-");           // 0 against 0
  EXPECT_EQ(text("accel_g", "min"), "0.000 g");

  // Without steps the series have no figures; counts stay figures.
  for (const StatsFigure& f : StatsFigures(RunStats{})) {
    EXPECT_EQ(f.Value.has_value(), f.Key == "n") << f.Group << "." << f.Key;
  }
}

}  // namespace
}  // namespace vrd
