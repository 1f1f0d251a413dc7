// Shared by the programs and tests that drive the real windows: the Qt platform with the open
// dialog answered and message boxes counted, and waits that keep the event loop running.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/qt_platform.h"
#include "viewer/app.h"

namespace vrd::test {

// The Qt platform with the open, folder and CSV dialogs answered and message boxes counted, not
// waited for.
class ScriptedPlatform : public platform::QtPlatform {
 public:
  std::string runFile;
  std::vector<std::string> messages;
  std::string folder;   // the folder dialog's answer
  std::string csvFile;  // the CSV save dialog's answer
  std::optional<std::string> AskRunFile() override { return runFile; }
  std::optional<std::string> AskFolder() override { return folder; }
  std::optional<std::string> AskCsvFile(const std::string&) override { return csvFile; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

// Runs the event loop until the viewer has no job under way (an open, the plots' curves, the
// statistics of a range, the runs table of a folder) and the results are shown; false after
// `timeoutMs` without that.
inline bool WaitForJobs(const App& app, int timeoutMs = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (app.Opening.Job.Running() || app.Plots.CurvesJob.Running() ||
         app.Plots.StatsJob.Running() || app.Plots.SpectraJob.Running() ||
         app.Table.Job.Running()) {
    if (clock.elapsed() > timeoutMs) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  QCoreApplication::processEvents();
  return true;
}

// Lets `ms` milliseconds pass with the windows painting and the timers firing.
inline void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace vrd::test
