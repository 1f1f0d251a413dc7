// vrdtool history FILE [--csv | --json] [--from T0] [--to T1] [--every K] [--units raw|display]:
// the time history of a run, one row per step: JT, T and every stored value (raw), or the
// quantities as the plots show them (display), each number in the shortest text that reads back
// as the same single or double.
#include <array>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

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

// The columns of the quantities as the plots show them (PlotQuantities' order).
constexpr std::array<const char*, kPlotCurves> kDisplayColumns = {"speed_kt", "heave_ft",
                                                                  "pitch_deg", "accel_g"};
// The stored values PlotQuantities reads: up to the speed, value 7.
constexpr int kDisplayValuesNeeded = 8;

// The values whose meaning is known, named with their units; the others are "value_<i>".
std::string ValueColumn(int i) {
  switch (i) {
    case 0:
      return "heave_ft";  // height of the centre of gravity
    case 2:
      return "accel_ftps2";  // vertical acceleration at the centre of gravity
    case 3:
      return "pitch_rad";
    case 6:
      return "x_ft";  // position along the course
    case 7:
      return "speed_ftps";
    default:
      return "value_" + std::to_string(i);
  }
}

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
  const std::string base = RunBase(o.file);
  OpenHistoryOrThrow(h, base, log.messages);
  // The steps to read: from the first in the time range to the last in it (a range that holds
  // none ends the command naming the run's span). Step times are checked one by one as well, so
  // that a history whose times do not rise gives the right rows.
  const auto [first, last] = RequireStepsInRange(h, o.from, o.to, o.file);
  const int lastValue = h.Header.LastValue;
  const bool display = o.units == "display";
  if (display && lastValue + 1 < kDisplayValuesNeeded) {
    throw ToolError(o.file + ": --units display needs " + std::to_string(kDisplayValuesNeeded) +
                    " values a step (speed is value 7); this history has " +
                    std::to_string(lastValue + 1));
  }
  std::vector<std::string> columns;
  if (display) {
    columns.assign(kDisplayColumns.begin(), kDisplayColumns.end());
  } else {
    for (int i = 0; i <= lastValue; ++i) {
      columns.push_back(ValueColumn(i));
    }
  }
  const auto inRange = [&o](double t) { return t >= o.from && t <= o.to; };

  std::string out;
  if (o.json) {
    out += "{\n  \"columns\": [\"JT\", \"T\"";
    for (const std::string& c : columns) {
      out += ", \"" + c + "\"";
    }
    out += "],\n  \"rows\": [";
  } else {
    out += "JT,T";
    for (const std::string& c : columns) {
      out += "," + c;
    }
    out += "\n";
  }

  long long selected = 0;  // steps in the time range so far
  bool firstRow = true;
  const auto row = [&](int jt, double t, const float* values) {
    if (!inRange(t) || selected++ % o.every != 0) {
      return;
    }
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
  ReadSteps(h, static_cast<int>(first), static_cast<int>(last), row, log.messages);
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
