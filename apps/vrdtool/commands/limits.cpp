// vrdtool limits FOLDER --criterion KEY<=L [--criterion ...] [--json | --csv] [--no-cache]: the
// operating limits of a design series: in each sea its runs were made in, the speed up to which
// every criterion on their figures holds, from the rows of `vrdtool series` (and its cache).
#include <algorithm>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/json.h"
#include "analysis/limits.h"
#include "analysis/stats.h"
#include "common.h"

namespace vrd::tool {

namespace {

struct LimitsCommandOptions {
  std::string folder;
  std::vector<std::string> criteria;
  bool json = false;
  bool csv = false;
  bool noCache = false;
};

// The limits as text: the criteria, a line per condition with the permitted speed and each
// criterion's limit, aligned in columns, then what the statuses shown mean and the runs that
// could not be opened.
void PrintTable(const FolderRows& folder, const OperatingLimits& limits) {
  const std::vector<LimitCriterion>& criteria = limits.Criteria;
  const std::size_t opened = folder.Rows.size() - limits.Skipped.size();
  std::cout << "Operating limits of " << folder.Folder.string() << ": " << limits.Conditions.size()
            << (limits.Conditions.size() == 1 ? " condition of " : " conditions of ") << opened
            << (opened == 1 ? " run" : " runs") << ", each at its mean speed\n";
  std::cout << "Criteria:\n";
  for (std::size_t k = 0; k < criteria.size(); ++k) {
    std::cout << "  " << k + 1 << ". " << CriterionDescription(criteria[k]) << "\n";
  }
  const std::vector<LimitsColumn> columns = LimitsTableColumns(criteria.size());
  std::vector<std::vector<std::string>> cells(1);
  for (const LimitsColumn& c : columns) {
    cells[0].push_back(c.Unit.empty() ? c.Title : c.Title + " (" + c.Unit + ")");
  }
  std::set<LimitStatus> shown;
  for (const LimitCondition& c : limits.Conditions) {
    cells.push_back(LimitsTableCells(c));
    shown.insert(c.PermittedStatus);
    for (const CriterionLimit& l : c.Limits) {
      shown.insert(l.Status);
    }
  }
  std::vector<std::size_t> width(columns.size(), 0);
  for (const auto& line : cells) {
    for (std::size_t k = 0; k < line.size(); ++k) {
      width[k] = std::max(width[k], line[k].size());
    }
  }
  std::cout << "\n";
  for (const auto& line : cells) {
    std::string text;
    for (std::size_t k = 0; k < line.size(); ++k) {
      const std::string pad(width[k] - line[k].size(), ' ');
      text += (k > 0 ? "  " : "") + (columns[k].Numeric ? pad + line[k] : line[k] + pad);
    }
    while (!text.empty() && text.back() == ' ') {
      text.pop_back();
    }
    std::cout << text << "\n";
  }
  if (limits.Conditions.empty()) {
    std::cout << "(no run of the folder could be opened)\n";
  }
  std::cout << "\nPermitted: the least limit of the criteria, set by the criterion numbered under "
               "\"Limited by\". The statuses:\n";
  for (const LimitStatus s : shown) {
    std::cout << "  " << LimitStatusText(s) << ": " << LimitStatusMeaning(s) << "\n";
  }
  if (!limits.Skipped.empty()) {
    std::cout << "\nRuns that cannot be opened (left out):\n";
    for (const std::size_t i : limits.Skipped) {
      std::cout << "  " << folder.Rows[i].Name << ": " << folder.Rows[i].Error << "\n";
    }
  }
}

void Limits(const LimitsCommandOptions& o) {
  // The criteria are read before the folder: a mistake in one is reported at once.
  std::vector<LimitCriterion> criteria;
  try {
    criteria = ParseCriteria(o.criteria);
  } catch (const CriterionError& e) {
    throw UsageError(e.what());
  }
  const FolderRows folder = ComputeFolderRows(o.folder, o.noCache);
  const OperatingLimits limits = ComputeLimits(folder.Rows, criteria);
  if (o.json) {
    // Names come from the file system and the run files: bytes that are not UTF-8 are replaced
    // rather than refused.
    std::cout << LimitsJson(folder.Folder.string(), limits, folder.Rows)
                     .dump(2, ' ', false, Json::error_handler_t::replace)
              << "\n";
    return;
  }
  if (o.csv) {
    for (const std::size_t i : limits.Skipped) {
      std::cerr << "vrdtool: message: left out: " << folder.Rows[i].Error << "\n";
    }
    std::cout << CsvLine(LimitsCsvHeader(limits));
    for (const LimitCondition& c : limits.Conditions) {
      std::cout << CsvLine(LimitsCsvFields(limits, c));
    }
    return;
  }
  PrintTable(folder, limits);
}

}  // namespace

void AddLimitsCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "limits",
      "Operating limits of a design series: in each sea of its runs, the speed up to which every "
      "criterion on their figures holds");
  auto o = std::make_shared<LimitsCommandOptions>();
  cmd->add_option("FOLDER", o->folder, "folder of the runs (.VRD), as for vrdtool series")
      ->required();
  cmd->add_option("--criterion", o->criteria,
                  "KEY<=LIMIT or KEY>=LIMIT: KEY a figure of vrdtool stats --json as its dotted "
                  "path, LIMIT in its unit; quoted for the shell, e.g. --criterion "
                  "'impacts.a1_10_g<=1.5'; repeat for more (the first wins a tie)")
      ->required()
      ->allow_extra_args(false);
  auto* csv = cmd->add_flag("--csv", o->csv, "a header line, then one CSV row per condition");
  cmd->add_flag("--json", o->json,
                "one JSON object: the criteria, every condition with its runs and limits, the "
                "runs that cannot be opened")
      ->excludes(csv);
  cmd->add_flag("--no-cache", o->noCache,
                "compute every run again, and leave the cache of unchanged runs alone");
  cmd->footer(
      "Example: vrdtool limits series --criterion 'impacts.a1_10_g<=1.5' --criterion "
      "'exposure.vdv<=9.1'\nEach run stands at its mean speed; in each sea (sea state, heading, "
      "wave height) the first run, in rising speed, that fails a criterion sets its limit.\n");
  cmd->callback([o] { Limits(*o); });
}

}  // namespace vrd::tool
