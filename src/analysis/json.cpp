// Figures, spectra, records and series rows as JSON and CSV; see json.h.
#include "analysis/json.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "core/numbers.h"
#include "core/text.h"

namespace vrd {

namespace {

// The differences in JSON, their CSV columns and their CSV fields all filter by this one test; a
// different test in one of them would shift the fields against the header.
bool Compared(const FigureInfo& f) {
  return f.Nature != FigureNature::Instant;
}

// The object of the dotted group `group` in `root`, made where missing ("spectral.heave" is the
// object "heave" of the object "spectral").
Json& GroupOf(Json& root, std::string_view group) {
  // For "spectral.heave" the first pass takes "spectral" and leaves "heave"; the second finds no
  // dot, takes the rest as the key and ends. An empty group returns `root` itself.
  Json* at = &root;
  while (!group.empty()) {
    const std::size_t dot = group.find('.');
    const std::string key(group.substr(0, dot));
    if (!at->contains(key)) {
      (*at)[key] = Json::object();
    }
    // The pointer only moves downwards, so making a child never disturbs it. Callers use the
    // returned reference at once: an ordered_json object keeps its members in a vector, and a key
    // added later to an enclosing object may move this one.
    at = &(*at)[key];
    group = dot == std::string_view::npos ? std::string_view() : group.substr(dot + 1);
  }
  return *at;
}

// A figure as JSON: null when empty (or, should one ever be, not finite).
Json Number(const FigureInfo& f, const std::optional<double>& v) {
  // JSON has no notation for infinity or NaN, so these share the null of an empty figure.
  if (!v || !std::isfinite(*v)) {
    return nullptr;
  }
  // Figures are held as doubles, counts too. Without the cast a count of 12 would be written as
  // 12.0 and would no longer read back as an integer.
  return f.Count ? Json(static_cast<std::int64_t>(*v)) : Json(*v);
}

Json Maybe(const std::optional<double>& v) {
  return v ? Json(*v) : Json(nullptr);
}

Json HeadingJson(const std::optional<SeaHeading>& h) {
  return h ? Json(HeadingName(*h)) : Json(nullptr);
}

Json Array(const std::vector<double>& v) {
  Json j = Json::array();
  // The JSON type has no reserve of its own, so the room is set aside in the array beneath it.
  j.get_ref<Json::array_t&>().reserve(v.size());
  for (const double x : v) {
    j.push_back(x);
  }
  return j;
}

// An empty element becomes null instead of being dropped, so that element i of the vector stays
// element i of the array.
Json Array(const std::vector<std::optional<double>>& v) {
  Json j = Json::array();
  j.get_ref<Json::array_t&>().reserve(v.size());
  for (const std::optional<double>& x : v) {
    j.push_back(Maybe(x));
  }
  return j;
}

// The four moments and the amplitude are always numbers; the two periods may be empty and are then
// null, with their keys still present.
Json MomentsJson(const SpectralMoments& m) {
  Json j = Json::object();
  j["m0"] = m.M0;
  j["m1"] = m.M1;
  j["m2"] = m.M2;
  j["m4"] = m.M4;
  j["significant_double_amplitude"] = m.SignificantDoubleAmplitude;
  j["tz_s"] = Maybe(m.TzS);
  j["tp_s"] = Maybe(m.TpS);
  return j;
}

Json ResponseJson(const ResponseOperator& r) {
  Json j = Json::object();
  j["magnitude"] = Array(r.Magnitude);
  j["phase_deg"] = Array(r.PhaseDeg);
  j["coherence"] = Array(r.Coherence);
  return j;
}

// A figure as a CSV field: its shortest text, a count as a whole number, nothing when empty.
std::string Field(const FigureInfo& f, const std::optional<double>& v) {
  // The same test as in Number, so that a CSV field is empty exactly where the JSON has null.
  if (!v || !std::isfinite(*v)) {
    return "";
  }
  return f.Count ? std::to_string(static_cast<std::int64_t>(*v)) : ShortestText(*v);
}

// A JSON leaf as a CSV field: text quoted when it must be, numbers in their shortest text,
// null as an empty field.
std::string Field(const Json& v) {
  if (v.is_null()) {
    return "";
  }
  if (v.is_boolean()) {
    return v.get<bool>() ? "true" : "false";
  }
  if (v.is_string()) {
    return CsvQuoted(v.get<std::string>());
  }
  // Tested before the general number, since an integer would also convert to double there, and one
  // above 2^53 could lose its last digits on the way.
  if (v.is_number_integer()) {
    return std::to_string(v.get<std::int64_t>());
  }
  // What is left must be a floating-point number: an array or object would make `get` throw, so
  // only leaves may be passed in.
  return ShortestText(v.get<double>());
}

// The difference of a figure of `x` to the base's as JSON: x - x_base (a whole number for a
// count), or with `percent` 100 (x - x_base) / |x_base|; null where there is none.
Json DifferenceValue(const FigureInfo& figure, const RunFigures& x, const RunFigures& base,
                     bool percent) {
  const FigureDifference d = DifferenceOf(figure, x, base);
  // A percentage is a plain double even for a count: from 4 to 5 impacts is 25.0, not an integer.
  if (percent) {
    return Maybe(d.Percent);
  }
  // A count's difference is taken again between the two whole numbers, so that it is an integer
  // and agrees with the counts as written: 7 against 5 gives 2. Both figures may be dereferenced
  // because a difference exists only where both have a value.
  if (figure.Count && d.Difference) {
    return static_cast<std::int64_t>(*figure.Get(x)) - static_cast<std::int64_t>(*figure.Get(base));
  }
  return Maybe(d.Difference);
}

// The leaf of `figure` in an object nested as FiguresJson nests it; none when it is missing.
const Json* LeafAt(const Json& root, const FigureInfo& figure) {
  const Json* at = &root;
  std::string path = figure.Path();
  // `rest` looks into the characters of `path`, which therefore has to be a named string that
  // outlives the loop; a view of the temporary from Path() would dangle.
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t dot = rest.find('.');
    const std::string key(rest.substr(0, dot));
    // Unlike GroupOf this must not create anything, and indexing a const object by a key it lacks
    // is undefined, so each level is checked before the step down.
    if (!at->is_object() || !at->contains(key)) {
      return nullptr;
    }
    at = &(*at)[key];
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  }
  return at;
}

// The fields of a series row, in the order of its JSON: how each is written, and read back into
// a row of a run that opened (false when the value is not what the field holds).
struct RowField {
  // Both the key in the JSON object and the name of the CSV column.
  const char* Key;
  // Has to agree with what Get returns when that is not null, since tables choose the column's
  // type from it.
  ValueKind Kind;
  // A plain function pointer, so the lambdas in the table may not capture anything.
  Json (*Get)(const SeriesRow& r);
  bool (*Set)(SeriesRow& r, const Json& v);
};

// A field that only a run that opened has: null otherwise.
template <class T>
Json Known(const SeriesRow& r, const T& v) {
  // `v` may itself be a Json holding null, as for the wave height, and stays null. The parentheses
  // matter: braces could wrap it in an array.
  return r.Ok ? Json(v) : Json(nullptr);
}

bool SetText(std::string& to, const Json& v) {
  if (!v.is_string()) {
    return false;
  }
  to = v.get<std::string>();
  return true;
}

bool SetNumber(double& to, const Json& v) {
  // Integers pass too, so a length written as 40 is read like 40.0.
  if (!v.is_number()) {
    return false;
  }
  to = v.get<double>();
  return true;
}

// An optional field: empty for null, else set as `set` sets a field that is there.
template <class T>
bool SetMaybe(std::optional<T>& to, const Json& v, bool (*set)(T&, const Json&)) {
  if (v.is_null()) {
    to.reset();
    return true;
  }
  // `set` needs a value to write into, so a default one is made first. If `set` then fails, that
  // default remains, which does no harm as the caller drops the whole row.
  to.emplace();
  return set(*to, v);
}

// The order here is the order of the JSON keys and of the CSV columns. The writer, the column list
// and the reader all walk this table, so a new entry reaches them together, and rows stored
// without its key are then no longer accepted.
const RowField kRowFields[] = {
    {"run", ValueKind::Text, [](const SeriesRow& r) { return Json(r.Name); },
     [](SeriesRow& r, const Json& v) { return SetText(r.Name, v); }},
    {"path", ValueKind::Text, [](const SeriesRow& r) { return Json(r.File.string()); },
     [](SeriesRow& r, const Json& v) {
       // The field is a path, while SetText fills a string, hence the detour.
       std::string p;
       const bool ok = SetText(p, v);
       r.File = p;
       return ok;
     }},
    {"ok", ValueKind::Bool, [](const SeriesRow& r) { return Json(r.Ok); },
     [](SeriesRow& r, const Json& v) {
       // Only `true` is accepted. A row of a run that failed to open is thus refused here, before
       // the fields that would be null in it are reached.
       r.Ok = v.is_boolean() && v.get<bool>();
       return r.Ok;
     }},
    {"error", ValueKind::Text,
     [](const SeriesRow& r) { return r.Ok ? Json(nullptr) : Json(r.Error); },
     [](SeriesRow&, const Json& v) { return v.is_null(); }},
    {"case", ValueKind::Text,
     [](const SeriesRow& r) { return r.Ok && r.Case ? Json(*r.Case) : Json(nullptr); },
     [](SeriesRow& r, const Json& v) { return SetMaybe(r.Case, v, SetText); }},
    {"boat_file", ValueKind::Text, [](const SeriesRow& r) { return Known(r, r.BoatFile); },
     [](SeriesRow& r, const Json& v) { return SetText(r.BoatFile, v); }},
    {"hull_type", ValueKind::Integer, [](const SeriesRow& r) { return Known(r, r.HullType); },
     [](SeriesRow& r, const Json& v) {
       // A value written as 2.0 is a float to the parser and is refused, not rounded.
       if (!v.is_number_integer()) {
         return false;
       }
       r.HullType = v.get<int>();
       return true;
     }},
    {"length_ft", ValueKind::Number, [](const SeriesRow& r) { return Known(r, r.LengthFt); },
     [](SeriesRow& r, const Json& v) { return SetNumber(r.LengthFt, v); }},
    {"weight_lb", ValueKind::Number, [](const SeriesRow& r) { return Known(r, r.WeightLb); },
     [](SeriesRow& r, const Json& v) { return SetNumber(r.WeightLb, v); }},
    {"sea_state", ValueKind::Text, [](const SeriesRow& r) { return Known(r, r.SeaStateName); },
     [](SeriesRow& r, const Json& v) { return SetText(r.SeaStateName, v); }},
    {"wave_height_ft", ValueKind::Number,
     [](const SeriesRow& r) { return Known(r, Maybe(r.WaveHeightFt)); },
     [](SeriesRow& r, const Json& v) { return SetMaybe(r.WaveHeightFt, v, SetNumber); }},
    {"heading", ValueKind::Text,
     [](const SeriesRow& r) { return r.Ok ? HeadingJson(r.Heading) : Json(nullptr); },
     [](SeriesRow& r, const Json& v) {
       // Null matches neither name and leaves the heading empty, which is valid; any other value
       // that matches neither also leaves it empty but is refused by the last line.
       r.Heading.reset();
       for (const SeaHeading h : {SeaHeading::Head, SeaHeading::Following}) {
         if (v == HeadingName(h)) {
           r.Heading = h;
         }
       }
       return v.is_null() || r.Heading.has_value();
     }},
    {"duration_s", ValueKind::Number, [](const SeriesRow& r) { return Known(r, r.DurationS); },
     [](SeriesRow& r, const Json& v) { return SetNumber(r.DurationS, v); }},
    {"steps", ValueKind::Integer, [](const SeriesRow& r) { return Known(r, r.Steps); },
     [](SeriesRow& r, const Json& v) {
       if (!v.is_number_integer()) {
         return false;
       }
       r.Steps = v.get<std::int64_t>();
       return true;
     }},
};

}  // namespace

