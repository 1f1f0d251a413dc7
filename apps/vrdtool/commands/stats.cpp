// vrdtool stats RUN.VRD... [--from T0] [--to T1] [--json | --csv]: the seakeeping statistics of
// runs, with their spectral figures. One run: a table with a unit on every line, or one JSON
// object. Several runs (a design series): one CSV row per run, the runs computed at the same time
// on all cores.
#include <cmath>
#include <exception>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/figures.h"
#include "analysis/printouts.h"
#include "analysis/run_figures.h"
#include "common.h"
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

void Stats(const StatsOptions& o) {
  if (std::isnan(o.from) || std::isnan(o.to)) {
    throw UsageError("--from and --to must be times in seconds");
  }
  const std::vector<RunFigures> stats = FiguresOfRuns(o.files, o.from, o.to, true);
  if (o.json) {
    std::cout << StatsJsonText(stats);
  } else if (o.csv || stats.size() > 1) {
    std::cout << StatsCsvText(o.files, stats);
  } else {
    std::cout << StatsTableText(o.files[0], stats[0]);
  }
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
