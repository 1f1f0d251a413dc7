// vrdtool series FOLDER [--json | --csv] [--no-cache]: the runs table of a folder, one row per
// run in name order (what the run is and its figures over the whole run), the runs analysed at
// the same time on all cores, rows of unchanged runs taken from the user's cache.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/printouts.h"
#include "analysis/series.h"
#include "common.h"

namespace vrd::tool {

namespace {

namespace fs = std::filesystem;

struct SeriesCommandOptions {
  std::string folder;
  bool json = false;
  bool csv = false;
  bool noCache = false;
};

void Series(const SeriesCommandOptions& o) {
  const auto [folder, rows] = ComputeFolderRows(o.folder, o.noCache);
  if (o.json) {
    std::cout << SeriesJsonText(folder, rows);
  } else if (o.csv) {
    std::cout << SeriesCsvText(rows);
  } else {
    std::cout << SeriesTableText(folder, rows);
  }
}

}  // namespace

void AddSeriesCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "series",
      "The runs table of a folder: each run's boat, sea and figures (motions, impacts, exposure, "
      "spectra)");
  auto o = std::make_shared<SeriesCommandOptions>();
  cmd->add_option("FOLDER", o->folder, "folder of the runs (.VRD)")->required();
  auto* csv = cmd->add_flag("--csv", o->csv, "a header line, then one CSV row per run");
  cmd->add_flag("--json", o->json, "one JSON object: the folder and a row per run")->excludes(csv);
  cmd->add_flag("--no-cache", o->noCache,
                "compute every run again, and leave the cache of unchanged runs alone");
  cmd->callback([o] { Series(*o); });
}

}  // namespace vrd::tool
