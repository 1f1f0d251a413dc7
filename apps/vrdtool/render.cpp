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
#include "headless_run.h"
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
  HeadlessRun run(o.file);
  App& app = run.app;
  const int last = app.History.Header.LastStep;
  if (o.from < 0 || o.from >= last) {
    throw ToolError("--from " + std::to_string(o.from) + " must lie in 0.." +
                    std::to_string(last - 1) + ": " + o.file);
  }
  if (!(o.multiplier > 0.0f)) {
    throw ToolError("--multiplier must be greater than 0");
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
  CommandScope command(app.messages);
  const Scene scene = app.MakeScene();
  // As Go does: the first frame as the time bar draws it, then the camera follows the smoothed
  // track from where that frame stood, and each next frame is the first step at least 40 ms of
  // display time later.
  const int first = static_cast<int>(o.from);
  Frame frame = PrepareFrame(scene, app.History, first, Camera{}, TiltRule::Still, app.messages);
  const std::vector<float>& track = app.Video.TrackX;
  const Camera camera{
      &track, ToSingle(static_cast<double>(track[static_cast<std::size_t>(first)]) - frame.X)};
  long long frames = 0;
  for (;;) {
    RenderFrame(frame, canvas, app.messages);
    char fname[32];
    std::snprintf(fname, sizeof fname, "frame-%05lld.png", frames);
    const auto path = std::filesystem::path(o.out) / fname;
    if (!canvas.Image().save(QString::fromStdString(path.string()), "PNG")) {
      throw ToolError("Cannot write file: " + path.string());
    }
    const StepChoice next =
        ChooseNextStep(frame.JT, last, app.History.StepTimes, frame.T, o.multiplier);
    const int interval = next.AtEnd ? 0 : next.IntervalMs;
    index << frames << "," << frame.JT << "," << Num(frame.T) << "," << interval << "\n";
    ++frames;
    if (next.AtEnd || frames >= o.maxFrames) {
      break;
    }
    frame = PrepareFrame(scene, app.History, next.JT, camera, TiltRule::Playback, app.messages);
  }
  std::cout << "rendered " << frames << " frames of " << o.file << " into " << o.out << "\n";
  for (const auto& m : run.log) {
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
