// A Qt application without a display; see offscreen.h.
#include "offscreen.h"

#include <cstdlib>

namespace vrd::tool {

namespace {

int argc = 1;
char name[] = "vrdtool";
char* argv[] = {name, nullptr};

QtMessageHandler gQtHandler = nullptr;  // the handler in place before ours

// Qt's notice that XDG_RUNTIME_DIR is not set (it then uses a folder of its own under the
// temporary folder) is no news for a command-line tool run outside a desktop session (ssh, a
// cron job, a build machine), and stderr is where a command's one-line failure goes: that one
// notice is dropped, every other message of Qt goes on to the handler that was in place.
void WithoutRuntimeDirNotice(QtMsgType type, const QMessageLogContext& context,
                             const QString& text) {
  if (type == QtWarningMsg && text.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set")) {
    return;
  }
  gQtHandler(type, context, text);
}

void NoDisplayUnlessNamed() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  if (gQtHandler == nullptr) {
    gQtHandler = qInstallMessageHandler(WithoutRuntimeDirNotice);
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
