// What vrdtool stats and vrdtool series print; see printouts.h.
#include "analysis/printouts.h"

#include <algorithm>

#include "analysis/json.h"
#include "core/numbers.h"
#include "core/text.h"

namespace vrd {

// Works in two passes over the lines: the first finds how wide the label column must be, the
// second writes the text. A heading is written whenever a line's group differs from that of the
// line before it, so the lines of one group must stand together or their heading is repeated.
std::string StatsTableText(const std::string& file, const RunFigures& r) {
  std::string out = "Statistics of " + file + "\n";
  const std::vector<FigureLine> lines =
      FigureLines(r, FigureTableOptions{.Output = kStatsOutput, .Range = true});
  // The values line up after the longest label.
  std::size_t width = 34;
  // Three more than the longest label: two for the indent added below and one for a space before
  // the value. A label of 40 characters makes the column 43 wide.
  for (const FigureLine& line : lines) {
    width = std::max(width, line.Label.size() + 3);
  }
  std::string group;
  for (const FigureLine& line : lines) {
    if (line.Group != group) {
      group = line.Group;
      out += group + "\n";
    }
    const std::string& value = line.Values.front();
    std::string label = "  " + line.Label;
    label.resize(std::max<std::size_t>(label.size() + 1, width), ' ');
    // Values are right-aligned in 12 places: one of 5 characters gets 7 spaces before it, a longer
    // one none. The size is compared before subtracting because the difference is unsigned and
    // would wrap round to a huge count.
    out += label + std::string(value.size() < 12 ? 12 - value.size() : 0, ' ') + value + " " +
           line.Unit + "\n";
  }
  return out +
         "The spectral periods are periods of encounter: the wave is taken at the moving boat.\n";
}

std::string StatsCsvText(const std::vector<std::string>& files, std::span<const RunFigures> runs) {
  std::vector<std::string> header{"run", "t0_s", "t1_s", "steps"};
  AppendFigureColumns(kStatsOutput, header);
  std::string out = CsvLine(header);
  // Runs and files are paired by index and the shorter list ends the output. The header and every
  // line take their figures from the same kStatsOutput, which keeps the columns matched.
  for (std::size_t i = 0; i < runs.size() && i < files.size(); ++i) {
    const RunStats& r = runs[i].Stats;
    // A run without steps has no first or last time, so both fields stay empty while its step
    // count still reads 0.
    std::vector<std::string> fields{CsvQuoted(files[i]), r.Steps > 0 ? ShortestText(r.T0) : "",
                                    r.Steps > 0 ? ShortestText(r.T1) : "", std::to_string(r.Steps)};
    AppendFigureFields(runs[i], kStatsOutput, fields);
    out += CsvLine(fields);
  }
  return out;
}

std::string StatsJsonText(std::span<const RunFigures> runs) {
  Json all = Json::array();
  for (const RunFigures& r : runs) {
    all.push_back(FiguresJson(r, kStatsOutput));
  }
  // Only a single run loses the array around it; no runs at all print as an empty array.
  return (runs.size() == 1 ? all[0] : all).dump(2) + "\n";
}

std::string SeriesTableText(const std::filesystem::path& folder,
                            const std::vector<SeriesRow>& rows) {
  const auto& columns = SeriesColumns();
  // Every cell is made into text before a line is written, since the widths depend on all of them.
  // Row 0 is the header, so run i stands in row i + 1.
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
  std::string out = "Runs of " + folder.string() + ": " + std::to_string(rows.size()) +
                    (rows.size() == 1 ? " run" : " runs") + "\n";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::string line;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const std::string& text = cells[i][k];
      // A run that cannot be opened: its error in place of the figures, to the end of the line.
      if (i > 0 && !rows[i - 1].Ok && columns[k].Column == SeriesColumn::Case) {
        line += "  " + text;
        break;
      }
      // The widths were taken over these same cells, so this subtraction cannot go below zero.
      const std::string pad(width[k] - text.size(), ' ');
      line += (k > 0 ? "  " : "") + (columns[k].Numeric ? pad + text : text + pad);
    }
    // Padding after a text column, or an empty last cell, would otherwise leave blanks at the end
    // of the line.
    while (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
    out += line + "\n";
  }
  return out;
}

std::string SeriesCsvText(const std::vector<SeriesRow>& rows) {
  std::string out = CsvLine(SeriesCsvHeader());
  for (const SeriesRow& r : rows) {
    out += CsvLine(SeriesCsvFields(r));
  }
  return out;
}

std::string SeriesJsonText(const std::filesystem::path& folder,
                           const std::vector<SeriesRow>& rows) {
  Json j = Json::object();
  j["folder"] = folder.string();
  j["runs"] = Json::array();
  for (const SeriesRow& r : rows) {
    j["runs"].push_back(SeriesRowJson(r));
  }
  // The space and false are the library's defaults, spelled out only to reach the error handler;
  // the default handler throws on bytes that are not UTF-8.
  return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace vrd