// Groups are made on demand, so a group without a figure in `output` doesn't appear at all, while
// an empty figure keeps its key with null.
Json FiguresJson(FigureSource f, FigureOutput output) {
  Json j = Json::object();
  for (const FigureInfo& figure : Figures()) {
    if (figure.In(output)) {
      GroupOf(j, figure.Group)[std::string(figure.Key)] = Number(figure, figure.Get(f));
    }
  }
  return j;
}

Json DifferencesJson(const RunFigures& x, const RunFigures& base, FigureOutput output,
                     bool percent) {
  Json j = Json::object();
  for (const FigureInfo& figure : Figures()) {
    if (figure.In(output) && Compared(figure)) {
      GroupOf(j, figure.Group)[std::string(figure.Key)] = DifferenceValue(figure, x, base, percent);
    }
  }
  return j;
}

// With `compared` false the columns belong to AppendFigureFields, with true to
// AppendDifferenceFields. The pairs must be kept, with the same `output`, for header and fields to
// line up.
void AppendFigureColumns(FigureOutput output, std::vector<std::string>& header,
                         std::string_view prefix, bool compared) {
  for (const FigureInfo& figure : Figures()) {
    if (figure.In(output) && (!compared || Compared(figure))) {
      header.push_back(std::string(prefix) + figure.Column());
    }
  }
}

