// vrdtool render FILE.VRD --out DIR: the run as the playback shows it, one PNG per frame
// (frame-00000.png, ...), at the pace of the simulated time stretched by --multiplier, with the
// camera following the smoothed track; DIR/frames.csv gives each frame's step, time and the
// display time until the next frame.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "common.h"
#include "core/errors.h"
#include "export/qt/offscreen.h"
#include "video/frame.h"
#include "video/playback.h"
#include "video/qt/image_canvas.h"
#include "video/render.h"

namespace vrd::tool {

namespace {

struct RenderOptions {
  std::string file;
  std::string out;
  long long from = 0;
  long long maxFrames = 100000;
  float multiplier = 1.0f;
};

void Render(const RenderOptions& o) {
  MessageLog& log = ToolLog();
  const LoadedRun run = LoadToolRun(o.file, log);
  const int last = run.LastStep();
  if (o.from < 0 || o.from >= last) {
    throw ToolError("--from " + std::to_string(o.from) + " must lie in 0.." +
                    std::to_string(last - 1) + ": " + o.file);
  }
  if (!(o.multiplier > 0.0f)) {
    throw UsageError("--multiplier must be greater than 0");
  }
  std::error_code ec;
  std::filesystem::create_directories(o.out, ec);
  if (ec) {
    throw ToolError("Cannot create folder: " + o.out + " (" + ec.message() + ")");
  }

  const auto gui = OffscreenGui();
  ImageCanvas canvas;

  std::ofstream index(std::filesystem::path(o.out) / "frames.csv");
  index << "frame,JT,T,interval_ms\n";
  CommandScope command(log.messages);
  const Scene scene = run.View();
  // As Go does: the first frame as the time bar draws it, then the camera follows the smoothed
  // track from where that frame stood, each next frame as the playback's timer picks it.
  Frame frame = PrepareFrame(scene, run.History, static_cast<int>(o.from), Camera{},
                             TiltRule::Still, log.messages);
  const Camera camera = FollowFrom(run.TrackX, frame);
  long long frames = 0;
  for (;;) {
    RenderFrame(frame, canvas, log.messages);
    char fname[32];
    std::snprintf(fname, sizeof fname, "frame-%05lld.png", frames);
    const auto path = std::filesystem::path(o.out) / fname;
    if (!canvas.Image().save(QString::fromStdString(path.string()), "PNG")) {
      throw ToolError("Cannot write file: " + path.string());
    }
    ++frames;
    if (frames >= o.maxFrames) {
      // The last frame asked for: its interval is still the one the playback would wait.
      const StepChoice after =
          ChooseNextStep(frame.JT, last, run.History.StepTimes, frame.T, o.multiplier);
      index << frames - 1 << "," << frame.JT << "," << Num(frame.T) << ","
            << (after.AtEnd ? 0 : after.IntervalMs) << "\n";
      break;
    }
    const auto next =
        NextPlaybackFrame(scene, run.History, frame, camera, o.multiplier, log.messages);
    index << frames - 1 << "," << frame.JT << "," << Num(frame.T) << ","
          << (next ? next->IntervalMs : 0) << "\n";
    if (!next) {
      break;
    }
    frame = next->Next;
  }
  std::cout << "rendered " << frames << " frames of " << o.file << " into " << o.out << "\n";
  for (const auto& m : log.log) {
    std::cout << "message: " << MessageLine(m) << "\n";
  }
}

}  // namespace

void AddRenderCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand("render", "Render the run's playback to PNG frames");
  auto o = std::make_shared<RenderOptions>();
  cmd->add_option("FILE", o->file, "run file (.VRD)")->required();
  cmd->add_option("--out", o->out, "folder for the frames")->required();
  cmd->add_option("--from", o->from, "first step (JT)");
  cmd->add_option("--multiplier", o->multiplier, "time multiplier (larger is slower)");
  cmd->add_option("--max-frames", o->maxFrames, "stop after this many frames");
  cmd->callback([o] { Render(*o); });
}

}  // namespace vrd::tool
