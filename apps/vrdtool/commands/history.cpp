// vrdtool history FILE [--csv | --json] [--from T0] [--to T1] [--every K] [--units raw|display]:
// the time history of a run, one row per step: JT, T and every stored value (raw), or the
// quantities as the plots show them (display), each number in the shortest text that reads back
// as the same single or double.
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "analysis/history_table.h"
#include "analysis/run_figures.h"
#include "analysis/run_plots.h"
#include "analysis/stats.h"
#include "common.h"
#include "core/numbers.h"
#include "files/history.h"
#include "files/names.h"

namespace vrd::tool {

namespace {

struct HistoryOptions {
  std::string file;
  bool csv = false;
  bool json = false;
  double from = -std::numeric_limits<double>::infinity();  // s
  double to = std::numeric_limits<double>::infinity();     // s
  long long every = 1;                                     // steps
  std::string units = "raw";  // "raw": the stored values; "display": as the plots show them
};

// A number for JSON: the shortest text, or null for what JSON cannot write (inf, nan).
template <typename T>
std::string JsonNumber(T v) {
  return std::isfinite(v) ? ShortestText(v) : "null";
}

void History(const HistoryOptions& o) {
  if (o.every < 1) {
    throw UsageError("--every must be a whole number of steps, 1 or more");
  }
  if (std::isnan(o.from) || std::isnan(o.to)) {
    throw UsageError("--from and --to must be times in seconds");
  }
  RequireFileOfKind(o.file, {".VRD", ".PTS"});
  MessageLog& log = ToolLog();
  TimeHistory h;
  OpenHistoryOrThrow(h, RunBase(o.file), log.messages);
  // A range that holds no step ends the command naming the run's span.
  RequireStepsInRange(h, o.from, o.to, o.file);
  const int lastValue = h.Header.LastValue;
  const bool display = o.units == "display";
  HistoryTableOptions table{.From = o.from, .To = o.to, .Every = o.every};
  table.Units = display ? HistoryUnits::Display : HistoryUnits::Raw;
  const auto columns = HistoryValueColumns(lastValue, table.Units);
  if (!columns) {
    throw ToolError(o.file + ": --units display needs " + std::to_string(kDisplayValuesNeeded) +
                    " values a step (speed is value 7); this history has " +
                    std::to_string(lastValue + 1));
  }

  std::string out;
  if (o.json) {
    out += "{\n  \"columns\": [\"JT\", \"T\"";
    for (const std::string& c : *columns) {
      out += ", \"" + c + "\"";
    }
    out += "],\n  \"rows\": [";
  } else {
    out += "JT,T";
    for (const std::string& c : *columns) {
      out += "," + c;
    }
    out += "\n";
  }

  bool firstRow = true;
  const auto row = [&](int jt, double t, const float* values) {
    const char* separator = o.json ? ", " : ",";
    out += o.json ? (firstRow ? "\n    [" : ",\n    [") : "";
    out += std::to_string(jt) + separator + (o.json ? JsonNumber(t) : ShortestText(t));
    if (display) {
      for (const double q : PlotQuantities(values)) {
        out += separator + (o.json ? JsonNumber(q) : ShortestText(q));
      }
    } else {
      for (int i = 0; i <= lastValue; ++i) {
        out += separator + (o.json ? JsonNumber(values[i]) : ShortestText(values[i]));
      }
    }
    out += o.json ? "]" : "\n";
    firstRow = false;
    // Long runs are written as they are read, not held whole.
    if (out.size() > (1U << 20)) {
      std::cout << out;
      out.clear();
    }
  };
  VisitHistoryRows(h, table, row, log.messages);
  if (o.json) {
    out += firstRow ? "]\n}\n" : "\n  ]\n}\n";
  }
  std::cout << out << std::flush;
  // Messages (a step index that does not match) go to stderr, so that the table stays clean.
  for (const auto& msg : log.log) {
    std::cerr << "vrdtool: message: " << MessageLine(msg) << "\n";
  }
}

}  // namespace

void AddHistoryCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "history", "The time history, one row per step: JT, T and every stored value (CSV or JSON)");
  auto o = std::make_shared<HistoryOptions>();
  cmd->add_option("FILE", o->file, "run file (.VRD) or time history (.PTS)")->required();
  auto* csv = cmd->add_flag("--csv", o->csv, "comma-separated values with a header line (default)");
  cmd->add_flag("--json", o->json, "one JSON object: columns and rows")->excludes(csv);
  cmd->add_option("--from", o->from, "first time to include, s");
  cmd->add_option("--to", o->to, "last time to include, s");
  cmd->add_option("--every", o->every, "keep every K-th step of the time range (default 1)");
  cmd->add_option("--units", o->units,
                  "raw: the stored values (default); display: speed_kt, heave_ft, pitch_deg, "
                  "accel_g as the plots show them")
      ->check(CLI::IsMember({"raw", "display"}));
  cmd->callback([o] { History(*o); });
}

}  // namespace vrd::tool
