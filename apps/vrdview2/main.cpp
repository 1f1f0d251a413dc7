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

namespace {

// The run named on the command line (made absolute: the viewer changes to its own folder before
// it opens the run), or an empty string. --help and --version answer on stdout and end the
// program here, before any window system is needed.
QString RunArgument(int argc, char** argv) {
  const QCoreApplication probe(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Plays back a stored simulation run of a planing boat in waves.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("RUN.VRD", "A run file to open once the viewer has started.",
                               "[RUN.VRD]");
  parser.process(QCoreApplication::arguments());
  const QStringList args = parser.positionalArguments();
  if (args.size() > 1) {
    parser.showHelp(2);
  }
  return args.isEmpty() ? QString() : QFileInfo(args.front()).absoluteFilePath();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName("VRDView2");
  QCoreApplication::setOrganizationName("VRDView2");
  QCoreApplication::setApplicationVersion(VRD_VERSION);
  const QString run = RunArgument(argc, argv);
  QApplication qapp(argc, argv);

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
