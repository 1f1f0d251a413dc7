// The setup program: shows the delivery's read-me and, on request, puts a shortcut to the viewer
// on the user's desktop. It knows the viewer only by its file name in its own folder.
#include <QApplication>
#include <QFile>

#include "setup/qt/setup_window.h"
#include "setup/setup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The real program file (Qt reads it from /proc on Linux), not argv[0] as typed; in the
  // file system's own bytes, so that a folder name in any encoding survives.
  const std::string setupDir = vrd::setup::SetupDirOf(
      QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
  vrd::setup::SetupWindow window(setupDir);
  window.show();
  return app.exec();
}