void AppendFigureFields(FigureSource f, FigureOutput output, std::vector<std::string>& fields) {
  for (const FigureInfo& figure : Figures()) {
    if (figure.In(output)) {
      fields.push_back(Field(figure, figure.Get(f)));
    }
  }
}

// Each value goes through the same JSON leaf as in DifferencesJson, so a count's difference is a
// whole number here as well.
void AppendDifferenceFields(const RunFigures& x, const RunFigures& base, FigureOutput output,
                            bool percent, std::vector<std::string>& fields) {
  for (const FigureInfo& figure : Figures()) {
    if (figure.In(output) && Compared(figure)) {
      fields.push_back(Field(DifferenceValue(figure, x, base, percent)));
    }
  }
}

Json CompareJson(const std::vector<std::string>& names, std::span<const RunFigures> runs) {
  Json j = Json::object();
  j["base"] = names.empty() ? std::string() : names.front();
  j["runs"] = Json::array();
  // Names and runs are paired by index and the longer list is cut to the shorter. `runs[0]` is
  // read only inside the loop, so an empty span gives an empty "runs" array.
  for (std::size_t i = 0; i < runs.size() && i < names.size(); ++i) {
    Json run = Json::object();
    run["run"] = names[i];
    run["stats"] = FiguresJson(runs[i], kCompareOutput);
    // The first run is compared with itself too: its differences are 0 where it has the figure,
    // and its percentages null where the figure is 0.
    run["difference"] = DifferencesJson(runs[i], runs[0], kCompareOutput, false);
    run["difference_percent"] = DifferencesJson(runs[i], runs[0], kCompareOutput, true);
    j["runs"].push_back(std::move(run));
  }
  return j;
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    // The comma goes before every field but the first, so an empty field still keeps its place:
    // "a", "", "b" gives a,,b.
    line += (k > 0 ? "," : "") + fields[k];
  }
  return line + "\n";
}

