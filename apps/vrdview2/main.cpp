// vrdview2: the viewer. Shows the start-up dialog (not when a run is named on the command line),
// then the main window; everything afterwards happens in the handlers of the user-interface
// thread, with heavy work on workers. A run named on the command line opens as File > Open would
// open it, and with --follow it is followed as it is computed.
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

struct Arguments {
  QString Run;          // made absolute: the viewer changes to its own folder before it opens it
  bool Follow = false;  // --follow
};

// The command line. --help and --version answer on stdout and end the program here, before any
// window system is needed.
Arguments ParseArguments(int argc, char** argv) {
  const QCoreApplication probe(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Plays back a stored simulation run of a planing boat in waves.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("RUN.VRD", "A run file to open once the viewer has started.",
                               "[RUN.VRD]");
  const QCommandLineOption follow(
      "follow", "Follow the run as it is computed: it grows as steps are written (File > Follow).");
  parser.addOption(follow);
  parser.process(QCoreApplication::arguments());
  const QStringList args = parser.positionalArguments();
  if (args.size() > 1 || (parser.isSet(follow) && args.isEmpty())) {
    parser.showHelp(2);
  }
  Arguments a;
  a.Run = args.isEmpty() ? QString() : QFileInfo(args.front()).absoluteFilePath();
  a.Follow = parser.isSet(follow);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName("VRDView2");
  QCoreApplication::setOrganizationName("VRDView2");
  QCoreApplication::setApplicationVersion(VRD_VERSION);
  const Arguments arguments = ParseArguments(argc, argv);
  QApplication qapp(argc, argv);

  vrd::platform::QtPlatform platform;
  vrd::App app(platform);
  vrd::ConnectCommands(app);
  // A run named on the command line is what the user asked for: no dialog stands before it.
  if (arguments.Run.isEmpty()) {
    platform.ShowStartup();
  }
  // The delivered runs lie beside the program; the open dialog starts there.
  if (!QDir::setCurrent(QString::fromStdString(platform.ProgramDir()))) {
    platform.ShowMessage("Cannot change to the program's folder " + platform.ProgramDir());
    return 1;
  }
  platform.Main().Show();
  if (!arguments.Run.isEmpty()) {
    // From the event loop, like a menu command, so that its messages open over the windows.
    QTimer::singleShot(0, &qapp, [&app, arguments] {
      app.P.Main().onOpenFile(arguments.Run.toStdString());
      if (arguments.Follow) {
        app.P.Main().onCommand(vrd::platform::Command::Follow);
      }
    });
  }
  return QApplication::exec();
}
