// vrdtool stats RUN.VRD... [--from T0] [--to T1] [--json | --csv]: the seakeeping statistics of
// runs, with their spectral figures. One run: a table with a unit on every line, or one JSON
// object. Several runs (a design series): one CSV row per run, the runs computed at the same time
// on all cores.
#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/figures.h"
#include "analysis/json.h"
#include "analysis/run_figures.h"
#include "common.h"
#include "core/numbers.h"
#include "core/text.h"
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

void PrintTable(const std::string& file, const RunFigures& r) {
  std::cout << "Statistics of " << file << "\n";
  const std::vector<FigureLine> lines =
      FigureLines(r, FigureTableOptions{.Output = kStatsOutput, .Range = true});
  // The values line up after the longest label.
  std::size_t width = 34;
  for (const FigureLine& line : lines) {
    width = std::max(width, line.Label.size() + 3);
  }
  std::string group;
  for (const FigureLine& line : lines) {
    if (line.Group != group) {
      group = line.Group;
      std::cout << group << "\n";
    }
    const std::string& value = line.Values.front();
    std::string label = "  " + line.Label;
    label.resize(std::max<std::size_t>(label.size() + 1, width), ' ');
    std::cout << label << std::string(value.size() < 12 ? 12 - value.size() : 0, ' ') << value
              << " " << line.Unit << "\n";
  }
  std::cout << "The spectral periods are periods of encounter: the wave is taken at the moving "
               "boat.\n";
}

void Stats(const StatsOptions& o) {
  if (std::isnan(o.from) || std::isnan(o.to)) {
    throw UsageError("--from and --to must be times in seconds");
  }
  const std::vector<RunFigures> stats = FiguresOfRuns(o.files, o.from, o.to, true);
  if (o.json) {
    Json all = Json::array();
    for (const RunFigures& r : stats) {
      all.push_back(FiguresJson(r, kStatsOutput));
    }
    std::cout << (stats.size() == 1 ? all[0] : all).dump(2) << "\n";
    return;
  }
  if (o.csv || stats.size() > 1) {
    std::vector<std::string> header{"run", "t0_s", "t1_s", "steps"};
    AppendFigureColumns(kStatsOutput, header);
    std::cout << CsvLine(header);
    for (std::size_t i = 0; i < stats.size(); ++i) {
      const RunStats& r = stats[i].Stats;
      std::vector<std::string> fields{CsvQuoted(o.files[i]), r.Steps > 0 ? ShortestText(r.T0) : "",
                                      r.Steps > 0 ? ShortestText(r.T1) : "",
                                      std::to_string(r.Steps)};
      AppendFigureFields(stats[i], kStatsOutput, fields);
      std::cout << CsvLine(fields);
    }
    return;
  }
  PrintTable(o.files[0], stats[0]);
}

}  // namespace

std::vector<RunFigures> FiguresOfRuns(const std::vector<std::string>& files, double from, double to,
                                      bool spectral) {
  std::vector<RunFiguresOutcome> outcomes = FiguresOfRunFiles(files, from, to, spectral);
  std::vector<RunFigures> out;
  out.reserve(outcomes.size());
  for (RunFiguresOutcome& r : outcomes) {
    for (const std::string& message : r.Messages) {
      std::cerr << "vrdtool: message: " << MessageLine(message) << "\n";
    }
    if (r.Error) {
      std::rethrow_exception(r.Error);
    }
    out.push_back(std::move(r.Figures));
  }
  return out;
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
