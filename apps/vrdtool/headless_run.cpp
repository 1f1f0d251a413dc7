// A run opened as the viewer opens it; see headless_run.h.
#include "headless_run.h"

#include <cstdlib>

#include "common.h"
#include "viewer/open.h"

namespace vrd::tool {

HeadlessRun::HeadlessRun(const std::filesystem::path& vrd) : log(ToolLog().log) {
  // The log outlives this object, so main() can still print the messages when the constructor
  // throws.
  app.messages.AttachLog(&log);
  // OpenRun gets only the app, so the path must already be in its platform.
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

namespace {

// Qt refers to argc and argv for the application's whole life, hence static storage.
int argc = 1;
char name[] = "vrdtool";
char* argv[] = {name, nullptr};

void NoDisplayUnlessNamed() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
}

}  // namespace

std::unique_ptr<QGuiApplication> OffscreenGui() {
  // Must come first: Qt reads the variable while the application is constructed.
  NoDisplayUnlessNamed();
  return std::make_unique<QGuiApplication>(argc, argv);
}

std::unique_ptr<QApplication> OffscreenWidgets() {
  NoDisplayUnlessNamed();
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace vrd::tool
