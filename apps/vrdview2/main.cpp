// vrdview2: the viewer. Shows the start-up dialog (not when a run or a folder is named on the
// command line), then the main window; everything afterwards happens in the handlers of the
// user-interface thread, with heavy work on workers. A run named on the command line opens as
// File > Open would open it, and with --follow it is followed as it is computed; a folder shows
// its runs window as File > Open Folder... would, computed without the cache with --no-cache;
// two to eight runs are compared, the first the base, as "Compare" in the runs window compares
// them.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/qt/exporter.h"
#include "platform/qt/qt_platform.h"
#include "viewer/app.h"
#include "viewer/commands.h"
#include "viewer/start.h"

namespace {

// The command line as a start request. --help and --version answer on stdout and end the program
// here, before any window system is needed; a usage error is one line on stderr and exit 2.
vrd::StartRequest ParseArguments(int argc, char** argv) {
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
  std::vector<std::string> names;
  for (const QString& name : parser.positionalArguments()) {
    names.push_back(name.toStdString());
  }
  try {
    return vrd::ParseStart(
        names, parser.isSet(follow), parser.isSet(noCache),
        [](const std::string& name) {
          return QFileInfo(QString::fromStdString(name)).absoluteFilePath().toStdString();
        },
        [](const std::string& name) { return QFileInfo(QString::fromStdString(name)).isDir(); });
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "vrdview2: %s\n", e.what());
    std::exit(2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName("VRDView2");
  QCoreApplication::setOrganizationName("VRDView2");
  QCoreApplication::setApplicationVersion(VRD_VERSION);
  const vrd::StartRequest request = ParseArguments(argc, argv);
  QApplication qapp(argc, argv);

  vrd::platform::QtPlatform platform;
  vrd::App app(
      platform,
      vrd::AppTools{
          vrd::ExportRuns,
          std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "vrdtool"});
  vrd::ConnectCommands(app);
  // The delivered runs lie beside the program; the open dialog starts there.
  if (!QDir::setCurrent(QString::fromStdString(platform.ProgramDir()))) {
    platform.ShowMessage("Cannot change to the program's folder " + platform.ProgramDir());
    return 1;
  }
  vrd::Start(app, request);
  return QApplication::exec();
}
