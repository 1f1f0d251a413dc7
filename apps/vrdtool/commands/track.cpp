// vrdtool track FILE.VRD [--window W] [--json]: the smoothed track that the video follows,
// beside the boat's actual position, for every step of a run's time history.
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/run_figures.h"
#include "common.h"
#include "core/errors.h"
#include "files/history.h"
#include "files/names.h"
#include "video/track.h"

namespace vrd::tool {

namespace {

struct TrackOptions {
  std::string file;
  float window = 8;  // s
  bool json = false;
};

void Track(const TrackOptions& o) {
  if (!(o.window > 0)) {
    throw UsageError("--window must be a positive number of seconds");
  }
  RequireFileOfKind(o.file, {".VRD", ".PTS"});
  MessageLog& log = ToolLog();
  TimeHistory h;
  const std::string base = RunBase(o.file);
  // One pass over the history: the step times, the track's inputs and every step's position.
  TrackInputs inputs;
  std::vector<float> x6;
  const StepFiller positions{[&x6](const TimeHistory& hist, std::int64_t, std::int64_t, int) {
                               x6.resize(static_cast<std::size_t>(hist.Header.LastStep) + 1);
                             },
                             [&x6](int, const StepBlock& b) {
                               for (std::size_t i = 0; i < b.Count; ++i) {
                                 x6[static_cast<std::size_t>(b.First) + i] = b.Value(i, 6);
                               }
                             }};
  OpenHistoryOrThrow(h, base, log.messages, {TrackFiller(inputs, o.window), positions});
  std::vector<float> track;
  try {
    track = FinishTrack(o.window, h, std::move(inputs), log.messages);
  } catch (const FloatError& e) {
    // A track beyond a single's range (a time written wrong, 1e300 s): the history is named.
    throw ToolError(std::string(e.what()) + ": " + h.Path.string());
  }

  if (o.json) {
    Json out = Json::object();
    out["T"] = h.StepTimes;
    out["TrackX"] = track;
    out["Values6"] = x6;
    out["messages"] = log.log;
    std::cout << out.dump(2) << "\n";
    return;
  }
  std::cout << "JT,T,TrackX,Values6\n";
  for (std::size_t jt = 0; jt < track.size(); ++jt) {
    std::cout << jt << "," << Num(h.StepTimes[jt]) << "," << Num(track[jt]) << "," << Num(x6[jt])
              << "\n";
  }
  for (const auto& msg : log.log) {
    std::cout << "message: " << MessageLine(msg) << "\n";
  }
}

}  // namespace

void AddTrackCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "track", "The smoothed track (TrackX) and the actual position of every step, as CSV");
  auto o = std::make_shared<TrackOptions>();
  cmd->add_option("FILE", o->file, "run file (.VRD) or time history (.PTS)")->required();
  cmd->add_option("--window", o->window, "width of the moving average, s (default 8)");
  cmd->add_flag("--json", o->json, "print one JSON object");
  cmd->callback([o] { Track(*o); });
}

}  // namespace vrd::tool
