// vrdtool history FILE [--csv | --json] [--from T0] [--to T1] [--every K]: the time history of a
// run, one row per step: JT, T and every stored value, each number in the shortest text that
// reads back as the same single or double.
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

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
};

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
    throw ToolError("--every must be a whole number of steps, 1 or more");
  }
  if (std::isnan(o.from) || std::isnan(o.to)) {
    throw ToolError("--from and --to must be times in seconds");
  }
  MessageLog& log = ToolLog();
  TimeHistory h;
  const std::string base = RunBase(o.file);
  OpenToolHistory(h, base, log.messages);
  const int lastValue = h.Header.LastValue;
  const auto inRange = [&o](double t) { return t >= o.from && t <= o.to; };

  // The steps to read: from the first in the time range to the last in it. Step times are
  // checked one by one as well, so that a history whose times do not rise gives the right rows.
  int first = 0;
  int last = h.Header.LastStep;
  while (first <= last && !inRange(h.StepTimes[static_cast<std::size_t>(first)])) {
    ++first;
  }
  while (last >= first && !inRange(h.StepTimes[static_cast<std::size_t>(last)])) {
    --last;
  }

  std::string out;
  if (o.json) {
    out += "{\n  \"columns\": [\"JT\", \"T\"";
    for (int i = 0; i <= lastValue; ++i) {
      out += ", \"" + ValueColumn(i) + "\"";
    }
    out += "],\n  \"rows\": [";
  } else {
    out += "JT,T";
    for (int i = 0; i <= lastValue; ++i) {
      out += "," + ValueColumn(i);
    }
    out += "\n";
  }

  long long selected = 0;  // steps in the time range so far
  bool firstRow = true;
  const auto row = [&](int jt, double t, const float* values) {
    if (!inRange(t) || selected++ % o.every != 0) {
      return;
    }
    if (o.json) {
      out += firstRow ? "\n    [" : ",\n    [";
      out += std::to_string(jt) + ", " + JsonNumber(t);
      for (int i = 0; i <= lastValue; ++i) {
        out += ", " + JsonNumber(values[i]);
      }
      out += "]";
    } else {
      out += std::to_string(jt) + "," + ShortestText(t);
      for (int i = 0; i <= lastValue; ++i) {
        out += "," + ShortestText(values[i]);
      }
      out += "\n";
    }
    firstRow = false;
    // Long runs are written as they are read, not held whole.
    if (out.size() > (1U << 20)) {
      std::cout << out;
      out.clear();
    }
  };
  if (first <= last) {
    ReadSteps(h, first, last, row, log.messages);
  }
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
  cmd->callback([o] { History(*o); });
}

}  // namespace vrd::tool
