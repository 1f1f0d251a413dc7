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

#include "analysis/compare.h"
#include "analysis/stats.h"
#include "common.h"
#include "core/numbers.h"
#include "stats_output.h"

namespace vrd::tool {

namespace {

struct CompareOptions {
  std::vector<std::string> files;
  bool csv = false;
  bool json = false;
  double from = -std::numeric_limits<double>::infinity();  // s
  double to = std::numeric_limits<double>::infinity();     // s
};

std::optional<double> Leaf(const Json& v) {
  return v.is_number() ? std::optional(v.get<double>()) : std::nullopt;
}

Json Figure(const std::optional<double>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// The differences of the statistics object `x` to the base's `base`, leaf by leaf over the
// shape of `x` without the times of the extremes (t_min, t_max): x - x_base, a whole number for
// counts, or with `percent` 100 (x - x_base) / |x_base|; null where either figure is null (or,
// for the per cent, where the base's figure is 0).
Json Differences(const Json& x, const Json& base, bool percent) {
  Json out = Json::object();
  for (const auto& [key, value] : x.items()) {
    if (NatureOf("", key) == FigureNature::Instant) {
      continue;
    }
    const Json b = base.is_object() && base.contains(key) ? base[key] : Json(nullptr);
    if (value.is_object()) {
      out[key] = Differences(value, b, percent);
    } else if (percent) {
      out[key] = Figure(DifferencePercent(Leaf(value), Leaf(b)));
    } else if (value.is_number_integer() && b.is_number_integer()) {
      out[key] = value.get<std::int64_t>() - b.get<std::int64_t>();
    } else {
      out[key] = Figure(Difference(Leaf(value), Leaf(b)));
    }
  }
  return out;
}

std::string NameOf(const std::string& file) {
  return std::filesystem::path(file).stem().string();
}

// One column per run: each figure of the base, and of every other run with its difference as the
// figure's nature asks ("+0.125 ft", "-12.5 %").
void PrintTable(const CompareOptions& o, const std::vector<RunStats>& stats) {
  std::vector<std::vector<StatsFigure>> figures;
  figures.reserve(stats.size());
  for (const RunStats& r : stats) {
    figures.push_back(StatsFigures(r));
  }
  const std::size_t runs = stats.size();
  const std::size_t rows = figures[0].size();
  // cells[run][row], the heading of each column first.
  std::vector<std::vector<std::string>> cells(runs);
  for (std::size_t i = 0; i < runs; ++i) {
    cells[i].push_back(NameOf(o.files[i]) + (i == 0 ? " (base)" : ""));
    const std::vector<FigureDifference> d = FigureDifferences(figures[i], figures[0]);
    for (std::size_t k = 0; k < rows; ++k) {
      const StatsFigure& f = figures[i][k];
      std::string cell = f.Value ? FixedFigure(*f.Value, f.Decimals) : "-";
      if (i > 0 && f.Nature != FigureNature::Instant) {
        cell += " (" + DifferenceText(f, d[k]) + ")";
      }
      cells[i].push_back(cell);
    }
  }
  std::vector<std::size_t> width(runs, 0);
  for (std::size_t i = 0; i < runs; ++i) {
    for (const std::string& c : cells[i]) {
      width[i] = std::max(width[i], c.size());
    }
  }
  constexpr std::size_t kLabelWidth = 34;
  constexpr std::size_t kUnitWidth = 9;
  std::cout << "Statistics of " << runs << " runs beside the base " << NameOf(o.files[0])
            << ": differences in per cent of the base's figure, or in the figure's unit for the "
               "means, minima and maxima of heave, pitch and acceleration\n";
  const auto line = [&](const std::string& label, const std::string& unit, std::size_t row) {
    std::string text = label;
    text.resize(std::max(text.size() + 1, kLabelWidth), ' ');
    text += unit;
    text.resize(std::max(text.size() + 1, kLabelWidth + kUnitWidth), ' ');
    for (std::size_t i = 0; i < runs; ++i) {
      text += std::string(width[i] - cells[i][row].size() + (i > 0 ? 2 : 0), ' ') + cells[i][row];
    }
    std::cout << text << "\n";
  };
  line("", "", 0);
  std::string group;
  for (std::size_t k = 0; k < rows; ++k) {
    const StatsFigure& f = figures[0][k];
    if (f.GroupLabel != group) {
      group = f.GroupLabel;
      std::cout << group << "\n";
    }
    line("  " + f.Label, f.Unit, k + 1);
  }
}

void PrintCsv(const CompareOptions& o, const std::vector<RunStats>& stats,
              const std::vector<Json>& objects) {
  for (std::size_t i = 0; i < stats.size(); ++i) {
    const RunStats& r = stats[i];
    std::vector<std::string> header{"run", "path", "t0_s", "t1_s", "steps"};
    std::vector<std::string> fields{CsvText(NameOf(o.files[i])), CsvText(o.files[i]),
                                    r.Steps > 0 ? ShortestText(r.T0) : "",
                                    r.Steps > 0 ? ShortestText(r.T1) : "", std::to_string(r.Steps)};
    std::vector<std::string>* names = i == 0 ? &header : nullptr;
    AppendStatsCsv(objects[i], names, fields);
    const std::size_t statsEnd = header.size();
    AppendStatsCsv(Differences(objects[i], objects[0], false), names, fields);
    const std::size_t differenceEnd = header.size();
    AppendStatsCsv(Differences(objects[i], objects[0], true), names, fields);
    if (i == 0) {
      for (std::size_t k = 0; k < header.size(); ++k) {
        const std::string prefix = k < statsEnd        ? ""
                                   : k < differenceEnd ? "difference_"
                                                       : "difference_percent_";
        std::cout << (k > 0 ? "," : "") << prefix << header[k];
      }
      std::cout << "\n";
    }
    for (std::size_t k = 0; k < fields.size(); ++k) {
      std::cout << (k > 0 ? "," : "") << fields[k];
    }
    std::cout << "\n";
  }
}

void Compare(const CompareOptions& o) {
  if (std::isnan(o.from) || std::isnan(o.to)) {
    throw ToolError("--from and --to must be times in seconds");
  }
  const std::vector<RunStats> stats = StatsOfRuns(o.files, o.from, o.to);
  std::vector<Json> objects;
  objects.reserve(stats.size());
  for (const RunStats& r : stats) {
    objects.push_back(StatsObject(r));
  }
  if (o.json) {
    Json j = Json::object();
    j["base"] = NameOf(o.files[0]);
    j["runs"] = Json::array();
    for (std::size_t i = 0; i < stats.size(); ++i) {
      Json run = Json::object();
      run["run"] = NameOf(o.files[i]);
      run["stats"] = objects[i];
      run["difference"] = Differences(objects[i], objects[0], false);
      run["difference_percent"] = Differences(objects[i], objects[0], true);
      j["runs"].push_back(std::move(run));
    }
    std::cout << j.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
  } else if (o.csv) {
    PrintCsv(o, stats, objects);
  } else {
    PrintTable(o, stats);
  }
}

}  // namespace

void AddCompareCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "compare",
      "The statistics of runs side by side, with each run's difference to the first (the base)");
  auto o = std::make_shared<CompareOptions>();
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
