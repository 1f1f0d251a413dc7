// The operating limits of a design series; see limits.h.
#include "analysis/limits.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "analysis/stats.h"
#include "core/numbers.h"
#include "core/text.h"

namespace vrd {

namespace {

// The characters an operator is written with: "<=", ">=", and what a user may type instead
// ("<", "=", "==", "=<", "!=").
constexpr std::string_view kOperatorChars = "<>=!";

// `text` on one line, as an error message quotes it.
std::string OneLine(std::string_view text) {
  std::string s(text);
  for (char& ch : s) {
    if (static_cast<unsigned char>(ch) < 0x20) {
      ch = ' ';
    }
  }
  return s;
}

[[noreturn]] void Refuse(std::string_view text, const std::string& why) {
  throw CriterionError("criterion \"" + OneLine(text) + "\": " + why);
}

// Is `key` a group of figures ("speed_kt", "spectral", "spectral.heave")?
bool IsGroup(std::string_view key) {
  for (const FigureInfo& f : Figures()) {
    const std::string path = f.Path();
    if (path.size() > key.size() && path.starts_with(key) && path[key.size()] == '.') {
      return true;
    }
  }
  return false;
}

// The first figure of the group `key`, to name in a refusal ("speed_kt.mean").
std::string FirstOfGroup(std::string_view key) {
  for (const FigureInfo& f : Figures()) {
    const std::string path = f.Path();
    if (path.size() > key.size() && path.starts_with(key) && path[key.size()] == '.') {
      return path;
    }
  }
  return {};
}

// The sort key of a condition: sea state name, head before following (flat water, without a
// heading, before either), wave height rising (none first).
auto ConditionKey(const SeriesRow& r) {
  const int heading = !r.Heading ? 0 : (*r.Heading == SeaHeading::Head ? 1 : 2);
  return std::tuple(r.SeaStateName, heading, r.WaveHeightFt.has_value(),
                    r.WaveHeightFt.value_or(0.0));
}

// The speed of a run: its mean speed over the whole run, none without steps.
std::optional<double> SpeedOf(FigureSource f) {
  static const FigureInfo* const kSpeed = FigureAt("speed_kt.mean");
  return kSpeed->Get(f);
}

// Runs in rising speed, ties by name; without a speed last, by name.
bool RunBefore(const LimitRun& a, const LimitRun& b) {
  if (a.SpeedKt.has_value() != b.SpeedKt.has_value()) {
    return a.SpeedKt.has_value();
  }
  if (a.SpeedKt && *a.SpeedKt != *b.SpeedKt) {
    return *a.SpeedKt < *b.SpeedKt;
  }
  return a.Name < b.Name;
}

// The speed at which the figure reaches `limit` between (v1, f1), which passes, and (v2, f2),
// which fails: V = V1 + t (V2 - V1) with t = (LIMIT - f1) / (f2 - f1). f2 != f1, since one
// passes and the other does not, and LIMIT lies between them, so 0 <= t <= 1 in exact
// arithmetic; the three figures are scaled by the largest of them first, so that neither
// difference can overflow for figures near the largest doubles, and t is held to [0, 1]
// against rounding.
double Interpolate(double v1, double f1, double v2, double f2, double limit) {
  if (v2 == v1) {
    return v2;
  }
  const double s = std::max({std::abs(f1), std::abs(f2), std::abs(limit)});
  const double t = std::clamp((limit / s - f1 / s) / (f2 / s - f1 / s), 0.0, 1.0);
  return v1 + t * (v2 - v1);
}

}  // namespace

const char* LimitOpText(LimitOp op) {
  return op == LimitOp::AtMost ? "<=" : ">=";
}

LimitCriterion ParseCriterion(std::string_view text) {
  const std::size_t at = text.find_first_of(kOperatorChars);
  if (at == std::string_view::npos) {
    Refuse(text, "no operator: write KEY<=LIMIT or KEY>=LIMIT");
  }
  std::size_t end = at;
  while (end < text.size() && kOperatorChars.find(text[end]) != std::string_view::npos) {
    ++end;
  }
  const std::string key = Trim(text.substr(0, at), " \t");
  const std::string op(text.substr(at, end - at));
  const std::string limit = Trim(text.substr(end), " \t");
  LimitCriterion c;
  c.Text = std::string(text);
  if (key.empty()) {
    Refuse(text, "no figure before the operator");
  }
  c.Figure = FigureAt(key);
  if (c.Figure == nullptr) {
    if (IsGroup(key)) {
      Refuse(text, "\"" + key +
                       "\" is a group of figures, not a figure: name one of them, such as \"" +
                       FirstOfGroup(key) + "\"");
    }
    Refuse(text, "\"" + OneLine(key) +
                     "\" is not a figure of vrdtool stats --json (a dotted path such as "
                     "\"impacts.a1_10_g\")");
  }
  if (op == "<=") {
    c.Op = LimitOp::AtMost;
  } else if (op == ">=") {
    c.Op = LimitOp::AtLeast;
  } else {
    Refuse(text, "the operator \"" + op + "\" is neither <= nor >=");
  }
  const std::optional<double> l = ParseDecimal(limit);
  if (!l || !std::isfinite(*l)) {
    Refuse(text, limit.empty() ? std::string("no limit after the operator")
                               : "the limit \"" + OneLine(limit) + "\" is not a finite number");
  }
  c.Limit = *l;
  return c;
}

std::vector<LimitCriterion> ParseCriteria(const std::vector<std::string>& texts) {
  std::vector<LimitCriterion> criteria;
  criteria.reserve(texts.size());
  for (const std::string& t : texts) {
    criteria.push_back(ParseCriterion(t));
  }
  return criteria;
}

std::string CriterionDescription(const LimitCriterion& c) {
  const FigureInfo& f = *c.Figure;
  return f.Path() + " " + LimitOpText(c.Op) + " " + ShortestText(c.Limit) + " " +
         std::string(f.Unit) + " (" + std::string(f.GroupLabel) + ", " + std::string(f.Label) + ")";
}

bool Meets(const LimitCriterion& c, double f) {
  return c.Op == LimitOp::AtMost ? f <= c.Limit : f >= c.Limit;
}

const char* LimitStatusText(LimitStatus s) {
  switch (s) {
    case LimitStatus::NoFigures:
      return "no figures";
    case LimitStatus::AboveSeries:
      return "above the series";
    case LimitStatus::BelowSeries:
      return "below the series";
    case LimitStatus::Interpolated:
      return "interpolated";
  }
  return "";
}

const char* LimitStatusMeaning(LimitStatus s) {
  switch (s) {
    case LimitStatus::NoFigures:
      return "no run of the condition has the figure, so there is no limit";
    case LimitStatus::AboveSeries:
      return "no run of the condition fails the criterion: the limit lies at or above the speed "
             "of its fastest run, which is given";
    case LimitStatus::BelowSeries:
      return "the slowest run of the condition already fails the criterion: the limit lies below "
             "its speed, which is given";
    case LimitStatus::Interpolated:
      return "the speed at which the figure reaches the limit, linearly between the last run "
             "that meets the criterion and the first that fails it";
  }
  return "";
}

bool MeetsEvery(const LimitRun& run) {
  return std::all_of(run.Passes.begin(), run.Passes.end(),
                     [](const std::optional<bool>& p) { return p.value_or(false); });
}

bool FailsOne(const LimitRun& run) {
  return std::any_of(run.Passes.begin(), run.Passes.end(),
                     [](const std::optional<bool>& p) { return p.has_value() && !*p; });
}

CriterionLimit LimitOf(const LimitCriterion& c, std::span<const LimitRun> runs,
                       std::size_t criterion) {
  const LimitRun* slowest = nullptr;
  const LimitRun* lastPassing = nullptr;
  for (const LimitRun& r : runs) {
    const std::optional<double>& f = r.Figures.at(criterion);
    if (!f || !r.SpeedKt) {
      continue;
    }
    slowest = slowest != nullptr ? slowest : &r;
    if (Meets(c, *f)) {
      lastPassing = &r;
      continue;
    }
    // The first run that fails decides.
    if (lastPassing == nullptr) {
      return CriterionLimit{r.SpeedKt, LimitStatus::BelowSeries};
    }
    return CriterionLimit{Interpolate(*lastPassing->SpeedKt, *lastPassing->Figures[criterion],
                                      *r.SpeedKt, *f, c.Limit),
                          LimitStatus::Interpolated};
  }
  if (slowest == nullptr) {
    return CriterionLimit{};
  }
  return CriterionLimit{lastPassing->SpeedKt, LimitStatus::AboveSeries};
}

std::vector<LimitsColumn> LimitsTableColumns(std::size_t criteria) {
  std::vector<LimitsColumn> columns{{"Sea state", "", false},    {"Heading", "", false},
                                    {"Wave height", "ft", true}, {"Runs", "", true},
                                    {"Permitted", "kt", true},   {"Status", "", false},
                                    {"Limited by", "", true}};
  for (std::size_t k = 1; k <= criteria; ++k) {
    columns.push_back({"Limit " + std::to_string(k), "kt", true});
    columns.push_back({"Status " + std::to_string(k), "", false});
  }
  return columns;
}

std::vector<std::string> LimitsTableCells(const LimitCondition& c) {
  const auto figure = [](const std::optional<double>& v) {
    return v ? FixedFigure(*v, 2) : std::string("-");
  };
  std::vector<std::string> cells{c.SeaState,
                                 c.Heading ? HeadingName(*c.Heading) : "-",
                                 figure(c.WaveHeightFt),
                                 std::to_string(c.Runs.size()),
                                 figure(c.PermittedKt),
                                 LimitStatusText(c.PermittedStatus),
                                 c.LimitedBy ? std::to_string(*c.LimitedBy + 1) : "-"};
  for (const CriterionLimit& l : c.Limits) {
    cells.push_back(figure(l.SpeedKt));
    cells.push_back(LimitStatusText(l.Status));
  }
  return cells;
}

OperatingLimits ComputeLimits(std::span<const SeriesRow> rows,
                              std::span<const LimitCriterion> criteria) {
  OperatingLimits out;
  out.Criteria.assign(criteria.begin(), criteria.end());
  // The conditions in their order, each with the rows of its runs.
  std::map<decltype(ConditionKey(rows[0])), std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].Ok) {
      out.Skipped.push_back(i);
      continue;
    }
    groups[ConditionKey(rows[i])].push_back(i);
  }
  for (const auto& [key, members] : groups) {
    LimitCondition cond;
    const SeriesRow& first = rows[members.front()];
    cond.SeaState = first.SeaStateName;
    cond.Heading = first.Heading;
    cond.WaveHeightFt = first.WaveHeightFt;
    for (const std::size_t i : members) {
      const FigureSource figures = FiguresOf(rows[i]);
      LimitRun run;
      run.Row = i;
      run.Name = rows[i].Name;
      run.SpeedKt = SpeedOf(figures);
      for (const LimitCriterion& c : criteria) {
        const std::optional<double> f = c.Figure->Get(figures);
        run.Figures.push_back(f);
        run.Passes.push_back(f ? std::optional(Meets(c, *f)) : std::nullopt);
      }
      cond.Runs.push_back(std::move(run));
    }
    std::stable_sort(cond.Runs.begin(), cond.Runs.end(), RunBefore);
    for (std::size_t k = 0; k < criteria.size(); ++k) {
      cond.Limits.push_back(LimitOf(criteria[k], cond.Runs, k));
      const CriterionLimit& l = cond.Limits.back();
      // The least limit; on a tie the first criterion keeps it.
      if (l.SpeedKt && (!cond.PermittedKt || *l.SpeedKt < *cond.PermittedKt)) {
        cond.PermittedKt = l.SpeedKt;
        cond.PermittedStatus = l.Status;
        cond.LimitedBy = k;
      }
    }
    out.Conditions.push_back(std::move(cond));
  }
  return out;
}

}  // namespace vrd
