// A Qt application without a display; see offscreen.h.
#include "export/qt/offscreen.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace vrd {

namespace {

// The command line an application is made with: only the program's name. Qt keeps a reference
// to both for the application's lifetime.
int argc = 1;
char* argv[] = {nullptr, nullptr};

char** Arguments(const char* name) {
  argv[0] = const_cast<char*>(name);
  return argv;
}

QtMessageHandler gQtHandler = nullptr;  // the handler in place before ours

// Qt's notice that XDG_RUNTIME_DIR is not set (it then uses a folder of its own under the
// temporary folder) is no news for a program run outside a desktop session (ssh, a cron job, a
// build machine, a notebook's kernel), and stderr is where a command's one-line failure goes:
// that one notice is dropped, every other message of Qt goes on to the handler that was in place.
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

std::unique_ptr<QGuiApplication> OffscreenGui(const char* name) {
  NoDisplayUnlessNamed();
  return std::make_unique<QGuiApplication>(argc, Arguments(name));
}

std::unique_ptr<QApplication> OffscreenWidgets(const char* name) {
  NoDisplayUnlessNamed();
  return std::make_unique<QApplication>(argc, Arguments(name));
}

void EnsureGuiApplication(const char* name) {
  static std::mutex making;
  const std::lock_guard<std::mutex> lock(making);
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (qobject_cast<QGuiApplication*>(app) == nullptr) {
      throw std::runtime_error(
          "this process has a Qt application without graphics (QCoreApplication): frames need "
          "a QGuiApplication to draw their text");
    }
    return;
  }
  // Never destroyed: it is made for the rest of the process, and tearing Qt down while the
  // interpreter ends could meet objects it still holds.
  OffscreenGui(name).release();
}

}  // namespace vrd
