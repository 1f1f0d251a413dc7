// vrdview2: the viewer. Shows the start-up dialog, then the main window; everything afterwards
// happens in the handlers of the one user-interface thread. A run named on the command line
// opens once the start-up dialog is dismissed, exactly as File > Open would open it.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "platform/qt/qt_platform.h"
#include "viewer/app.h"
#include "viewer/commands.h"
#include "viewer/open.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("VRDView2");
  QApplication::setOrganizationName("VRDView2");
  QApplication::setApplicationVersion(VRD_VERSION);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Plays back a stored simulation run of a planing boat in waves.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("RUN.VRD", "A run file to open once the viewer has started.",
                               "[RUN.VRD]");
  parser.process(qapp);  // --help and --version answer on stdout and end here
  const QStringList args = parser.positionalArguments();
  if (args.size() > 1) {
    parser.showHelp(2);
  }
  // Made absolute now: the viewer changes to its own folder before it opens the run.
  const QString run = args.isEmpty() ? QString() : QFileInfo(args.front()).absoluteFilePath();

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
  if (!run.isEmpty()) {
    // From the event loop, like a menu command, so that its messages open over the windows.
    QTimer::singleShot(0, &qapp, [&app, run] { app.P.Main().onOpenFile(run.toStdString()); });
  }
  return QApplication::exec();
}
