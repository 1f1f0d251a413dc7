// vrdtool sea FILE.VRD --t T --xb XB --from A --to B --step D [--tilt M X1 X2] [--json]: the
// sea model of a run and the surface elevation along a row of offsets behind the boat.
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "common.h"
#include "files/data_files.h"
#include "files/names.h"
#include "sea/sea.h"

namespace vrd::tool {

namespace {

// Held as a double so that PointCount can compare its quotient with the limit before any
// conversion to an integer.
constexpr double kMaxPoints = 1000000;

struct SeaOptions {
  std::string file;
  double t = 0;              // s
  double xb = 0;             // ft
  double from = 0;           // ft
  double to = 0;             // ft
  double step = 0;           // ft
  // Either empty or exactly three values, as the option's expected(3) requires; Sea indexes 0 to 2
  // relying on that.
  std::vector<double> tilt;  // m, x1, x2 when given
  bool json = false;
};

// Number of offsets A, A + D, ... up to B (B itself when the steps land on it, to a billionth
// of a step).
long long PointCount(const SeaOptions& o) {
  // Checked first because comparisons with NaN are false: a NaN offset would pass the order test
  // further down.
  for (double v : {o.t, o.xb, o.from, o.to}) {
    if (!std::isfinite(v)) {
      throw UsageError("--t, --xb, --from and --to must be finite numbers");
    }
  }
  // Written as a negated test so that NaN is refused along with zero and negative steps; infinity
  // passes it and needs its own check.
  if (!(o.step > 0) || !std::isfinite(o.step)) {
    throw UsageError("--step must be a positive number of feet, not " + Num(o.step));
  }
  if (o.to < o.from) {
    throw UsageError("--to " + Num(o.to) + " lies before --from " + Num(o.from));
  }
  // The small addend absorbs division error: from 0 to 0.3 by 0.1 the quotient is
  // 2.9999999999999996, which floor alone would cut to 2. With the addend it gives 3, and the
  // final + 1 counts the start, so 4 offsets. Equal ends give 1.
  const double count = std::floor((o.to - o.from) / o.step + 1e-9) + 1;
  // The limit is applied while the count is still a double: a tiny step can make it infinite or
  // too large for long long, and converting such a value is undefined.
  if (count > kMaxPoints) {
    throw UsageError("--from " + Num(o.from) + " --to " + Num(o.to) + " --step " + Num(o.step) +
                     " would give " + Num(count) + " points; at most 1,000,000 are written");
  }
  return static_cast<long long>(count);
}

void Sea(const SeaOptions& o) {
  // Done before the file is opened, so a mistake in the range is reported without reading the run.
  const long long count = PointCount(o);
  RequireFileOfKind(o.file, {".VRD"});
  RunParams run;
  ReadRunFile(ResolvePath(o.file), run);
  MessageLog& log = ToolLog();
  SeaModel sea;
  SetUpSea(run, sea, log.messages);
  // Tilt off unless asked for: a start no offset reaches.
  const double m = o.tilt.empty() ? 0.0 : o.tilt[0];
  const double x1 = o.tilt.empty() ? kTiltOff : o.tilt[1];
  const double x2 = o.tilt.empty() ? 1.0 : o.tilt[2];

  struct Row {
    double xs, eta;
  };
  // Every elevation is computed before anything is printed: an exception on the way leaves no
  // partial output, and the messages raised are complete when the JSON object is built.
  std::vector<Row> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (long long k = 0; k < count; ++k) {
    // Multiplied out from the start rather than added up, so rounding errors do not accumulate
    // over a long row.
    const double xs = o.from + static_cast<double>(k) * o.step;
    rows.push_back(Row{xs, SeaElevation(sea, o.t, o.xb, xs, Tilt{m, x1, x2}, log.messages)});
  }

  const std::pair<const char*, double> scalars[] = {
      {"CompAmp", sea.CompAmp},     {"WaveLength", sea.WaveLength}, {"PhaseSpeed", sea.PhaseSpeed},
      {"WaveOmega", sea.WaveOmega}, {"WaveAmp", sea.WaveAmp},       {"WaveNum", sea.WaveNum},
  };
  // Matched to `scalars` by index, so the two must keep the same order and length. Only the text
  // form prints units.
  const char* units[] = {"ft", "ft", "ft/s", "rad/s", "ft", "1/ft"};
  if (o.json) {
    Json model = Json::object();
    for (const auto& [name, value] : scalars) {
      model[name] = value;
    }
    model["CompCount"] = sea.CompCount;
    model["Flat"] = sea.Flat;
    Json points = Json::array();
    for (const Row& r : rows) {
      points.push_back(Json{{"x_s", r.xs}, {"eta", r.eta}});
    }
    Json out = Json::object();
    out["SeaModel"] = model;
    out["DirSign"] = sea.DirSign;
    out["points"] = points;
    // Messages go inside the object so that standard output stays one JSON document.
    out["messages"] = log.log;
    std::cout << out.dump(2) << "\n";
    return;
  }
  std::cout << "SeaModel (" << o.file << ", Waves " << run.Waves << " " << SeaStateName(run.Waves)
            << ")\n";
  for (std::size_t i = 0; i < std::size(scalars); ++i) {
    std::cout << "  " << scalars[i].first << " = " << Num(scalars[i].second) << " " << units[i]
              << "\n";
  }
  std::cout << "  CompCount = " << sea.CompCount << "\n"
            << "  Flat = " << (sea.Flat ? "true" : "false") << "\n"
            << "  DirSign = " << Num(sea.DirSign) << "\n"
            << "x_s,eta\n";
  for (const Row& r : rows) {
    std::cout << Num(r.xs) << "," << Num(r.eta) << "\n";
  }
  for (const auto& msg : log.log) {
    std::cout << "message: " << MessageLine(msg) << "\n";
  }
}

}  // namespace

void AddSeaCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "sea", "The sea model of a run and the elevation at offsets x_s = A, A + D, ... B");
  // Shared with the callback, which runs after this function has returned; the parser also writes
  // into these fields later, so they must not live on the stack here.
  auto o = std::make_shared<SeaOptions>();
  cmd->add_option("FILE", o->file, "run file (.VRD)")->required();
  cmd->add_option("--t", o->t, "run time, s")->required();
  cmd->add_option("--xb", o->xb, "boat position along the course, ft")->required();
  cmd->add_option("--from", o->from, "first offset x_s behind the boat position, ft")->required();
  cmd->add_option("--to", o->to, "last offset, ft")->required();
  cmd->add_option("--step", o->step, "distance between offsets, ft (> 0)")->required();
  cmd->add_option("--tilt", o->tilt, "surface tilt: slope M, start X1 and end X2 (ft)")
      ->expected(3);
  cmd->add_flag("--json", o->json, "print one JSON object");
  cmd->callback([o] { Sea(*o); });
}

}  // namespace vrd::tool
