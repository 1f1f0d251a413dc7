// The figures, spectra, records, series rows and operating limits as JSON and CSV: what vrdtool
// prints, what the
// Python package returns and what the series cache keeps, built in one place from the figure
// table (figures.h), so that every output has the same shape and the same numbers.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/figures.h"
#include "analysis/limits.h"
#include "analysis/series.h"
#include "analysis/spectra.h"
#include "files/fields.h"

namespace vrd {

// Objects keep their keys in the order they were written: the order of the figure table.
using Json = nlohmann::ordered_json;

// The figures of `f` that `output` shows, nested by their groups as `vrdtool stats --json` prints
// them ({"speed_kt": {"mean", ...}, ..., "spectral": {"heave": {...}}}): counts as integers,
// other figures as numbers, null where a figure is empty.
Json FiguresJson(FigureSource f, FigureOutput output);

// The differences of `x`'s figures to `base`'s, nested as FiguresJson, without the figures that
// are not compared (the times of the extremes): x - x_base (counts as integers), or with
// `percent` 100 (x - x_base) / |x_base|; null where either figure is empty (or the base's is 0).
Json DifferencesJson(const RunFigures& x, const RunFigures& base, FigureOutput output,
                     bool percent);

// The CSV columns of the figures `output` shows, in the order of FiguresJson (the JSON path with
// "_" for the dots: "impacts_a1_10_g", "spectral_heave_tz_s"), each after `prefix`; with
// `compared` only the figures that DifferencesJson holds.
void AppendFigureColumns(FigureOutput output, std::vector<std::string>& header,
                         std::string_view prefix = "", bool compared = false);
// The fields of those columns for `f`: numbers in their shortest text, counts as whole numbers,
// an empty field for an empty figure.
void AppendFigureFields(FigureSource f, FigureOutput output, std::vector<std::string>& fields);
// The fields of the compared columns: the differences of `x` to `base` as DifferencesJson.
void AppendDifferenceFields(const RunFigures& x, const RunFigures& base, FigureOutput output,
                            bool percent, std::vector<std::string>& fields);

// Runs side by side as `vrdtool compare --json` prints them: {"base": names[0], "runs": [{"run",
// "stats", "difference", "difference_percent"}]}, each run's figures (kCompareOutput) and its
// differences to the first's.
Json CompareJson(const std::vector<std::string>& names, std::span<const RunFigures> runs);

// A CSV line of `fields` (already quoted where they must be), ending in "\n".
std::string CsvLine(const std::vector<std::string>& fields);

// The spectra of a range as `vrdtool spectra --json` prints them: the estimate's settings, the
// frequencies, each series' density and moments, and each motion's response to the wave (null in
// a flat sea).
Json SpectraJson(const RunSpectra& s);

// A record's named fields as a JSON object (floats with enough digits to read back).
Json RecordJson(const void* record, std::span<const FieldInfo> fields);

// A series row as `vrdtool series --json` prints it: run, path, ok, error, case, boat_file,
// hull_type, length_ft, weight_lb, sea_state, wave_height_ft, heading, duration_s, steps and the
// figures under "stats" (null where a run that could not be opened has none).
Json SeriesRowJson(const SeriesRow& row);
// What a column of a table holds, for a table that keeps each column's type (a DataFrame).
enum class ValueKind {
  Text,     // a string
  Bool,     // true or false
  Integer,  // a whole number (a count)
  Number,   // a double
};

struct TableColumn {
  std::string Name;
  ValueKind Kind = ValueKind::Number;
};

// The CSV columns of the series rows (the keys of SeriesRowJson, then the figures' columns) with
// what each holds; their names are the header.
std::vector<TableColumn> SeriesCsvColumns();
std::vector<std::string> SeriesCsvHeader();
// The values of one row in the order of those columns, as JSON leaves of the columns' kinds or
// null for an empty field; the fields of the row are those leaves as CSV fields (numbers in their
// shortest text, text quoted where it must be, null as an empty field).
Json SeriesRowValues(const SeriesRow& row);
std::vector<std::string> SeriesCsvFields(const SeriesRow& row);
// The row that SeriesRowJson wrote, for the run file `file`, with `stats` as its statistics'
// range, steps and notes (what SeriesRowJson leaves out); none when `j` is not such a row of an
// opened run.
std::optional<SeriesRow> SeriesRowFromJson(const Json& j, const RunStats& range);

// The operating limits of a series as `vrdtool limits --json` prints them: {"folder", "criteria":
// [{"key", "op", "limit", "text"}], "conditions": [{"sea_state", "heading", "wave_height_ft",
// "runs": [{"run", "speed_kt", "figures": {TEXT: value}, "passes": {TEXT: bool}}], "limits":
// [{"criterion": TEXT, "limit_kt", "status"}], "permitted_kt", "permitted_status",
// "limited_by"}], "skipped": [{"run", "error"}]}, TEXT each criterion as given, null where there
// is nothing (a figure, a pass, a limit, a heading or height in flat water). `rows` are the rows
// the limits were computed from: the skipped runs' names and errors are theirs.
Json LimitsJson(const std::string& folder, const OperatingLimits& limits,
                std::span<const SeriesRow> rows);
// The CSV of the limits: a header (sea_state, heading, wave_height_ft, runs, permitted_kt,
// permitted_status, limited_by, then limit_kt_N and status_N for each criterion N from 1 in
// order), and a line of fields for each condition.
std::vector<std::string> LimitsCsvHeader(const OperatingLimits& limits);
std::vector<std::string> LimitsCsvFields(const OperatingLimits& limits,
                                         const LimitCondition& condition);

}  // namespace vrd
