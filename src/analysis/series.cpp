// The rows of a design series; see series.h.
#include "analysis/series.h"

#include <algorithm>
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

// Why a run could not be opened, on one line naming the file. A load ended by a missing boat
// file or history reported which file in its message (the last one of that kind); the file
// errors name theirs; the faults of the arithmetic and of the run's fields name none, so the run
// file is put before them.
std::string LoadFailure(const std::exception& e, const fs::path& vrd,
                        const std::vector<std::string>& log) {
  if (dynamic_cast<const RunNotLoaded*>(&e) != nullptr) {
    const std::string kind = e.what();
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
      if (it->compare(0, kind.size(), kind) == 0) {
        return MessageLine(*it);
      }
    }
    return kind + ": " + vrd.string();
  }
  if (dynamic_cast<const OldHistoryFormat*>(&e) != nullptr) {
    return std::string(kOldFormat) + ": " + FullPath(ResolvePath(RunBase(vrd.string()) + ".PTS"));
  }
  if (dynamic_cast<const InOutError*>(&e) != nullptr) {
    return MessageLine(e.what());
  }
  return MessageLine(vrd.string() + ": " + e.what());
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

RunFigures FiguresOf(const SeriesRow& row) {
  return RunFigures{row.Stats, row.Spectral};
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

const std::vector<SeriesColumnInfo>& SeriesColumns() {
  static const std::vector<SeriesColumnInfo> kColumns{
      {SeriesColumn::Run, "Run", "", false},
      {SeriesColumn::Case, "Case", "", false},
      {SeriesColumn::BoatFile, "Boat file", "", false},
      {SeriesColumn::HullType, "Hull type", "", true},
      {SeriesColumn::Length, "Length", "ft", true},
      {SeriesColumn::Weight, "Weight", "lb", true},
      {SeriesColumn::SeaState, "Sea state", "", false},
      {SeriesColumn::WaveHeight, "Wave height", "ft", true},
      {SeriesColumn::Heading, "Heading", "", false},
      {SeriesColumn::MeanSpeed, "Mean speed", "kt", true},
      {SeriesColumn::Duration, "Duration", "s", true},
      {SeriesColumn::Steps, "Steps", "", true},
      {SeriesColumn::HeaveSignificant, "Heave sig. DA", "ft", true},
      {SeriesColumn::PitchSignificant, "Pitch sig. DA", "deg", true},
      {SeriesColumn::A110, "A1/10", "g", true},
      {SeriesColumn::HighestImpact, "Highest impact", "g", true},
      {SeriesColumn::Vdv, "VDV", "m/s^1.75", true},
      {SeriesColumn::MinutesToAction, "To EU action value", "min", true},
  };
  return kColumns;
}

std::optional<double> SeriesNumber(const SeriesRow& row, SeriesColumn column) {
  if (!row.Ok) {
    return std::nullopt;
  }
  const RunStats& s = row.Stats;
  switch (column) {
    case SeriesColumn::HullType:
      return row.HullType;
    case SeriesColumn::Length:
      return row.LengthFt;
    case SeriesColumn::Weight:
      return row.WeightLb;
    case SeriesColumn::WaveHeight:
      return row.WaveHeightFt;
    case SeriesColumn::MeanSpeed:
      return s.Steps > 0 ? std::optional(s.SpeedKt.Mean) : std::nullopt;
    case SeriesColumn::Duration:
      return row.DurationS;
    case SeriesColumn::Steps:
      return static_cast<double>(row.Steps);
    case SeriesColumn::HeaveSignificant:
      return s.HeaveCycles.SignificantDoubleAmplitude;
    case SeriesColumn::PitchSignificant:
      return s.PitchCycles.SignificantDoubleAmplitude;
    case SeriesColumn::A110:
      return s.Impacts.A1_10G;
    case SeriesColumn::HighestImpact:
      return s.Impacts.MaxG;
    case SeriesColumn::Vdv:
      return s.Exposure.Vdv;
    case SeriesColumn::MinutesToAction:
      return s.Exposure.MinutesToAction;
    case SeriesColumn::Run:
    case SeriesColumn::Case:
    case SeriesColumn::BoatFile:
    case SeriesColumn::SeaState:
    case SeriesColumn::Heading:
      return std::nullopt;
  }
  return std::nullopt;
}

std::string SeriesCellText(const SeriesRow& row, SeriesColumn column) {
  if (column == SeriesColumn::Run) {
    return row.Name;
  }
  if (!row.Ok) {
    return column == SeriesColumn::Case ? row.Error : std::string();
  }
  switch (column) {
    case SeriesColumn::Case:
      return row.Case.value_or("-");
    case SeriesColumn::BoatFile:
      return row.BoatFile;
    case SeriesColumn::HullType:
      return std::to_string(row.HullType);
    case SeriesColumn::Length:
      return FixedFigure(row.LengthFt, 2);
    case SeriesColumn::Weight:
      return row.WeightLb >= 0 && row.WeightLb < 1e15
                 ? GroupThousands(static_cast<std::uint64_t>(std::round(row.WeightLb)))
                 : FixedFigure(row.WeightLb, 0);
    case SeriesColumn::SeaState:
      return row.SeaStateName;
    case SeriesColumn::WaveHeight:
      return Figure(row.WaveHeightFt, 2);
    case SeriesColumn::Heading:
      return row.Heading ? HeadingName(*row.Heading) : "-";
    case SeriesColumn::MeanSpeed:
      return Figure(SeriesNumber(row, column), 2);
    case SeriesColumn::Duration:
      return FixedFigure(row.DurationS, 2);
    case SeriesColumn::Steps:
      return GroupThousands(static_cast<std::uint64_t>(std::max<std::int64_t>(row.Steps, 0)));
    case SeriesColumn::MinutesToAction:
      return Figure(SeriesNumber(row, column), 1);
    case SeriesColumn::HeaveSignificant:
    case SeriesColumn::PitchSignificant:
    case SeriesColumn::A110:
    case SeriesColumn::HighestImpact:
    case SeriesColumn::Vdv:
      return Figure(SeriesNumber(row, column), 3);
    case SeriesColumn::Run:
      break;
  }
  return row.Name;
}

namespace {

// A text cell for sorting; empty when the row has no text there (the run could not be opened).
std::string SortText(const SeriesRow& row, SeriesColumn column) {
  if (!row.Ok && column != SeriesColumn::Run && column != SeriesColumn::Case) {
    return {};
  }
  return SeriesCellText(row, column);
}

bool Numeric(SeriesColumn column) {
  for (const SeriesColumnInfo& c : SeriesColumns()) {
    if (c.Column == column) {
      return c.Numeric;
    }
  }
  return false;
}

// A cell of the CSV: numbers in full, text as shown, nothing where the table shows "-".
std::string CsvCell(const SeriesRow& row, SeriesColumn column) {
  if (Numeric(column)) {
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

bool SeriesRowBefore(const SeriesRow& a, const SeriesRow& b, SeriesColumn column, bool descending) {
  if (Numeric(column)) {
    const std::optional<double> x = SeriesNumber(a, column);
    const std::optional<double> y = SeriesNumber(b, column);
    if (!x || !y) {
      return x.has_value() && !y.has_value();  // the row with a figure first
    }
    return descending ? *x > *y : *x < *y;
  }
  const std::string x = SortText(a, column);
  const std::string y = SortText(b, column);
  if (x.empty() || y.empty()) {
    return !x.empty() && y.empty();
  }
  // Letter case aside first, so that "b2" stands beside "B1"; then by the bytes, so that names
  // differing only in case still have an order.
  const std::string lx = Lower(x);
  const std::string ly = Lower(y);
  if (lx != ly) {
    return descending ? ly < lx : lx < ly;
  }
  return descending ? y < x : x < y;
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
