// vrdtool compare BASE.VRD OTHER.VRD... [--from T0] [--to T1] [--json | --csv]: the statistics
// of runs side by side, each with its difference to the first run's, in the figure's unit and in
// per cent of the base's figure.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/figures.h"
#include "analysis/json.h"
#include "common.h"
#include "core/numbers.h"
#include "core/text.h"
#include "stats_output.h"

namespace vrd::tool {

namespace {

// One instance is filled by the parser and then read by Compare. files[0] is the base, and the
// order of files is also the order of the columns and rows: the printing code pairs files[i] with
// stats[i] by index alone.
struct CompareOptions {
  std::vector<std::string> files;
  bool csv = false;
  bool json = false;
  // The infinite defaults leave both ends open, so a limit that was not given needs no separate
  // flag.
  double from = -std::numeric_limits<double>::infinity();  // s
  double to = std::numeric_limits<double>::infinity();     // s
};

// The name without folder or extension: "runs/A1.VRD" gives "A1". Runs of the same name in
// different folders therefore get the same heading, and only the CSV's path column tells them
// apart.
std::string NameOf(const std::string& file) {
  return std::filesystem::path(file).stem().string();
}

// One column per run: each figure of the base, and of every other run with its difference as the
// figure's nature asks ("+0.125 ft", "-12.5 %").
void PrintTable(const CompareOptions& o, const std::vector<RunFigures>& stats) {
  // Pointers into stats, which must stay unchanged while they are in use.
  std::vector<const RunFigures*> runs;
  for (const RunFigures& r : stats) {
    runs.push_back(&r);
  }
  const std::vector<FigureLine> lines =
      FigureLines(runs, 0, FigureTableOptions{.Output = kCompareOutput});
  const std::size_t n = stats.size();
  // cells[run][row], the heading of each column first.
  std::vector<std::vector<std::string>> cells(n);
  // Each column starts with its heading, so the figure at lines[k] lies in row k + 1 of every
  // column.
  for (std::size_t i = 0; i < n; ++i) {
    cells[i].push_back(NameOf(o.files[i]) + (i == 0 ? " (base)" : ""));
    for (const FigureLine& line : lines) {
      const std::string& d = line.Differences[i];
      // An empty difference leaves the value bare, without an empty pair of parentheses.
      cells[i].push_back(line.Values[i] + (d.empty() ? "" : " (" + d + ")"));
    }
  }
  std::vector<std::size_t> width(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    for (const std::string& c : cells[i]) {
      width[i] = std::max(width[i], c.size());
    }
  }
  constexpr std::size_t kLabelWidth = 34;
  constexpr std::size_t kUnitWidth = 9;
  std::cout << "Statistics of " << n << " runs beside the base " << NameOf(o.files[0])
            << ": differences in per cent of the base's figure, or in the figure's unit for the "
               "means, minima and maxima of heave, pitch and acceleration\n";
  // Prints one row across all runs. The label is padded to 34 characters and the unit to 43 in
  // total; a longer text pushes the rest right but keeps one space, so a label of 40 characters is
  // padded to 41.
  const auto line = [&](const std::string& label, const std::string& unit, std::size_t row) {
    std::string text = label;
    text.resize(std::max(text.size() + 1, kLabelWidth), ' ');
    text += unit;
    text.resize(std::max(text.size() + 1, kLabelWidth + kUnitWidth), ' ');
    for (std::size_t i = 0; i < n; ++i) {
      // Right-aligns the cell. width[i] is the longest cell of the column, so the unsigned
      // subtraction cannot wrap. A 5-character cell in a 12-wide column gets 7 spaces, plus 2 as a
      // gap after the first column.
      text += std::string(width[i] - cells[i][row].size() + (i > 0 ? 2 : 0), ' ') + cells[i][row];
    }
    std::cout << text << "\n";
  };
  line("", "", 0);
  std::string group;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // A heading is printed whenever the group changes, so the lines of one group must be adjacent
    // or their heading appears again.
    if (lines[k].Group != group) {
      group = lines[k].Group;
      std::cout << group << "\n";
    }
    line("  " + lines[k].Label, lines[k].Unit, k + 1);
  }
}

void PrintCsv(const CompareOptions& o, const std::vector<RunFigures>& stats) {
  std::vector<std::string> header{"run", "path", "t0_s", "t1_s", "steps"};
  // These three blocks of columns (figures, differences, differences in per cent) must keep the
  // order in which the fields are appended to each row below, or values land under the wrong
  // heading.
  AppendFigureColumns(kCompareOutput, header);
  AppendFigureColumns(kCompareOutput, header, "difference_", true);
  AppendFigureColumns(kCompareOutput, header, "difference_percent_", true);
  std::cout << CsvLine(header);
  for (std::size_t i = 0; i < stats.size(); ++i) {
    const RunStats& r = stats[i].Stats;
    // A run with no step in the range has no first or last time; its two time fields stay empty so
    // that the later columns do not shift.
    std::vector<std::string> fields{CsvQuoted(NameOf(o.files[i])), CsvQuoted(o.files[i]),
                                    r.Steps > 0 ? ShortestText(r.T0) : "",
                                    r.Steps > 0 ? ShortestText(r.T1) : "", std::to_string(r.Steps)};
    AppendFigureFields(stats[i], kCompareOutput, fields);
    // The base is also row 0 and goes through the same calls against itself, so its row is built
    // like the others.
    AppendDifferenceFields(stats[i], stats[0], kCompareOutput, false, fields);
    AppendDifferenceFields(stats[i], stats[0], kCompareOutput, true, fields);
    std::cout << CsvLine(fields);
  }
}

void Compare(const CompareOptions& o) {
  // NaN compares false with every time, so it could not bound a range; it is refused before any
  // run is read.
  if (std::isnan(o.from) || std::isnan(o.to)) {
    throw UsageError("--from and --to must be times in seconds");
  }
  const std::vector<RunFigures> stats = FiguresOfRuns(o.files, o.from, o.to, false);
  if (o.json) {
    std::vector<std::string> names;
    for (const std::string& file : o.files) {
      names.push_back(NameOf(file));
    }
    // File names may hold bytes that are not UTF-8. The replace handler writes a substitution
    // character for them, where the default handler would throw.
    std::cout << CompareJson(names, stats).dump(2, ' ', false, Json::error_handler_t::replace)
              << "\n";
  } else if (o.csv) {
    PrintCsv(o, stats);
  } else {
    PrintTable(o, stats);
  }
}

}  // namespace

void AddCompareCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "compare",
      "The statistics of runs side by side, with each run's difference to the first (the base)");
  // The parser writes into these fields after this function has returned; the callback's copy of
  // the pointer keeps them alive until then.
  auto o = std::make_shared<CompareOptions>();
  // At least two files are required, so the base at files[0] and one run to compare with it are
  // there when Compare starts.
  cmd->add_option("RUN", o->files, "the base run, then the runs to compare with it (.VRD or .PTS)")
      ->required()
      ->expected(2, std::numeric_limits<int>::max());
  auto* csv = cmd->add_flag("--csv", o->csv, "one CSV row per run with a header line");
  cmd->add_flag("--json", o->json, "one JSON object: the base's name and each run's figures")
      ->excludes(csv);
  cmd->add_option("--from", o->from, "first time to include, s (default: each run's start)");
  cmd->add_option("--to", o->to, "last time to include, s (default: each run's end)");
  cmd->callback([o] { Compare(*o); });
}

}  // namespace vrd::tool
