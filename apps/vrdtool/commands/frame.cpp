// vrdtool frame FILE.VRD --step N: the frame of one step as the viewer draws it from the time
// bar: its display list, pixel coordinates and text line, and with --png the picture drawn by
// the viewer's own renderer.
#include <cstdlib>
#include <iostream>

#include "common.h"
#include "core/whole_file.h"
#include "export/qt/offscreen.h"
#include "video/frame.h"
#include "video/qt/frame_png.h"
#include "video/render.h"

namespace vrd::tool {

namespace {

bool IsMarker(float x) {
  return x == kOpenMarker || x == kEndMarker || x == kListEnd;
}

void Frame(const std::filesystem::path& vrd, long long step, const std::string& png, bool json) {
  // The renderer needs fonts, which need a Qt application (no display is used). It adopts the
  // desktop's locale, which must change none of the numbers written below.
  const auto gui = png.empty() ? nullptr : OffscreenGui();
  MessageLog& log = ToolLog();
  const LoadedRun run = LoadToolRun(vrd, log);
  const int last = run.LastStep();
  if (step < 0 || step > last) {
    throw ToolError("step " + std::to_string(step) + " is outside 0.." + std::to_string(last) +
                    ": " + vrd.string());
  }
  const int jt = static_cast<int>(step);
  vrd::Frame frame;
  {
    CommandScope command(log.messages);
    frame = PrepareFrame(run.View(), run.History, jt, Camera{}, TiltRule::Still, log.messages);
  }
  const double T = frame.T;
  const std::string text = FrameText(frame.T, frame.Accel, frame.Speed);
  const DisplayList& list = frame.List;

  if (!png.empty() && WriteFileWhole(png, FramePng(frame, 1.0, log.messages))) {
    throw ToolError("Cannot write file: " + png);
  }

  if (json) {
    Json out = Json::object();
    out["T"] = T;
    Json entries = Json::array();
    Json pixels = Json::array();
    for (int i = 0; i < list.Count; ++i) {
      const DisplayPoint p = list.Entries[static_cast<std::size_t>(i)];
      entries.push_back({p.x, p.y});
      if (IsMarker(p.x)) {
        pixels.push_back(nullptr);
      } else {
        const Pixel px = ToPixel(p);
        pixels.push_back({px.px, px.py});
      }
    }
    out["DisplayList"] = entries;
    out["Pixels"] = pixels;
    out["Text"] = text;
    out["messages"] = log.log;
    std::cout << out.dump(2) << "\n";
    return;
  }
  std::cout << "T = " << Num(T) << " s\nText = \"" << text << "\"\n";
  std::cout << "entry, x, y, px, py\n";
  for (int i = 0; i < list.Count; ++i) {
    const DisplayPoint p = list.Entries[static_cast<std::size_t>(i)];
    std::cout << i << ", " << Num(p.x) << ", " << Num(p.y);
    if (!IsMarker(p.x)) {
      const Pixel px = ToPixel(p);
      std::cout << ", " << px.px << ", " << px.py;
    }
    std::cout << "\n";
  }
  for (const auto& m : log.log) {
    std::cout << "message: " << MessageLine(m) << "\n";
  }
}

}  // namespace

void AddFrameCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "frame", "The prepared frame of one step (display list, pixels, text, PNG)");
  auto file = std::make_shared<std::string>();
  auto step = std::make_shared<long long>(0);
  auto png = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  cmd->add_option("FILE", *file, "run file (.VRD)")->required();
  cmd->add_option("--step", *step, "time step (JT)")->required();
  cmd->add_option("--png", *png, "also render the frame to this PNG file");
  cmd->add_flag("--json", *json, "print one JSON object");
  cmd->callback([=] { Frame(*file, *step, *png, *json); });
}

}  // namespace vrd::tool
