// A Qt application without a display; see offscreen.h.
#include "offscreen.h"

#include <cstdlib>

namespace vrd::tool {

namespace {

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
  NoDisplayUnlessNamed();
  return std::make_unique<QGuiApplication>(argc, argv);
}

std::unique_ptr<QApplication> OffscreenWidgets() {
  NoDisplayUnlessNamed();
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace vrd::tool
