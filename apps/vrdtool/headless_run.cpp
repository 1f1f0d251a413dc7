// A run opened as the viewer opens it; see headless_run.h.
#include "headless_run.h"

#include <cstdlib>

#include "common.h"
#include "viewer/open.h"

namespace vrd::tool {

HeadlessRun::HeadlessRun(const std::filesystem::path& vrd) : log(ToolLog().log) {
  app.messages.AttachLog(&log);
  platform.runFiles.push_back(vrd.string());
  {
    CommandScope command(app.messages);
    OpenRun(app);
  }
  if (platform.terminated) {
    throw ToolError("the run cannot be shown: " + vrd.string());
  }
  if (!app.State.VideoReady) {
    throw ToolError("the run cannot be shown: " + vrd.string());
  }
}

std::unique_ptr<QGuiApplication> OffscreenGui() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  static int argc = 1;
  static char name[] = "vrdtool";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace vrd::tool
