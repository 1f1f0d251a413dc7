// The platform on Qt 6 Widgets; see qt_platform.h.
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <chrono>

#include "platform/qt/qt_export_dialog.h"
#include "platform/qt/qt_multiplier_dialog.h"
#include "platform/qt/qt_startup_dialog.h"

namespace vrd::platform {

namespace {

// Where the run files opened last are stored in the user's settings.
const char* const kRecentRunsKey = "recentRuns";

}  // namespace

// The order of the windows matters: the video, plots and progress windows take pointers to windows
// made before them, so `main_` comes first and `video_` before `plots_`. Members are built in the
// order the class declares them, whatever the order of this list, and are destroyed in reverse, so
// `main_` outlives those that point to it.
QtPlatform::QtPlatform()
    : main_(std::make_unique<QtMainWindow>()),
      video_(std::make_unique<QtVideoWindow>(main_.get())),
      plots_(std::make_unique<QtPlotsWindow>(main_.get(), video_.get())),
      runs_(std::make_unique<QtRunsWindow>()),
      progress_(std::make_unique<QtProgressWindow>(main_.get())) {
  // The keys of the Playback menu work in the plots window too.
  plots_->addActions(main_->KeyActions());
}

// Milliseconds on the steady clock, which never jumps when the system time is set. Its zero is
// arbitrary, so only the difference of two readings means anything.
std::int64_t QtPlatform::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One file is watched at a time, since a new watcher replaces the one before. The watcher is also
// the context of its own connection, so `changed` can no longer be called once the watcher is
// gone.
void QtPlatform::WatchFile(const std::string& path, std::function<void()> changed) {
  watcher_ = std::make_unique<QFileSystemWatcher>();
  watcher_->addPath(QString::fromStdString(path));
  QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(),
                   [changed = std::move(changed)](const QString&) { changed(); });
}

void QtPlatform::StopWatching() {
  watcher_.reset();
}

std::unique_ptr<Timer> QtPlatform::NewTimer() {
  return std::make_unique<QtTimer>();
}

std::optional<ExportChoice> QtPlatform::AskExport(const ExportChoice& initial) {
  return AskExportChoice(TopWindow(), initial);
}

std::optional<CaseBookChoice> QtPlatform::AskCaseBook(const CaseBookChoice& initial) {
  return AskCaseBookChoice(TopWindow(), initial);
}

std::optional<std::string> QtPlatform::AskMultiplier(const std::string& initial) {
  return AskMultiplierText(TopWindow(), initial);
}

void QtPlatform::ShowStartup() {
  ShowStartupDialog();
}

QWidget* QtPlatform::TopWindow() const {
  // A dialog belongs to the window in front, so that it opens above every window of the program:
  // the one the user works in, else the video while it is shown.
  QWidget* active = QApplication::activeWindow();
  // With a dialog or the runs window in front, or no window of the program active (a null
  // pointer), none of these match and the choice falls to the video or the main window below.
  if (active == main_.get() || active == plots_.get() ||
      (active == video_.get() && video_->isVisible())) {
    return active;
  }
  if (video_->isVisible()) {
    return video_.get();
  }
  return main_.get();
}

// The windows still exist in this body, as members are destroyed after it, so their geometry can
// be read here.
QtPlatform::~QtPlatform() {
  video_->SaveGeometry();
  plots_->SaveGeometry();
  runs_->SaveGeometry();
  if (busy_) {
    QApplication::restoreOverrideCursor();
  }
}

void QtPlatform::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, "VRDView2", QString::fromStdString(text), QMessageBox::Ok,
                  TopWindow());
  box.exec();
}

void QtPlatform::SetCursor(Cursor cursor) {
  const bool busy = cursor == Cursor::Busy;
  // Qt keeps override cursors on a stack, where each set needs its own restore. This test keeps at
  // most one entry there: Busy, Busy and then another cursor make one push and one pop.
  if (busy == busy_) {
    return;
  }
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

std::optional<std::string> QtPlatform::AskRunFile() {
  QFileDialog dialog(TopWindow(), "Open Run File", QDir::currentPath(),
                     "Run file (VRD) (*.VRD *.vrd *.Vrd)");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("VRD");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  const QString chosen = dialog.selectedFiles().front();
  // Like the original dialog, the folder of the chosen file becomes the current folder.
  QDir::setCurrent(QFileInfo(chosen).absolutePath());
  return chosen.toStdString();
}

std::optional<std::string> QtPlatform::AskFolder() {
  QFileDialog dialog(TopWindow(), "Open Folder", QDir::currentPath());
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtPlatform::AskCsvFile(const std::string& initial) {
  // Over the runs window, whose button asks.
  QWidget* over = runs_->isVisible() ? static_cast<QWidget*>(runs_.get()) : TopWindow();
  QFileDialog dialog(over, "Save CSV", QString::fromStdString(initial),
                     "CSV (*.csv);;All files (*)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix("csv");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return dialog.selectedFiles().front().toStdString();
}

void QtPlatform::Quit() {
  // Goes through the main window's `closeEvent`, as if the user had closed it.
  main_->close();
}

void QtPlatform::Terminate() {
  // Hiding sends no close event, so this way out bypasses `closeEvent`. The event loop then ends
  // with exit code 1.
  video_->hide();
  main_->hide();
  QCoreApplication::exit(1);
}

std::vector<std::string> QtPlatform::LoadRecentRuns() {
  std::vector<std::string> paths;
  // A key never stored gives an empty list. The paths keep their stored order.
  for (const QString& path : QSettings().value(kRecentRunsKey).toStringList()) {
    paths.push_back(path.toStdString());
  }
  return paths;
}

void QtPlatform::SaveRecentRuns(const std::vector<std::string>& paths) {
  QStringList list;
  for (const std::string& path : paths) {
    list.append(QString::fromStdString(path));
  }
  QSettings().setValue(kRecentRunsKey, list);
}

std::string QtPlatform::ProgramDir() {
  // The slash at the end lets a caller append a file name directly.
  return QDir(QCoreApplication::applicationDirPath()).absolutePath().toStdString() + "/";
}

}  // namespace vrd::platform
