// vrdtool series FOLDER [--json | --csv] [--no-cache]: the runs table of a folder, one row per
// run in name order (what the run is and its figures over the whole run), the runs analysed at
// the same time on all cores, rows of unchanged runs taken from the user's cache.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/json.h"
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

void PrintCsv(const std::vector<SeriesRow>& rows) {
  std::cout << CsvLine(SeriesCsvHeader());
  for (const SeriesRow& r : rows) {
    std::cout << CsvLine(SeriesCsvFields(r));
  }
}

// The runs table as text: a header with the units, one line per run, numbers aligned right.
void PrintTable(const fs::path& folder, const std::vector<SeriesRow>& rows) {
  const auto& columns = SeriesColumns();
  std::vector<std::vector<std::string>> cells(rows.size() + 1);
  for (const SeriesColumnInfo& c : columns) {
    cells[0].push_back(c.Unit.empty() ? c.Title : c.Title + " (" + c.Unit + ")");
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (const SeriesColumnInfo& c : columns) {
      cells[i + 1].push_back(SeriesCellText(rows[i], c.Column));
    }
  }
  std::vector<std::size_t> width(columns.size(), 0);
  for (const auto& line : cells) {
    for (std::size_t k = 0; k < line.size(); ++k) {
      width[k] = std::max(width[k], line[k].size());
    }
  }
  std::cout << "Runs of " << folder.string() << ": " << rows.size()
            << (rows.size() == 1 ? " run" : " runs") << "\n";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::string line;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const std::string& text = cells[i][k];
      // A run that cannot be opened: its error in place of the figures, to the end of the line.
      if (i > 0 && !rows[i - 1].Ok && columns[k].Column == SeriesColumn::Case) {
        line += "  " + text;
        break;
      }
      const std::string pad(width[k] - text.size(), ' ');
      line += (k > 0 ? "  " : "") + (columns[k].Numeric ? pad + text : text + pad);
    }
    while (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
    std::cout << line << "\n";
  }
}

void Series(const SeriesCommandOptions& o) {
  const auto [folder, rows] = ComputeFolderRows(o.folder, o.noCache);
  if (o.json) {
    Json j = Json::object();
    j["folder"] = folder.string();
    j["runs"] = Json::array();
    for (const SeriesRow& r : rows) {
      j["runs"].push_back(SeriesRowJson(r));
    }
    // Names come from the file system and the run files: bytes that are not UTF-8 are replaced
    // rather than refused.
    std::cout << j.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
  } else if (o.csv) {
    PrintCsv(rows);
  } else {
    PrintTable(folder, rows);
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
