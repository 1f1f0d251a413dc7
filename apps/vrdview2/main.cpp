// vrdview2: the viewer. Shows the start-up dialog (not when a run or a folder is named on the
// command line), then the main window; everything afterwards happens in the handlers of the
// user-interface thread, with heavy work on workers. A run named on the command line opens as
// File > Open would open it, and with --follow it is followed as it is computed; a folder shows
// its runs window as File > Open Folder... would, computed without the cache with --no-cache;
// two to eight runs are compared, the first the base, as "Compare" in the runs window compares
// them.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qt/qt_platform.h"
#include "viewer/app.h"
#include "viewer/commands.h"
#include "viewer/open.h"
#include "viewer/run_command.h"
#include "viewer/runs_table.h"

namespace {

struct Arguments {
  QString Run;           // made absolute: the viewer changes to its own folder before it opens it
  QStringList Compared;  // two runs or more, made absolute: compared
  bool Folder = false;   // Run names a folder: its runs window is shown
  bool Follow = false;   // --follow
  bool NoCache = false;  // --no-cache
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
  parser.addPositionalArgument(
      "RUN.VRD|FOLDER",
      "A run file to open once the viewer has started, or a folder whose runs to list (File > "
      "Open Folder...); two to eight run files are compared, the first the base.",
      "[RUN.VRD...|FOLDER]");
  const QCommandLineOption follow(
      "follow", "Follow the run as it is computed: it grows as steps are written (File > Follow).");
  parser.addOption(follow);
  const QCommandLineOption noCache(
      "no-cache",
      "Compute the runs table of every folder again, without reading or writing the cache of "
      "unchanged runs.");
  parser.addOption(noCache);
  parser.process(QCoreApplication::arguments());
  const QStringList args = parser.positionalArguments();
  if ((parser.isSet(follow) && args.size() != 1) || args.size() > 8) {
    parser.showHelp(2);
  }
  Arguments a;
  a.Run = args.isEmpty() ? QString() : QFileInfo(args.front()).absoluteFilePath();
  a.Folder = !args.isEmpty() && QFileInfo(args.front()).isDir();
  a.Follow = parser.isSet(follow);
  a.NoCache = parser.isSet(noCache);
  if (args.size() > 1) {
    for (const QString& run : args) {
      if (QFileInfo(run).isDir()) {
        std::fputs("vrdview2: runs to compare are run files (.VRD), not folders\n", stderr);
        std::exit(2);
      }
      a.Compared << QFileInfo(run).absoluteFilePath();
    }
  }
  if (a.Folder && a.Follow) {
    std::fputs("vrdview2: --follow follows a run file (.VRD), not a folder\n", stderr);
    std::exit(2);
  }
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
  app.SeriesCache = !arguments.NoCache;
  // A run or folder named on the command line is what the user asked for: no dialog stands
  // before it.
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
      if (arguments.Folder) {
        vrd::RunCommand(app, "OpenFolderArgument", [&app, &arguments] {
          vrd::ShowFolderRuns(app, arguments.Run.toStdString());
        });
        return;
      }
      if (!arguments.Compared.isEmpty()) {
        std::vector<std::string> files;
        for (const QString& run : arguments.Compared) {
          files.push_back(run.toStdString());
        }
        vrd::RunCommand(app, "CompareArguments",
                        [&app, &files] { vrd::CompareListedRuns(app, files); });
        return;
      }
      app.P.Main().onOpenFile(arguments.Run.toStdString());
      if (arguments.Follow) {
        app.P.Main().onCommand(vrd::platform::Command::Follow);
      }
    });
  }
  return QApplication::exec();
}