Json SpectraJson(const RunSpectra& s) {
  Json j = Json::object();
  j["fs_hz"] = s.FsHz;
  j["segment"] = s.Segment;
  j["segments"] = s.Segments;
  j["df_hz"] = s.DfHz;
  j["frequency_hz"] = Array(s.FrequencyHz);
  Json psd = Json::object();
  psd["heave"] = Array(s.Heave.Psd);
  psd["pitch"] = Array(s.Pitch.Psd);
  psd["accel"] = Array(s.Accel.Psd);
  psd["wave"] = Array(s.Wave.Psd);
  // Moved, because a copy would duplicate four whole arrays.
  j["psd"] = std::move(psd);
  Json moments = Json::object();
  moments["heave"] = MomentsJson(s.Heave.Moments);
  moments["pitch"] = MomentsJson(s.Pitch.Moments);
  moments["accel"] = MomentsJson(s.Accel.Moments);
  moments["wave"] = MomentsJson(s.Wave.Moments);
  j["moments"] = std::move(moments);
  if (s.Response) {
    Json response = Json::object();
    response["heave"] = ResponseJson(s.Response->Heave);
    response["pitch"] = ResponseJson(s.Response->Pitch);
    response["accel"] = ResponseJson(s.Response->Accel);
    j["response"] = std::move(response);
  } else {
    j["response"] = nullptr;  // a flat sea: nothing for the motions to answer
  }
  return j;
}

Json RecordJson(const void* record, std::span<const FieldInfo> fields) {
  Json j = Json::object();
  for (const FieldInfo& f : fields) {
    if (IsTextField(f)) {
      j[f.name] = FieldText(record, f);
    } else if (f.type == FieldInfo::F32 || f.type == FieldInfo::F64) {
      j[f.name] = FieldNumber(record, f);
    } else {
      // FieldNumber serves every numeric type, so whole-number fields are cast back to be written
      // as 3 rather than 3.0.
      j[f.name] = static_cast<long long>(FieldNumber(record, f));
    }
  }
  return j;
}

