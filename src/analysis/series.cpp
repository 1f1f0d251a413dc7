// The rows of a design series; see series.h.
#include "analysis/series.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

#include "analysis/run_inputs.h"
#include "analysis/series_cache.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "core/text.h"
#include "files/case_text.h"
#include "files/names.h"
#include "hull/hull.h"
#include "sea/sea.h"

namespace vrd {

namespace fs = std::filesystem;

namespace {

// `p` as an absolute path without "." or ".." parts (unchanged when the current folder cannot be
// had): the name a run is known by in the rows and the cache.
fs::path Absolute(const fs::path& p) {
  std::error_code ec;
  const fs::path a = fs::absolute(p, ec);
  return ec ? p : a.lexically_normal();
}

bool SameState(const SourceStamp& a, const SourceStamp& b) {
  return a.Found == b.Found && a.Exists == b.Exists && a.Size == b.Size &&
         a.ModifiedNs == b.ModifiedNs;
}

// A field stored as a single, as the double its shortest text reads as: 22.2 ft rather than
// 22.200000762939453 ft in the JSON, and still the same single when read back as one.
double FromSingle(float v) {
  return ParseDecimal(ShortestText(v)).value_or(static_cast<double>(v));
}

std::string Figure(const std::optional<double>& v, int decimals) {
  return v ? FixedFigure(*v, decimals) : std::string("-");
}

}  // namespace

const char* HeadingName(SeaHeading h) {
  return h == SeaHeading::Head ? "head" : "following";
}

SeriesRow SeriesRowOf(const LoadedRun& run, RunFigures figures) {
  SeriesRow row;
  row.File = Absolute(run.File);
  row.Name = run.Name;
  row.Ok = true;
  if (run.HasCaseText) {
    row.Case = CaseTitle(run.CaseText, run.Name);
  }
  const BoatRecord& boat = run.Scene.Boat;
  const RunParams& params = run.Params;
  row.BoatFile = TextAsUtf8(BoatFileName(params));
  row.HullType = boat.HullType;
  row.LengthFt = FromSingle(boat.Length);
  row.WeightLb = FromSingle(boat.Weight);
  row.SeaStateName = SeaStateName(params.Waves);
  // In flat water there is no wave to be high or to come from anywhere.
  if (static_cast<SeaState>(params.Waves) != SeaState::Flat) {
    row.WaveHeightFt = FromSingle(params.WHHS);
    row.Heading = params.Head != 0 ? SeaHeading::Head : SeaHeading::Following;
  }
  const std::vector<double>& times = run.History.StepTimes;
  row.Steps = static_cast<std::int64_t>(times.size());
  row.DurationS = times.empty() ? 0.0 : times.back() - times.front();
  // The table and the JSON show the impacts' figures, not each impact: a long run holds
  // thousands, and a row is kept for every run of a folder.
  figures.Stats.Impacts.Peaks.clear();
  figures.Stats.Impacts.Peaks.shrink_to_fit();
  row.Stats = std::move(figures.Stats);
  row.Spectral = figures.Spectral;
  return row;
}

FigureSource FiguresOf(const SeriesRow& row) {
  return FigureSource{row.Stats, row.Spectral};
}

SeriesRow ComputeSeriesRow(const fs::path& vrd, const LoadControl& control) {
  const fs::path file = Absolute(vrd);
  const std::string base = RunBase(file.string());
  // The run's own files before the load: when they change while it runs, the row is still
  // given but not kept, since it may mix the old files and the new.
  const std::vector<SourceStamp> before{StampOf(base + ".VRD"), StampOf(base + ".PTS"),
                                        StampOf(base + ".TXT")};
  std::vector<std::string> log;
  Messages messages;
  messages.AttachLog(&log);
  SeriesRow row;
  try {
    RunInputs inputs;
    const LoadedRun run =
        LoadRun(file, RunParts{.Series = true, .Spectra = true}, inputs, messages, control);
    row = SeriesRowOf(run, WholeRunFigures(run, inputs, messages, control.Cancel).Figures);

    const fs::path folder = fs::path(base).parent_path();
    std::vector<SourceStamp> sources{StampOf(base + ".VRD"), StampOf(base + ".PTS"),
                                     StampOf(base + ".TXT"),
                                     StampOf(folder / FileNameOnly(BoatFileName(run.Params)))};
    // The offset table of a spline hull or the slope table of a parametric one, when the boat
    // reads one (LoadRun looks it up by its bare name beside the run).
    const BoatRecord& boat = run.Scene.Boat;
    const std::string table = FileNameOnly(run.SplineName);
    if ((HullFormOf(boat) == HullForm::Spline || boat.SlopeTables != 0) && !table.empty()) {
      sources.push_back(StampOf(folder / table));
    }
    bool unchanged = true;
    for (std::size_t k = 0; k < before.size(); ++k) {
      unchanged = unchanged && SameState(before[k], sources[k]);
    }
    if (unchanged) {
      row.Sources = std::move(sources);
    }
  } catch (const LoadCancelled&) {
    throw;
  } catch (const Cancelled&) {
    throw LoadCancelled();  // stopped between the spectra's stages
  } catch (const std::exception& e) {
    row = SeriesRow{};
    row.File = file;
    row.Ok = false;
    row.Error = LoadFailure(e, file, log);
  }
  row.Name = fs::path(base).filename().string();
  for (const std::string& m : log) {
    row.Messages.push_back(MessageLine(m));
  }
  return row;
}

fs::path SeriesFolder(const fs::path& folder) {
  fs::path f = fs::absolute(folder).lexically_normal();
  if (f.filename().empty()) {
    f = f.parent_path();  // "runs/" is the folder "runs"
  }
  return f;
}

std::vector<SeriesRow> ComputeSeries(const std::vector<fs::path>& files,
                                     const SeriesOptions& options) {
  std::vector<SeriesRow> rows(files.size());
  std::mutex delivering;
  LoadControl control;
  control.Cancel = options.Cancel;
  const auto cancelled = [&] { return options.Cancel != nullptr && options.Cancel->load(); };
  // One run at a time per worker: its load (whose pass spreads over the cores by itself), its
  // statistics, then the next run; only the rows stay.
  const std::vector<std::exception_ptr> errors =
      ForEachOnCores(files.size(), options.Threads, [&](std::size_t i) {
        if (cancelled()) {
          return;
        }
        const fs::path vrd = Absolute(files[i]);
        std::optional<SeriesRow> cached;
        if (!options.CacheDir.empty()) {
          cached = ReadCachedRow(options.CacheDir, vrd);
        }
        SeriesRow row = cached ? std::move(*cached) : ComputeSeriesRow(vrd, control);
        if (!cached && row.Ok && !row.Sources.empty() && !options.CacheDir.empty()) {
          WriteCachedRow(options.CacheDir, row);
        }
        rows[i] = std::move(row);
        if (options.OnRow) {
          const std::lock_guard<std::mutex> lock(delivering);
          options.OnRow(i, rows[i]);
        }
      });
  if (cancelled()) {
    throw LoadCancelled();
  }
  RethrowFirst(errors);
  return rows;
}

namespace {

std::optional<double> None(const SeriesRow&) {
  return std::nullopt;
}

}  // namespace

const std::vector<SeriesColumnInfo>& SeriesColumns() {
  using R = const SeriesRow&;
  using C = SeriesColumn;
  // A column of a row's own fields, and one of a figure of its statistics.
  const auto field = [](C c, const char* title, const char* unit, bool numeric,
                        std::string (*text)(R), std::optional<double> (*number)(R)) {
    return SeriesColumnInfo{c, title, unit, numeric, nullptr, 0, text, number};
  };
  const auto figure = [](C c, const char* title, const char* path, int decimals) {
    const FigureInfo* f = FigureAt(path);
    assert(f != nullptr && "a column's figure is in the figure table");
    return SeriesColumnInfo{c, title, std::string(f->Unit), true, f, decimals, nullptr, nullptr};
  };
  static const std::vector<SeriesColumnInfo> kColumns{
      field(
          C::Run, "Run", "", false, [](R r) { return r.Name; }, None),
      field(
          C::Case, "Case", "", false, [](R r) { return r.Case.value_or("-"); }, None),
      field(
          C::BoatFile, "Boat file", "", false, [](R r) { return r.BoatFile; }, None),
      field(
          C::HullType, "Hull type", "", true, [](R r) { return std::to_string(r.HullType); },
          [](R r) -> std::optional<double> { return r.HullType; }),
      field(
          C::Length, "Length", "ft", true, [](R r) { return FixedFigure(r.LengthFt, 2); },
          [](R r) -> std::optional<double> { return r.LengthFt; }),
      field(
          C::Weight, "Weight", "lb", true,
          [](R r) {
            return r.WeightLb >= 0 && r.WeightLb < 1e15
                       ? GroupThousands(static_cast<std::uint64_t>(std::round(r.WeightLb)))
                       : FixedFigure(r.WeightLb, 0);
          },
          [](R r) -> std::optional<double> { return r.WeightLb; }),
      field(
          C::SeaState, "Sea state", "", false, [](R r) { return r.SeaStateName; }, None),
      field(
          C::WaveHeight, "Wave height", "ft", true, [](R r) { return Figure(r.WaveHeightFt, 2); },
          [](R r) { return r.WaveHeightFt; }),
      field(
          C::Heading, "Heading", "", false,
          [](R r) { return std::string(r.Heading ? HeadingName(*r.Heading) : "-"); }, None),
      figure(C::MeanSpeed, "Mean speed", "speed_kt.mean", 2),
      field(
          C::Duration, "Duration", "s", true, [](R r) { return FixedFigure(r.DurationS, 2); },
          [](R r) -> std::optional<double> { return r.DurationS; }),
      field(
          C::Steps, "Steps", "", true,
          [](R r) {
            return GroupThousands(static_cast<std::uint64_t>(std::max<std::int64_t>(r.Steps, 0)));
          },
          [](R r) -> std::optional<double> { return static_cast<double>(r.Steps); }),
      figure(C::HeaveSignificant, "Heave sig. DA", "heave_cycles.significant_double_amplitude", 3),
      figure(C::PitchSignificant, "Pitch sig. DA", "pitch_cycles.significant_double_amplitude", 3),
      figure(C::A110, "A1/10", "impacts.a1_10_g", 3),
      figure(C::HighestImpact, "Highest impact", "impacts.max_g", 3),
      figure(C::Vdv, "VDV", "exposure.vdv", 3),
      figure(C::MinutesToAction, "To EU action value", "exposure.minutes_to_action", 1),
  };
  return kColumns;
}

namespace {

const SeriesColumnInfo& ColumnInfo(SeriesColumn column) {
  const SeriesColumnInfo& info = SeriesColumns().at(static_cast<std::size_t>(column));
  assert(info.Column == column && "SeriesColumns lists the columns in their order");
  return info;
}

}  // namespace

std::optional<double> SeriesNumber(const SeriesRow& row, SeriesColumn column) {
  if (!row.Ok) {
    return std::nullopt;
  }
  const SeriesColumnInfo& info = ColumnInfo(column);
  return info.Figure != nullptr ? info.Figure->Get(FiguresOf(row)) : info.Number(row);
}

std::string SeriesCellText(const SeriesRow& row, SeriesColumn column) {
  if (column == SeriesColumn::Run) {
    return row.Name;
  }
  if (!row.Ok) {
    return column == SeriesColumn::Case ? row.Error : std::string();
  }
  const SeriesColumnInfo& info = ColumnInfo(column);
  return info.Figure != nullptr ? Figure(SeriesNumber(row, column), info.Decimals) : info.Text(row);
}

namespace {

// A text cell for sorting; empty when the row has no text there (the run could not be opened).
std::string SortText(const SeriesRow& row, SeriesColumn column) {
  if (!row.Ok && column != SeriesColumn::Run && column != SeriesColumn::Case) {
    return {};
  }
  return SeriesCellText(row, column);
}

// A cell of the CSV: numbers in full, text as shown, nothing where the table shows "-".
std::string CsvCell(const SeriesRow& row, SeriesColumn column) {
  if (ColumnInfo(column).Numeric) {
    const std::optional<double> v = SeriesNumber(row, column);
    return v ? ShortestText(*v) : std::string();
  }
  if (row.Ok && column == SeriesColumn::Case) {
    return CsvQuoted(row.Case.value_or(""));
  }
  if (row.Ok && column == SeriesColumn::Heading) {
    return row.Heading ? HeadingName(*row.Heading) : "";
  }
  return CsvQuoted(SeriesCellText(row, column));
}

}  // namespace

bool CellBefore(const std::optional<double>& x, const std::string& xText,
                const std::optional<double>& y, const std::string& yText, bool numeric,
                bool descending) {
  if (numeric) {
    if (!x || !y) {
      return x.has_value() && !y.has_value();  // the cell with a figure first
    }
    return descending ? *x > *y : *x < *y;
  }
  if (xText.empty() || yText.empty()) {
    return !xText.empty() && yText.empty();
  }
  // Letter case aside first, so that "b2" stands beside "B1"; then by the bytes, so that names
  // differing only in case still have an order.
  const std::string lx = Lower(xText);
  const std::string ly = Lower(yText);
  if (lx != ly) {
    return descending ? ly < lx : lx < ly;
  }
  return descending ? yText < xText : xText < yText;
}

bool SeriesRowBefore(const SeriesRow& a, const SeriesRow& b, SeriesColumn column, bool descending) {
  const bool numeric = ColumnInfo(column).Numeric;
  return CellBefore(SeriesNumber(a, column), numeric ? std::string() : SortText(a, column),
                    SeriesNumber(b, column), numeric ? std::string() : SortText(b, column), numeric,
                    descending);
}

std::vector<std::size_t> SeriesOrder(const std::vector<SeriesRow>& rows, SeriesColumn column,
                                     bool descending) {
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
    return SeriesRowBefore(rows[i], rows[j], column, descending);
  });
  return order;
}

std::string SeriesCsv(const std::vector<SeriesRow>& rows, const std::vector<std::size_t>& order) {
  std::string csv;
  const auto& columns = SeriesColumns();
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const SeriesColumnInfo& c = columns[k];
    csv += (k > 0 ? "," : "") + CsvQuoted(c.Unit.empty() ? c.Title : c.Title + " (" + c.Unit + ")");
  }
  csv += "\n";
  for (const std::size_t i : order) {
    for (std::size_t k = 0; k < columns.size(); ++k) {
      csv += (k > 0 ? "," : "") + CsvCell(rows.at(i), columns[k].Column);
    }
    csv += "\n";
  }
  return csv;
}

}  // namespace vrd
