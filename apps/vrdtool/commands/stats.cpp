// vrdtool stats RUN.VRD... [--from T0] [--to T1] [--json | --csv]: the seakeeping statistics of
// runs, with their spectral figures. One run: a table with a unit on every line, or one JSON
// object. Several runs (a design series): one CSV row per run, the runs computed at the same time
// on all cores.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/run_spectra.h"
#include "analysis/stats.h"
#include "common.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "core/text.h"
#include "files/data_files.h"
#include "files/history.h"
#include "files/names.h"
#include "sea/sea.h"
#include "stats_output.h"

namespace vrd::tool {

namespace {

struct StatsOptions {
  std::vector<std::string> files;
  bool csv = false;
  bool json = false;
  double from = -std::numeric_limits<double>::infinity();  // s
  double to = std::numeric_limits<double>::infinity();     // s
};

// The statistics of one run and, when asked for, the spectral figures beside them.
struct RunFigures {
  RunStats Stats;
  SpectralStats Spectral;
};

// The spectral figures of the history's range, in the sea of the run file beside it. A history
// whose run file cannot be read still has its motions' figures; the wave's are empty, and one
// message says why.
SpectralStats SpectralOf(const TimeHistory& h, const std::string& base, double from, double to,
                         Messages& messages) {
  const std::string file = h.Path.string();
  SeaModel sea;
  bool seaKnown = true;
  try {
    RunParams run{};
    ReadRunFile(ResolvePath(base + ".VRD"), run);
    SetUpSea(run, sea, messages);
  } catch (const std::exception& e) {
    messages.Report(file + ": the wave at the boat needs the run's sea (" + e.what() +
                    "): its spectral figures are empty");
    sea = SeaModel{};
    sea.Flat = true;
    seaKnown = false;
  }
  const RangeSpectra range = HistorySpectraOf(h, sea, from, to, messages);
  if (const auto shortfall = SpectraShortfall(range)) {
    messages.Report(file + ": " + *shortfall + ": the spectral figures are empty");
  }
  SpectralStats s = SpectralStatsOf(range);
  if (!seaKnown) {
    s.Wave.reset();
  }
  return s;
}

// The statistics of one run, read on the calling thread with a log of its own; then, when
// `spectral`, its spectral figures from a pass of their own, once the statistics' series has
// gone.
RunFigures RunStatsOf(const std::string& file, double from, double to, bool spectral,
                      MessageLog& log) {
  TimeHistory h;
  const std::string base = RunBase(file);
  OpenToolHistory(h, base, log.messages);
  RunFigures r;
  r.Stats = ComputeRunStats(ReadRunSeries(h, from, to));
  ReportStatsNotes(r.Stats, h.Path.string(), log.messages);
  if (spectral) {
    r.Spectral = SpectralOf(h, base, from, to, log.messages);
  }
  return r;
}

// One figure as JSON: null when empty or not a number.
Json Figure(const std::optional<double>& v) {
  return v && std::isfinite(*v) ? Json(*v) : Json(nullptr);
}

Json SeriesJson(const RunStats& r, const SeriesStats& s) {
  const auto f = [&](double v) { return Figure(r.Steps > 0 ? std::optional(v) : std::nullopt); };
  Json j = Json::object();
  j["mean"] = f(s.Mean);
  j["std"] = f(s.Std);
  j["min"] = f(s.Min);
  j["t_min"] = f(s.TMin);
  j["max"] = f(s.Max);
  j["t_max"] = f(s.TMax);
  return j;
}

Json CyclesJson(const CycleStats& c) {
  Json j = Json::object();
  j["n"] = c.N;
  j["mean_double_amplitude"] = Figure(c.MeanDoubleAmplitude);
  j["significant_double_amplitude"] = Figure(c.SignificantDoubleAmplitude);
  j["mean_period_s"] = Figure(c.MeanPeriod);
  return j;
}

Json StatsJson(const RunStats& r) {
  Json j = Json::object();
  j["speed_kt"] = SeriesJson(r, r.SpeedKt);
  j["heave_ft"] = SeriesJson(r, r.HeaveFt);
  j["pitch_deg"] = SeriesJson(r, r.PitchDeg);
  j["accel_g"] = SeriesJson(r, r.AccelG);
  j["heave_cycles"] = CyclesJson(r.HeaveCycles);
  j["pitch_cycles"] = CyclesJson(r.PitchCycles);
  Json i = Json::object();
  i["n"] = r.Impacts.N;
  i["per_minute"] = Figure(r.Impacts.PerMinute);
  i["max_g"] = Figure(r.Impacts.MaxG);
  i["a1_3_g"] = Figure(r.Impacts.A1_3G);
  i["a1_10_g"] = Figure(r.Impacts.A1_10G);
  i["a1_100_g"] = Figure(r.Impacts.A1_100G);
  j["impacts"] = i;
  Json e = Json::object();
  e["rms_wk"] = Figure(r.Exposure.RmsWk);
  e["crest_factor"] = Figure(r.Exposure.CrestFactor);
  e["vdv"] = Figure(r.Exposure.Vdv);
  e["msdv"] = Figure(r.Exposure.Msdv);
  e["minutes_to_action"] = Figure(r.Exposure.MinutesToAction);
  e["minutes_to_limit"] = Figure(r.Exposure.MinutesToLimit);
  j["exposure"] = e;
  return j;
}

// What `vrdtool stats` prints of a run: the statistics, then the spectral figures under
// "spectral".
Json RunJson(const RunFigures& r) {
  Json j = StatsJson(r.Stats);
  j["spectral"] = SpectralJson(r.Spectral);
  return j;
}

// A JSON value as a CSV field: numbers in their shortest text, null as an empty field.
std::string CsvField(const Json& v) {
  if (v.is_null()) {
    return "";
  }
  if (v.is_number_integer()) {
    return std::to_string(v.get<long long>());
  }
  return ShortestText(v.get<double>());
}

// The CSV columns are the JSON object's leaves, named by their keys joined with "_"
// (speed_kt_mean, impacts_a1_3_g, spectral_heave_tz_s).
void CsvRow(const Json& j, std::vector<std::string>* header, std::vector<std::string>& fields,
            const std::string& prefix = "") {
  for (const auto& [key, value] : j.items()) {
    std::string name = prefix;
    name.append(prefix.empty() ? "" : "_").append(key);
    if (value.is_object()) {
      CsvRow(value, header, fields, name);
      continue;
    }
    if (header != nullptr) {
      header->push_back(name);
    }
    fields.push_back(CsvField(value));
  }
}

void PrintTable(const std::string& file, const RunFigures& r) {
  std::cout << "Statistics of " << file << "\n";
  const std::vector<StatsRow> rows = StatsTable(r.Stats, r.Spectral);
  // The values line up after the longest label.
  std::size_t width = 34;
  for (const StatsRow& row : rows) {
    width = std::max(width, row.Label.size() + 3);
  }
  std::string group;
  for (const StatsRow& row : rows) {
    if (row.Group != group) {
      group = row.Group;
      std::cout << group << "\n";
    }
    std::string label = "  " + row.Label;
    label.resize(std::max<std::size_t>(label.size() + 1, width), ' ');
    std::cout << label << std::string(row.Value.size() < 12 ? 12 - row.Value.size() : 0, ' ')
              << row.Value << " " << row.Unit << "\n";
  }
  std::cout << "The spectral periods are periods of encounter: the wave is taken at the moving "
               "boat.\n";
}

// The statistics of every run (with their spectral figures when `spectral`), computed at the same
// time on the machine's cores. Afterwards each run's messages go to stderr in the order of the
// runs, and the first failure is raised after the messages of the runs before it and its own.
std::vector<RunFigures> AllRunStats(const StatsOptions& o, bool spectral) {
  const std::size_t n = o.files.size();
  std::vector<RunFigures> out(n);
  std::vector<std::unique_ptr<MessageLog>> logs(n);
  for (auto& log : logs) {
    log = std::make_unique<MessageLog>();
  }
  const std::vector<std::exception_ptr> errors = ForEachOnCores(n, 0, [&](std::size_t i) {
    out[i] = RunStatsOf(o.files[i], o.from, o.to, spectral, *logs[i]);
  });
  for (std::size_t i = 0; i < n; ++i) {
    for (const std::string& message : logs[i]->log) {
      std::cerr << "vrdtool: message: " << MessageLine(message) << "\n";
    }
    if (errors[i]) {
      std::rethrow_exception(errors[i]);
    }
  }
  return out;
}

void Stats(const StatsOptions& o) {
  if (std::isnan(o.from) || std::isnan(o.to)) {
    throw ToolError("--from and --to must be times in seconds");
  }
  const std::vector<RunFigures> stats = AllRunStats(o, true);
  if (o.json) {
    Json all = Json::array();
    for (const RunFigures& r : stats) {
      all.push_back(RunJson(r));
    }
    std::cout << (stats.size() == 1 ? all[0] : all).dump(2) << "\n";
    return;
  }
  if (o.csv || stats.size() > 1) {
    std::vector<std::string> header{"run", "t0_s", "t1_s", "steps"};
    for (std::size_t i = 0; i < stats.size(); ++i) {
      const RunStats& r = stats[i].Stats;
      std::vector<std::string> fields{CsvQuoted(o.files[i]), r.Steps > 0 ? ShortestText(r.T0) : "",
                                      r.Steps > 0 ? ShortestText(r.T1) : "",
                                      std::to_string(r.Steps)};
      CsvRow(RunJson(stats[i]), i == 0 ? &header : nullptr, fields);
      if (i == 0) {
        for (std::size_t k = 0; k < header.size(); ++k) {
          std::cout << (k > 0 ? "," : "") << header[k];
        }
        std::cout << "\n";
      }
      for (std::size_t k = 0; k < fields.size(); ++k) {
        std::cout << (k > 0 ? "," : "") << fields[k];
      }
      std::cout << "\n";
    }
    return;
  }
  PrintTable(o.files[0], stats[0]);
}

}  // namespace

// The statistics as the other commands print them beside their own output; see stats_output.h.
Json StatsObject(const RunStats& r) {
  return StatsJson(r);
}

std::vector<RunStats> StatsOfRuns(const std::vector<std::string>& files, double from, double to) {
  StatsOptions o;
  o.files = files;
  o.from = from;
  o.to = to;
  std::vector<RunStats> stats;
  for (RunFigures& r : AllRunStats(o, false)) {
    stats.push_back(std::move(r.Stats));
  }
  return stats;
}

void AppendStatsCsv(const Json& stats, std::vector<std::string>* header,
                    std::vector<std::string>& fields) {
  CsvRow(stats, header, fields);
}

std::string CsvText(const std::string& s) {
  return CsvQuoted(s);
}

void AddStatsCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "stats",
      "Seakeeping statistics: motions, impacts (A1/3, A1/10, A1/100), vibration exposure and "
      "spectral figures");
  auto o = std::make_shared<StatsOptions>();
  cmd->add_option("RUN", o->files, "run files (.VRD) or time histories (.PTS)")->required();
  auto* csv = cmd->add_flag("--csv", o->csv, "one CSV row per run with a header line");
  cmd->add_flag("--json", o->json, "JSON: one object per run (an array for several)")
      ->excludes(csv);
  cmd->add_option("--from", o->from, "first time to include, s (default: the run's start)");
  cmd->add_option("--to", o->to, "last time to include, s (default: the run's end)");
  cmd->callback([o] { Stats(*o); });
}

}  // namespace vrd::tool
