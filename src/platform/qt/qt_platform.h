// The platform on Qt 6 Widgets: the windows (main, video, plots, runs, the export's progress),
// timers, workers, the dialogs, message boxes, the busy cursor and the user's settings. Each
// window has a file of its own; this object makes them and answers for them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_plots.h"
#include "platform/qt/qt_progress_window.h"
#include "platform/qt/qt_runs_window.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_video_window.h"
#include "platform/qt/qt_workers.h"

class QFileSystemWatcher;
class QWidget;

namespace vrd::platform {

class QtPlatform : public Platform {
 public:
  QtPlatform();
  ~QtPlatform() override;
  MainWindow& Main() override { return *main_; }
  VideoWindow& Video() override { return *video_; }
  PlotsWindow& Plots() override { return *plots_; }
  RunsWindow& Runs() override { return *runs_; }
  ProgressWindow& Progress() override { return *progress_; }
  Workers& Jobs() override { return workers_; }
  std::unique_ptr<Timer> NewTimer() override;
  void WatchFile(const std::string& path, std::function<void()> changed) override;
  void StopWatching() override;
  std::int64_t NowMs() override;
  void ShowMessage(const std::string& text) override;
  void SetCursor(Cursor cursor) override;
  std::optional<std::string> AskRunFile() override;
  std::optional<std::string> AskFolder() override;
  std::optional<std::string> AskCsvFile(const std::string& initial) override;
  std::optional<std::string> AskMultiplier(const std::string& initial) override;
  std::optional<ExportChoice> AskExport(const ExportChoice& initial) override;
  std::optional<CaseBookChoice> AskCaseBook(const CaseBookChoice& initial) override;
  void ShowStartup() override;
  void Quit() override;
  void Terminate() override;
  std::string ProgramDir() override;
  std::vector<std::string> LoadRecentRuns() override;
  void SaveRecentRuns(const std::vector<std::string>& paths) override;

  QtMainWindow& MainQt() { return *main_; }
  QtVideoWindow& VideoQt() { return *video_; }
  QtPlotsWindow& PlotsQt() { return *plots_; }
  QtRunsWindow& RunsQt() { return *runs_; }
  // The window a dialog opens over: the video window while it is shown, else the main window.
  QWidget* TopWindow() const;

 private:
  std::unique_ptr<QtMainWindow> main_;
  std::unique_ptr<QtVideoWindow> video_;
  std::unique_ptr<QtPlotsWindow> plots_;
  std::unique_ptr<QtRunsWindow> runs_;
  std::unique_ptr<QFileSystemWatcher> watcher_;
  std::unique_ptr<QtProgressWindow> progress_;
  // Declared last: destroyed first, it waits for the work of every job while the windows and
  // the timers are still there.
  QtWorkers workers_;
  bool busy_ = false;
};

}  // namespace vrd::platform