Json SeriesRowJson(const SeriesRow& row) {
  Json j = Json::object();
  for (const RowField& f : kRowFields) {
    j[f.Key] = f.Get(row);
  }
  // Without an opened run "stats" is a single null, not an object of nulls; SeriesRowFromJson
  // relies on an object being there.
  j["stats"] = row.Ok ? FiguresJson(FiguresOf(row), kSeriesOutput) : Json(nullptr);
  return j;
}

// Must walk the same two tables in the same order, with the same filter, as SeriesRowValues:
// column i describes value i.
std::vector<TableColumn> SeriesCsvColumns() {
  std::vector<TableColumn> columns;
  for (const RowField& f : kRowFields) {
    columns.push_back(TableColumn{f.Key, f.Kind});
  }
  for (const FigureInfo& figure : Figures()) {
    if (figure.In(kSeriesOutput)) {
      columns.push_back(
          TableColumn{figure.Column(), figure.Count ? ValueKind::Integer : ValueKind::Number});
    }
  }
  return columns;
}

std::vector<std::string> SeriesCsvHeader() {
  std::vector<std::string> header;
  // The temporary vector lives until the loop ends, and the non-const reference lets the names be
  // moved out of it.
  for (TableColumn& c : SeriesCsvColumns()) {
    header.push_back(std::move(c.Name));
  }
  return header;
}

Json SeriesRowValues(const SeriesRow& row) {
  Json values = Json::array();
  for (const RowField& f : kRowFields) {
    values.push_back(f.Get(row));
  }
  const FigureSource figures = FiguresOf(row);
  for (const FigureInfo& figure : Figures()) {
    if (figure.In(kSeriesOutput)) {
      // A run that could not be opened has no figures.
      values.push_back(row.Ok ? Number(figure, figure.Get(figures)) : Json(nullptr));
    }
  }
  return values;
}

std::vector<std::string> SeriesCsvFields(const SeriesRow& row) {
  std::vector<std::string> fields;
  // Going through the JSON values keeps the CSV identical in content to the typed table.
  for (const Json& v : SeriesRowValues(row)) {
    fields.push_back(Field(v));
  }
  return fields;
}

std::optional<SeriesRow> SeriesRowFromJson(const Json& j, const RunStats& range) {
  if (!j.is_object()) {
    return std::nullopt;
  }
  SeriesRow row;
  // Set runs in table order and the first refusal ends the reading. Keys that the table doesn't
  // know are ignored.
  for (const RowField& f : kRowFields) {
    if (!j.contains(f.Key) || !f.Set(row, j[f.Key])) {
      return std::nullopt;
    }
  }
  const Json* stats = j.contains("stats") ? &j["stats"] : nullptr;
  if (stats == nullptr || !stats->is_object()) {
    return std::nullopt;
  }
  // Starts from the caller's statistics, so that whatever the figures don't cover keeps its value
  // from `range`; the loop then overwrites the figures.
  RunFigures figures{range, {}};
  for (const FigureInfo& figure : Figures()) {
    if (!figure.In(kSeriesOutput)) {
      continue;
    }
    const Json* at = LeafAt(*stats, figure);
    // A figure that is missing refuses the row, whereas one that is null is a known empty figure.
    // So a row written before a figure was added to the output doesn't pass as complete.
    if (at == nullptr || !(at->is_null() || at->is_number())) {
      return std::nullopt;
    }
    figure.Set(figures, at->is_null() ? std::nullopt : std::optional(at->get<double>()));
  }
  row.Stats = std::move(figures.Stats);
  row.Spectral = std::move(figures.Spectral);
  return row;
}

