// vrdview2: the viewer. Shows the start-up dialog, then the main window; everything afterwards
// happens in the handlers of the one user-interface thread.
#include <QApplication>
#include <QDir>

#include "platform/qt/qt_platform.h"
#include "viewer/app.h"
#include "viewer/commands.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("VRDView2");
  vrd::platform::QtPlatform platform;
  vrd::App app(platform);
  vrd::ConnectCommands(app);
  platform.ShowStartup();
  // The delivered runs lie beside the program; the open dialog starts there.
  if (!QDir::setCurrent(QString::fromStdString(platform.ProgramDir()))) {
    platform.ShowMessage("Cannot change to the program's folder " + platform.ProgramDir());
    return 1;
  }
  platform.Main().Show();
  return QApplication::exec();
}
