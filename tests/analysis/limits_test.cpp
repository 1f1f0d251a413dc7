// The operating limits of a series: the criteria read or refused on one line naming them, a
// table of worked cases of one criterion's limit in one condition (each status, the first
// crossing, ties, equal speeds, null figures, >= criteria, a condition of one run), the
// conditions and their order, the permitted speed of several criteria, and the JSON and CSV.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis/json.h"
#include "analysis/limits.h"

namespace vrd {
namespace {

// The condition a test run is made in.
struct Sea {
  std::string State = "Random Sea";
  std::optional<SeaHeading> Heading = SeaHeading::Head;
  std::optional<double> HeightFt = 2.0;
};

// A figure of a test run: its dotted path and value (empty: null).
struct Figure {
  const char* Path;
  std::optional<double> Value;
};

// A row of an opened run at `speed` kt with the figures given (the others null or zero).
SeriesRow Row(const std::string& name, double speed, const std::vector<Figure>& figures,
              const Sea& sea = {}) {
  SeriesRow r;
  r.Name = name;
  r.Ok = true;
  r.SeaStateName = sea.State;
  r.Heading = sea.Heading;
  r.WaveHeightFt = sea.HeightFt;
  RunFigures f;
  f.Stats.Steps = 100;
  FigureAt("speed_kt.mean")->Set(f, speed);
  for (const Figure& figure : figures) {
    const FigureInfo* info = FigureAt(figure.Path);
    EXPECT_NE(info, nullptr) << figure.Path;
    info->Set(f, figure.Value);
  }
  r.Stats = f.Stats;
  r.Spectral = f.Spectral;
  return r;
}

SeriesRow Failed(const std::string& name) {
  SeriesRow r;
  r.Name = name;
  r.Error = "Read beyond end of file: /runs/" + name + ".VRD";
  return r;
}

TEST(LimitCriterion, ReadAsWritten) {
  const struct {
    const char* text;
    const char* key;
    LimitOp op;
    double limit;
  } cases[] = {
      {"impacts.a1_10_g<=1.5", "impacts.a1_10_g", LimitOp::AtMost, 1.5},
      {" exposure.vdv >= 9.1 ", "exposure.vdv", LimitOp::AtLeast, 9.1},
      {"spectral.accel.significant_double_amplitude<=2e-1",
       "spectral.accel.significant_double_amplitude", LimitOp::AtMost, 0.2},
      {"impacts.n<=100", "impacts.n", LimitOp::AtMost, 100},
      {"heave_ft.min>=-1.25", "heave_ft.min", LimitOp::AtLeast, -1.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const LimitCriterion r = ParseCriterion(c.text);
    EXPECT_EQ(r.Text, c.text);  // as given, blanks and all
    ASSERT_NE(r.Figure, nullptr);
    EXPECT_EQ(r.Figure->Path(), c.key);
    EXPECT_EQ(r.Op, c.op);
    EXPECT_EQ(r.Limit, c.limit);
  }
  EXPECT_EQ(CriterionDescription(ParseCriterion("impacts.a1_10_g<=1.5")),
            "impacts.a1_10_g <= 1.5 g (Impacts, A1/10)");
}

// Each refusal is one line that quotes the criterion and says what is wrong with it.
TEST(LimitCriterion, RefusedOnOneLineNamingIt) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"speed_kt<=30", "\"speed_kt\" is a group of figures, not a figure"},
      {"spectral.heave<=1", "such as \"spectral.heave.significant_double_amplitude\""},
      {"impacts.a1_20_g<=1", "\"impacts.a1_20_g\" is not a figure"},
      {"Impacts.A1_10_G<=1", "is not a figure"},
      {"impacts.a1_10_g<1.5", "the operator \"<\" is neither <= nor >="},
      {"impacts.a1_10_g>1.5", "the operator \">\""},
      {"impacts.a1_10_g=1.5", "the operator \"=\""},
      {"impacts.a1_10_g==1.5", "the operator \"==\""},
      {"impacts.a1_10_g=<1.5", "the operator \"=<\""},
      {"impacts.a1_10_g 1.5", "no operator"},
      {"", "no operator"},
      {"<=1.5", "no figure before the operator"},
      {"impacts.a1_10_g<=", "no limit after the operator"},
      {"impacts.a1_10_g<=abc", "the limit \"abc\" is not a finite number"},
      {"impacts.a1_10_g<=1,5", "the limit \"1,5\" is not a finite number"},
      {"impacts.a1_10_g<=inf", "is not a finite number"},
      {"impacts.a1_10_g<=nan", "is not a finite number"},
      {"impacts.a1_10_g<=1e999", "is not a finite number"},
      {"impacts.a1_10_g<=1.5\nexposure.vdv<=9", "is not a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseCriterion(c.text);
      ADD_FAILURE() << "read";
    } catch (const CriterionError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("criterion \"", 0), 0u) << what;
      EXPECT_NE(what.find(c.why), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
  // Several: the first that cannot be read is named.
  try {
    ParseCriteria({"impacts.a1_10_g<=1.5", "exposure.vdv<9", "speed_kt<=1"});
    ADD_FAILURE() << "read";
  } catch (const CriterionError& e) {
    EXPECT_NE(std::string(e.what()).find("exposure.vdv<9"), std::string::npos) << e.what();
  }
}

// A run of a worked case: its name, speed and figure (empty: null).
struct CaseRun {
  const char* Name;
  double SpeedKt;
  std::optional<double> Value;
};

// One criterion over the runs of one condition, given in any order.
TEST(OperatingLimits, WorkedCasesOfOneCriterion) {
  constexpr auto kNone = std::nullopt;
  const struct {
    const char* what;
    const char* criterion;
    std::vector<CaseRun> runs;
    LimitStatus status;
    std::optional<double> speed;
  } cases[] = {
      {"the limit between the last run that passes and the first that fails",
       "impacts.a1_10_g<=1.5",
       {{"A", 15, 1.0}, {"B", 20, 1.2}, {"C", 25, 1.8}},
       LimitStatus::Interpolated,
       20 + (1.5 - 1.2) * (25 - 20) / (1.8 - 1.2)},
      {"the runs in any order",
       "impacts.a1_10_g<=1.5",
       {{"C", 25, 1.8}, {"A", 15, 1.0}, {"B", 20, 1.2}},
       LimitStatus::Interpolated,
       22.5},
      {"no run fails: at the fastest",
       "impacts.a1_10_g<=1.5",
       {{"A", 15, 1.0}, {"B", 20, 1.2}, {"C", 25, 1.4}},
       LimitStatus::AboveSeries,
       25},
      {"the slowest fails: at the slowest",
       "impacts.a1_10_g<=1.5",
       {{"A", 15, 1.6}, {"B", 20, 1.2}, {"C", 25, 1.9}},
       LimitStatus::BelowSeries,
       15},
      {"the first crossing decides: a pass at a higher speed does not reopen it",
       "impacts.a1_10_g<=1.5",
       {{"A", 15, 1.0}, {"B", 20, 1.6}, {"C", 25, 1.2}},
       LimitStatus::Interpolated,
       15 + (1.5 - 1.0) * 5 / (1.6 - 1.0)},
      {"a figure on the limit meets it",
       "impacts.a1_10_g<=1.5",
       {{"A", 15, 1.0}, {"B", 20, 1.5}, {"C", 25, 2.0}},
       LimitStatus::Interpolated,
       20},
      {"equal speeds: ties by name, and V2 where V2 = V1",
       "impacts.a1_10_g<=1.5",
       {{"B", 20, 1.7}, {"A", 20, 1.2}, {"C", 25, 1.8}},
       LimitStatus::Interpolated,
       20},
      {"equal speeds, the failing run first by name: below the series",
       "impacts.a1_10_g<=1.5",
       {{"A", 20, 1.7}, {"B", 20, 1.2}},
       LimitStatus::BelowSeries,
       20},
      {"a null figure takes no part",
       "impacts.a1_10_g<=1.5",
       {{"A", 15, 1.0}, {"B", 20, kNone}, {"C", 25, 1.8}},
       LimitStatus::Interpolated,
       15 + 0.5 * 10 / 0.8},
      {"the slowest with a figure is the series' slowest",
       "impacts.a1_10_g<=1.5",
       {{"A", 15, kNone}, {"B", 20, 1.6}, {"C", 25, 1.8}},
       LimitStatus::BelowSeries,
       20},
      {"the fastest with a figure is the series' fastest",
       "impacts.a1_10_g<=1.5",
       {{"A", 15, 1.0}, {"B", 20, 1.1}, {"C", 25, kNone}},
       LimitStatus::AboveSeries,
       20},
      {"no figures",
       "impacts.a1_10_g<=1.5",
       {{"A", 15, kNone}, {"B", 20, kNone}},
       LimitStatus::NoFigures,
       kNone},
      {">=: a figure that falls with speed",
       "exposure.minutes_to_action>=60",
       {{"A", 15, 200}, {"B", 20, 100}, {"C", 25, 40}},
       LimitStatus::Interpolated,
       20 + (60.0 - 100) * 5 / (40.0 - 100)},
      {">=: the slowest below the limit",
       "exposure.minutes_to_action>=60",
       {{"A", 15, 30}, {"B", 20, 100}},
       LimitStatus::BelowSeries,
       15},
      {">=: every run above the limit",
       "exposure.minutes_to_action>=60",
       {{"A", 15, 300}, {"B", 20, 100}},
       LimitStatus::AboveSeries,
       20},
      {"one condition of one run that passes",
       "exposure.vdv<=9.1",
       {{"A", 18, 4.0}},
       LimitStatus::AboveSeries,
       18},
      {"one condition of one run that fails",
       "exposure.vdv<=9.1",
       {{"A", 18, 12.0}},
       LimitStatus::BelowSeries,
       18},
      {"figures near the largest doubles",
       "impacts.a1_10_g<=0",
       {{"A", 10, -1.5e308}, {"B", 30, 1.5e308}},
       LimitStatus::Interpolated,
       20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LimitCriterion criterion = ParseCriterion(c.criterion);
    std::vector<SeriesRow> rows;
    for (const CaseRun& r : c.runs) {
      rows.push_back(Row(r.Name, r.SpeedKt, {{criterion.Figure->Path().c_str(), r.Value}}));
    }
    const OperatingLimits limits = ComputeLimits(rows, std::vector{criterion});
    ASSERT_EQ(limits.Conditions.size(), 1u);
    const LimitCondition& cond = limits.Conditions[0];
    ASSERT_EQ(cond.Limits.size(), 1u);
    EXPECT_EQ(cond.Limits[0].Status, c.status) << LimitStatusText(cond.Limits[0].Status);
    ASSERT_EQ(cond.Limits[0].SpeedKt.has_value(), c.speed.has_value());
    if (c.speed) {
      EXPECT_NEAR(*cond.Limits[0].SpeedKt, *c.speed, 1e-12);
    }
    // One criterion: the permitted speed is its limit, or none.
    EXPECT_EQ(cond.PermittedKt, cond.Limits[0].SpeedKt);
    EXPECT_EQ(cond.PermittedStatus, c.status);
    EXPECT_EQ(cond.LimitedBy, c.speed ? std::optional<std::size_t>(0) : std::nullopt);
    // The runs in rising speed, ties by name, each with its figure and whether it passes.
    for (std::size_t i = 1; i < cond.Runs.size(); ++i) {
      const LimitRun& a = cond.Runs[i - 1];
      const LimitRun& b = cond.Runs[i];
      EXPECT_TRUE(*a.SpeedKt < *b.SpeedKt || (*a.SpeedKt == *b.SpeedKt && a.Name < b.Name));
    }
    for (const LimitRun& r : cond.Runs) {
      ASSERT_EQ(r.Passes.size(), 1u);
      EXPECT_EQ(r.Passes[0].has_value(), r.Figures[0].has_value()) << r.Name;
      if (r.Figures[0]) {
        EXPECT_EQ(*r.Passes[0], Meets(criterion, *r.Figures[0])) << r.Name;
      }
    }
  }
}

// Conditions in the order of sea state name, head before following, height rising; flat water
// one condition without heading or height; runs that could not be opened left out and listed.
TEST(OperatingLimits, ConditionsAndTheirOrder) {
  const Sea flat{"Flat Sea", std::nullopt, std::nullopt};
  const Sea random1{"Random Sea", SeaHeading::Head, 1.0};
  const Sea random3{"Random Sea", SeaHeading::Head, 3.0};
  const Sea following2{"Random Sea", SeaHeading::Following, 2.0};
  const Sea sine{"Sinusoidal Sea", SeaHeading::Head, 2.0};
  const std::vector<SeriesRow> rows{
      Row("S1", 20, {}, sine),    Row("R6", 30, {}, following2), Failed("X1"),
      Row("R3", 20, {}, random3), Row("R1", 25, {}, random1),    Row("F1", 30, {}, flat),
      Row("R2", 20, {}, random1), Row("F2", 10, {}, flat),       Failed("X2"),
  };
  const OperatingLimits limits =
      ComputeLimits(rows, std::vector{ParseCriterion("impacts.a1_10_g<=1")});
  const struct {
    const char* state;
    std::optional<SeaHeading> heading;
    std::optional<double> height;
    std::vector<std::string> runs;
  } expected[] = {
      {"Flat Sea", std::nullopt, std::nullopt, {"F2", "F1"}},
      {"Random Sea", SeaHeading::Head, 1.0, {"R2", "R1"}},
      {"Random Sea", SeaHeading::Head, 3.0, {"R3"}},
      {"Random Sea", SeaHeading::Following, 2.0, {"R6"}},
      {"Sinusoidal Sea", SeaHeading::Head, 2.0, {"S1"}},
  };
  ASSERT_EQ(limits.Conditions.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const LimitCondition& c = limits.Conditions[i];
    EXPECT_EQ(c.SeaState, expected[i].state);
    EXPECT_EQ(c.Heading, expected[i].heading);
    EXPECT_EQ(c.WaveHeightFt, expected[i].height);
    std::vector<std::string> names;
    for (const LimitRun& r : c.Runs) {
      names.push_back(r.Name);
      EXPECT_EQ(rows[r.Row].Name, r.Name);
    }
    EXPECT_EQ(names, expected[i].runs);
    // The runs have no A1/10: no limit.
    EXPECT_EQ(c.PermittedStatus, LimitStatus::NoFigures);
    EXPECT_EQ(c.PermittedKt, std::nullopt);
    EXPECT_EQ(c.LimitedBy, std::nullopt);
  }
  EXPECT_EQ(limits.Skipped, (std::vector<std::size_t>{2, 8}));
}

// Several criteria: the least limit is permitted, with its status and the criterion; on a tie
// the first criterion given; criteria without a limit take no part. A run meets every criterion,
// fails one, or has a figure missing.
TEST(OperatingLimits, ThePermittedSpeedIsTheLeastLimit) {
  const auto limitsOf = [](const std::vector<const char*>& texts,
                           const std::vector<SeriesRow>& rows) {
    std::vector<LimitCriterion> criteria;
    for (const char* t : texts) {
      criteria.push_back(ParseCriterion(t));
    }
    return ComputeLimits(rows, criteria).Conditions.at(0);
  };
  const std::vector<SeriesRow> rows{
      Row("A", 15, {{"impacts.a1_10_g", 1.0}, {"exposure.vdv", 5.0}}),
      Row("B", 20, {{"impacts.a1_10_g", 1.4}, {"exposure.vdv", 8.0}}),
      Row("C", 25, {{"impacts.a1_10_g", 1.8}, {"exposure.vdv", 10.0}}),
  };
  // A1/10 reaches 1.5 at 21.25 kt, the VDV 9.1 at 22.75 kt.
  LimitCondition c = limitsOf({"exposure.vdv<=9.1", "impacts.a1_10_g<=1.5"}, rows);
  ASSERT_TRUE(c.PermittedKt);
  EXPECT_NEAR(*c.PermittedKt, 21.25, 1e-12);
  EXPECT_EQ(c.PermittedStatus, LimitStatus::Interpolated);
  EXPECT_EQ(c.LimitedBy, 1u);
  EXPECT_NEAR(*c.Limits[0].SpeedKt, 22.75, 1e-12);

  // Above the series for one (at 25 kt), below for the other (at 15 kt): the least is below.
  c = limitsOf({"exposure.vdv<=20", "impacts.a1_10_g<=0.5"}, rows);
  EXPECT_EQ(c.PermittedKt, 15.0);
  EXPECT_EQ(c.PermittedStatus, LimitStatus::BelowSeries);
  EXPECT_EQ(c.LimitedBy, 1u);

  // A tie: the first criterion given.
  c = limitsOf({"impacts.a1_10_g<=5", "exposure.vdv<=20"}, rows);
  EXPECT_EQ(c.PermittedKt, 25.0);
  EXPECT_EQ(c.PermittedStatus, LimitStatus::AboveSeries);
  EXPECT_EQ(c.LimitedBy, 0u);

  // A criterion without figures has no limit and does not stand in the way.
  c = limitsOf({"impacts.a1_100_g<=0.1", "exposure.vdv<=9.1"}, rows);
  EXPECT_EQ(c.Limits[0].Status, LimitStatus::NoFigures);
  EXPECT_EQ(c.LimitedBy, 1u);
  EXPECT_NEAR(*c.PermittedKt, 22.75, 1e-12);

  // Each run: meets every criterion, fails one, or lacks a figure.
  c = limitsOf({"impacts.a1_10_g<=1.5", "impacts.a1_100_g<=2"}, rows);
  for (const LimitRun& r : c.Runs) {
    EXPECT_FALSE(MeetsEvery(r)) << r.Name;  // no A1/100
  }
  EXPECT_FALSE(FailsOne(c.Runs[0]));
  EXPECT_TRUE(FailsOne(c.Runs[2]));
  c = limitsOf({"impacts.a1_10_g<=1.5", "exposure.vdv<=9.1"}, rows);
  EXPECT_TRUE(MeetsEvery(c.Runs[0]));
  EXPECT_FALSE(FailsOne(c.Runs[0]));
  EXPECT_TRUE(FailsOne(c.Runs[2]));
}

// The JSON and CSV of `vrdtool limits`, as the Python package takes them too.
TEST(OperatingLimits, JsonAndCsv) {
  const Sea flat{"Flat Sea", std::nullopt, std::nullopt};
  const std::vector<SeriesRow> rows{
      Row("A", 15, {{"impacts.a1_10_g", 1.0}, {"impacts.n", 120}}),
      Row("B", 25, {{"impacts.a1_10_g", 2.0}, {"impacts.n", 150}}),
      Failed("X"),
      Row("F", 30, {{"impacts.n", 0}}, flat),
  };
  const std::vector<LimitCriterion> criteria{ParseCriterion("impacts.a1_10_g <= 1.5"),
                                             ParseCriterion("impacts.n>=100")};
  const OperatingLimits limits = ComputeLimits(rows, criteria);
  const Json j = LimitsJson("/runs", limits, rows);
  const auto keys = [](const Json& o) {
    std::vector<std::string> k;
    for (const auto& [key, value] : o.items()) {
      k.push_back(key);
    }
    return k;
  };
  EXPECT_EQ(keys(j), (std::vector<std::string>{"folder", "criteria", "conditions", "skipped"}));
  EXPECT_EQ(j["folder"], "/runs");
  EXPECT_EQ(j["criteria"][0], Json({{"key", "impacts.a1_10_g"},
                                    {"op", "<="},
                                    {"limit", 1.5},
                                    {"text", "impacts.a1_10_g <= 1.5"}}));
  EXPECT_EQ(j["criteria"][1]["op"], ">=");
  ASSERT_EQ(j["conditions"].size(), 2u);
  const Json& flatWater = j["conditions"][0];
  EXPECT_EQ(keys(flatWater),
            (std::vector<std::string>{"sea_state", "heading", "wave_height_ft", "runs", "limits",
                                      "permitted_kt", "permitted_status", "limited_by"}));
  EXPECT_EQ(flatWater["sea_state"], "Flat Sea");
  EXPECT_TRUE(flatWater["heading"].is_null());
  EXPECT_TRUE(flatWater["wave_height_ft"].is_null());
  // F: no A1/10 (null, no pass); 0 impacts fail the second criterion: below the series.
  const Json& f = flatWater["runs"][0];
  EXPECT_EQ(keys(f), (std::vector<std::string>{"run", "speed_kt", "figures", "passes"}));
  EXPECT_TRUE(f["figures"]["impacts.a1_10_g <= 1.5"].is_null());
  EXPECT_TRUE(f["passes"]["impacts.a1_10_g <= 1.5"].is_null());
  EXPECT_TRUE(f["figures"]["impacts.n>=100"].is_number_integer());  // a count
  EXPECT_EQ(f["passes"]["impacts.n>=100"], false);
  EXPECT_EQ(flatWater["limits"][0], Json({{"criterion", "impacts.a1_10_g <= 1.5"},
                                          {"limit_kt", nullptr},
                                          {"status", "no figures"}}));
  EXPECT_EQ(flatWater["permitted_kt"], 30.0);
  EXPECT_EQ(flatWater["permitted_status"], "below the series");
  EXPECT_EQ(flatWater["limited_by"], "impacts.n>=100");

  const Json& head = j["conditions"][1];
  EXPECT_EQ(head["heading"], "head");
  EXPECT_EQ(head["wave_height_ft"], 2.0);
  EXPECT_EQ(head["runs"][1]["run"], "B");
  EXPECT_EQ(head["runs"][1]["speed_kt"], 25.0);
  EXPECT_EQ(head["runs"][1]["figures"]["impacts.a1_10_g <= 1.5"], 2.0);
  EXPECT_EQ(head["runs"][1]["passes"]["impacts.a1_10_g <= 1.5"], false);
  EXPECT_EQ(head["limits"][0]["limit_kt"], 20.0);
  EXPECT_EQ(head["limits"][0]["status"], "interpolated");
  EXPECT_EQ(head["limits"][1]["status"], "above the series");
  EXPECT_EQ(head["permitted_kt"], 20.0);
  EXPECT_EQ(head["limited_by"], "impacts.a1_10_g <= 1.5");
  EXPECT_EQ(j["skipped"], Json::array({Json({{"run", "X"}, {"error", rows[2].Error}})}));

  EXPECT_EQ(CsvLine(LimitsCsvHeader(limits)),
            "sea_state,heading,wave_height_ft,runs,permitted_kt,permitted_status,limited_by,"
            "limit_kt_1,status_1,limit_kt_2,status_2\n");
  EXPECT_EQ(CsvLine(LimitsCsvFields(limits, limits.Conditions[0])),
            "Flat Sea,,,1,30,below the series,impacts.n>=100,,no figures,30,below the series\n");
  EXPECT_EQ(CsvLine(LimitsCsvFields(limits, limits.Conditions[1])),
            "Random Sea,head,2,2,20,interpolated,impacts.a1_10_g <= 1.5,20,interpolated,25,above "
            "the series\n");
}

}  // namespace
}  // namespace vrd
