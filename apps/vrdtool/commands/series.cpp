// vrdtool series FOLDER [--json | --csv] [--no-cache]: the runs table of a folder, one row per
// run in name order (what the run is and its figures over the whole run), the runs analysed at
// the same time on all cores, rows of unchanged runs taken from the user's cache.
#include <algorithm>
#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/printouts.h"
#include "analysis/series.h"
#include "analysis/series_cache.h"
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

// Each worker loads one run after another, each taking and freeing some tens of MB. By default
// the C library hands blocks that large back to the system at once, and the next run gets them
// again as fresh pages, each faulted in and zeroed: half the time of a folder went there. Kept in
// the process's heap instead, they are reused run after run; the peak stays that of the runs in
// flight (each worker's heap holds at most one run's memory at a time).
void ReuseFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

void Series(const SeriesCommandOptions& o) {
  ReuseFreedMemory();
  const fs::path folder = SeriesFolder(o.folder);
  const std::vector<fs::path> files = RunFilesIn(folder);
  SeriesOptions options;
  if (!o.noCache) {
    options.CacheDir = DefaultSeriesCacheDir();
  }
  const std::vector<SeriesRow> rows = ComputeSeries(files, options);
  for (const SeriesRow& r : rows) {
    for (const std::string& m : r.Messages) {
      std::cerr << "vrdtool: message: " << m << "\n";
    }
  }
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
      "The runs table of a folder: each run's boat, sea and figures (motions, impacts, exposure)");
  auto o = std::make_shared<SeriesCommandOptions>();
  cmd->add_option("FOLDER", o->folder, "folder of the runs (.VRD)")->required();
  auto* csv = cmd->add_flag("--csv", o->csv, "a header line, then one CSV row per run");
  cmd->add_flag("--json", o->json, "one JSON object: the folder and a row per run")->excludes(csv);
  cmd->add_flag("--no-cache", o->noCache,
                "compute every run again, and leave the cache of unchanged runs alone");
  cmd->callback([o] { Series(*o); });
}

}  // namespace vrd::tool