Json LimitsJson(const std::string& folder, const OperatingLimits& limits,
                std::span<const SeriesRow> rows) {
  const std::vector<LimitCriterion>& criteria = limits.Criteria;
  Json j = Json::object();
  j["folder"] = folder;
  j["criteria"] = Json::array();
  for (const LimitCriterion& c : criteria) {
    // A braced list whose elements are all pairs starting with a string becomes an object, not an
    // array; that is what each of these lists relies on.
    j["criteria"].push_back({{"key", c.Figure->Path()},
                             {"op", LimitOpText(c.Op)},
                             {"limit", c.Limit},
                             {"text", c.Text}});
  }
  j["conditions"] = Json::array();
  for (const LimitCondition& cond : limits.Conditions) {
    Json jc = Json::object();
    jc["sea_state"] = cond.SeaState;
    jc["heading"] = HeadingJson(cond.Heading);
    jc["wave_height_ft"] = Maybe(cond.WaveHeightFt);
    jc["runs"] = Json::array();
    for (const LimitRun& run : cond.Runs) {
      Json figures = Json::object();
      Json passes = Json::object();
      // Figures and passes hold one element per criterion, in the criteria's order. Criteria with
      // the same text share one key here, while "limits" below still lists each.
      for (std::size_t k = 0; k < criteria.size(); ++k) {
        figures[criteria[k].Text] = Number(*criteria[k].Figure, run.Figures[k]);
        // Three outcomes: true, false, and null where the run lacks the figure and so neither
        // meets nor fails the criterion.
        passes[criteria[k].Text] = run.Passes[k] ? Json(*run.Passes[k]) : Json(nullptr);
      }
      jc["runs"].push_back({{"run", run.Name},
                            {"speed_kt", Maybe(run.SpeedKt)},
                            {"figures", std::move(figures)},
                            {"passes", std::move(passes)}});
    }
    jc["limits"] = Json::array();
    for (std::size_t k = 0; k < criteria.size(); ++k) {
      const CriterionLimit& l = cond.Limits[k];
      jc["limits"].push_back({{"criterion", criteria[k].Text},
                              {"limit_kt", Maybe(l.SpeedKt)},
                              {"status", LimitStatusText(l.Status)}});
    }
    jc["permitted_kt"] = Maybe(cond.PermittedKt);
    jc["permitted_status"] = LimitStatusText(cond.PermittedStatus);
    // An index into the criteria. The test asks whether there is one, so index 0, the first
    // criterion, counts.
    jc["limited_by"] = cond.LimitedBy ? Json(criteria[*cond.LimitedBy].Text) : Json(nullptr);
    j["conditions"].push_back(std::move(jc));
  }
  j["skipped"] = Json::array();
  // These are indices into `rows`, which must therefore be the same rows, in the same order, as
  // ComputeLimits was given.
  for (const std::size_t i : limits.Skipped) {
    j["skipped"].push_back({{"run", rows[i].Name}, {"error", rows[i].Error}});
  }
  return j;
}

std::vector<std::string> LimitsCsvHeader(const OperatingLimits& limits) {
  std::vector<std::string> header{"sea_state",    "heading",          "wave_height_ft", "runs",
                                  "permitted_kt", "permitted_status", "limited_by"};
  // Numbered from 1, so two criteria add limit_kt_1, status_1, limit_kt_2 and status_2 to the
  // seven fixed columns, eleven in all.
  for (std::size_t k = 1; k <= limits.Criteria.size(); ++k) {
    header.push_back("limit_kt_" + std::to_string(k));
    header.push_back("status_" + std::to_string(k));
  }
  return header;
}

std::vector<std::string> LimitsCsvFields(const OperatingLimits& limits,
                                         const LimitCondition& condition) {
  const auto number = [](const std::optional<double>& v) {
    return v ? ShortestText(*v) : std::string();
  };
  // In the order of the fixed columns of LimitsCsvHeader. The sea state and the criterion's text
  // are free text that may hold a comma, so they are quoted where needed; the status texts contain
  // none.
  std::vector<std::string> fields{
      CsvQuoted(condition.SeaState),
      condition.Heading ? HeadingName(*condition.Heading) : "",
      number(condition.WaveHeightFt),
      std::to_string(condition.Runs.size()),
      number(condition.PermittedKt),
      LimitStatusText(condition.PermittedStatus),
      condition.LimitedBy ? CsvQuoted(limits.Criteria[*condition.LimitedBy].Text) : ""};
  // ComputeLimits adds one limit per criterion in order, so the pairs match the numbered columns;
  // a criterion without figures gives an empty speed and its status.
  for (const CriterionLimit& l : condition.Limits) {
    fields.push_back(number(l.SpeedKt));
    fields.push_back(LimitStatusText(l.Status));
  }
  return fields;
}

}  // namespace vrd
