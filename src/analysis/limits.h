// The operating limits of a design series: in each sea the series was run in, the speed up to
// which every criterion on the runs' figures holds (an A1/10 of at most 1.5 g, a VDV of at most
// 9.1 m/s^1.75, ...), read from the runs at their mean speeds. A pure function of the series rows
// and the criteria, exact and explainable: each limit says how it was found. vrdtool, the case
// book, the runs window and the Python package all take it from here.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/figures.h"
#include "analysis/series.h"

namespace vrd {

enum class LimitOp {
  AtMost,   // "<=": the figure must not exceed the limit
  AtLeast,  // ">=": the figure must not fall below it
};

// "<=" or ">=".
const char* LimitOpText(LimitOp op);

// One criterion on a figure of the runs: KEY OP LIMIT.
struct LimitCriterion {
  std::string Text;                    // as given: "impacts.a1_10_g<=1.5"
  const FigureInfo* Figure = nullptr;  // the figure KEY names (never null once parsed)
  LimitOp Op = LimitOp::AtMost;
  double Limit = 0;  // in the figure's unit; finite
};

// A criterion that cannot be read; what() is one line naming it and what is wrong.
class CriterionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads "KEY<=LIMIT" or "KEY>=LIMIT" (blanks around the three parts allowed): KEY the dotted path
// of a figure of `vrdtool stats --json` ("impacts.a1_10_g"), LIMIT a finite decimal number in its
// unit (read the same in every locale). Throws CriterionError for a key that is no figure (a
// group such as "speed_kt", an unknown name), another operator or none, and a limit that is not
// a finite number, each saying so on one line that quotes the criterion.
LimitCriterion ParseCriterion(std::string_view text);

// The criteria of `texts`, in order; throws CriterionError for the first that cannot be read.
std::vector<LimitCriterion> ParseCriteria(const std::vector<std::string>& texts);

// The criterion as a reader of a table wants it: "impacts.a1_10_g <= 1.5 g (Impacts, A1/10)".
std::string CriterionDescription(const LimitCriterion& c);

// Does figure value `f` meet `c` (f <= Limit, or f >= Limit)?
bool Meets(const LimitCriterion& c, double f);

// How the limit of a criterion in a condition was found.
enum class LimitStatus {
  NoFigures,     // no run of the condition has the figure: no limit
  AboveSeries,   // no run fails: the limit lies at or above the fastest run's speed (given)
  BelowSeries,   // the slowest run fails: the limit lies below its speed (given)
  Interpolated,  // between the last run that passes and the first that fails
};

// "no figures", "above the series", "below the series", "interpolated": the words of the JSON,
// the CSV and the tables.
const char* LimitStatusText(LimitStatus s);

// What the status means, in a sentence for the tables' key: "no run of the condition fails the
// criterion: the limit lies at or above the speed of its fastest run, which is given".
const char* LimitStatusMeaning(LimitStatus s);

// A run of a condition with its figures for the criteria.
struct LimitRun {
  std::size_t Row = 0;                         // its index in the rows
  std::string Name;                            // the run's name
  std::optional<double> SpeedKt;               // kt, its mean speed over the whole run
  std::vector<std::optional<double>> Figures;  // per criterion: its figure, empty when null
  std::vector<std::optional<bool>> Passes;     // per criterion: meets it, empty without figure
};

// The run meets every criterion (each of its figures is there and passes).
bool MeetsEvery(const LimitRun& run);
// The run fails at least one criterion.
bool FailsOne(const LimitRun& run);

// The limit of one criterion in one condition.
struct CriterionLimit {
  std::optional<double> SpeedKt;  // kt; empty for NoFigures
  LimitStatus Status = LimitStatus::NoFigures;
};

// The runs of one sea: a sea state, heading and wave height (flat water: neither heading nor
// height), as `vrdtool series` reports them.
struct LimitCondition {
  std::string SeaState;                // "Random Sea"
  std::optional<SeaHeading> Heading;   // none in flat water
  std::optional<double> WaveHeightFt;  // ft; none in flat water
  // In rising speed, ties by name; runs without a speed (no steps) last, by name.
  std::vector<LimitRun> Runs;
  std::vector<CriterionLimit> Limits;  // per criterion, in the order given
  // The least limit among the criteria that have one (the first criterion on ties), with its
  // status and the criterion's index; without any limit empty, NoFigures and empty.
  std::optional<double> PermittedKt;
  LimitStatus PermittedStatus = LimitStatus::NoFigures;
  std::optional<std::size_t> LimitedBy;
};

// The operating limits of a series.
struct OperatingLimits {
  std::vector<LimitCriterion> Criteria;
  // Ordered by sea state name, head before following, wave height rising.
  std::vector<LimitCondition> Conditions;
  std::vector<std::size_t> Skipped;  // indices of the rows of runs that could not be opened
};

// A column of the tables of the limits (vrdtool's, the case book's): its heading and unit, and
// whether it holds numbers (aligned right).
struct LimitsColumn {
  std::string Title;
  std::string Unit;  // empty for text
  bool Numeric = false;
};

// The columns of the tables of the limits under `criteria` criteria: Sea state, Heading, Wave
// height (ft), Runs, Permitted (kt), Status, Limited by (the criterion's number), then for each
// criterion N from 1 "Limit N" (kt) and "Status N".
std::vector<LimitsColumn> LimitsTableColumns(std::size_t criteria);

// The cells of a condition in those columns, as the tables show them: speeds and heights with two
// decimals, "-" where there is none.
std::vector<std::string> LimitsTableCells(const LimitCondition& c);

// The limit of `c` over `runs` (one condition's, in rising speed, ties by name), each run's
// figure for `c` beside it in `figures`: of the runs with a figure, the first that fails decides
// (one that passes again at a higher speed does not reopen it). None fails: AboveSeries at the
// fastest's speed; the slowest fails: BelowSeries at its speed; otherwise the speed where the
// figure reaches the limit, linearly between the last run that passes (V1, f1) and the first
// that fails (V2, f2):
//   V = V1 + (LIMIT - f1) (V2 - V1) / (f2 - f1).
// Runs without a figure (or without a speed) take no part; none with both: NoFigures.
CriterionLimit LimitOf(const LimitCriterion& c, std::span<const LimitRun> runs,
                       std::size_t criterion);

// The operating limits of `rows` under `criteria`: the rows that opened grouped into conditions,
// each run's figures and passes, each criterion's limit and the permitted speed of each
// condition. Pure: the same rows and criteria give the same result.
OperatingLimits ComputeLimits(std::span<const SeriesRow> rows,
                              std::span<const LimitCriterion> criteria);

}  // namespace vrd
