// vrdtool render FILE.VRD --out DIR: the run as the playback shows it, one PNG per frame
// (frame-00000.png, ...), at the pace of the simulated time stretched by --multiplier, with the
// camera following the smoothed track; DIR/frames.csv gives each frame's step, time and the
// display time until the next frame.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "common.h"
#include "files/history.h"
#include "headless_run.h"
#include "platform/qt/qt_canvas.h"
#include "viewer/video.h"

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
  platform::QtCanvas canvas(kFrameWidth, kFrameHeight);

  std::ofstream index(std::filesystem::path(o.out) / "frames.csv");
  index << "frame,JT,T,interval_ms\n";
  app.State.TimeMultiplier = o.multiplier;
  CommandScope command(app.messages);
  StartPlayback(app, static_cast<int>(o.from));
  long long frames = 0;
  int prevJT = -1;
  while (frames < o.maxFrames && app.State.PlaybackJT != prevJT) {
    prevJT = app.State.PlaybackJT;
    float v[kValuesPerStep] = {};
    const double T = ReadStep(app.History, prevJT, v, app.messages);
    RenderFrame(app.Video.List, T, v[2], v[7], canvas, app.messages);
    char fname[32];
    std::snprintf(fname, sizeof fname, "frame-%05lld.png", frames);
    const auto path = std::filesystem::path(o.out) / fname;
    if (!canvas.Image().save(QString::fromStdString(path.string()), "PNG")) {
      throw ToolError("Cannot write file: " + path.string());
    }
    Timer1Timer(app);  // prepares the next frame, or ends the run
    const int interval = app.Video.Playing ? run.platform.timer.Interval() : 0;
    index << frames << "," << prevJT << "," << Num(T) << "," << interval << "\n";
    ++frames;
    if (!app.Video.Playing) {
      break;
    }
  }
  std::cout << "rendered " << frames << " frames of " << o.file << " into " << o.out << "\n";
  for (const auto& m : run.log) {
    std::cout << "message: " << m << "\n";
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
