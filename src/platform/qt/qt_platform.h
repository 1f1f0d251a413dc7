// The platform on Qt 6 Widgets: the main window with its menu, time bar, labels and text boxes,
// the video window, the playback timer, the dialogs, message boxes and the busy cursor.
#pragma once

#include <QDialog>
#include <QList>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>

#include "platform/platform.h"
#include "platform/qt/qt_plots.h"
#include "video/qt/image_canvas.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressDialog;
class QScrollBar;

namespace vrd::platform {

class QtMainWindow : public QMainWindow, public MainWindow {
 public:
  QtMainWindow();
  void Show() override { show(); }
  void SetCaption(const std::string& text) override;
  std::string Caption() const override;
  void SetLabel(LabelId id, const std::string& text) override;
  std::string Label(LabelId id) const override;
  void SetTimeBarRange(int minimum, int maximum) override;
  void SetTimeBarPageStep(int step) override;
  void SetTimeBarPosition(int position) override;
  void SetCaseText(const std::string& text) override;
  void EnableMenuItem(MenuItem item, bool enabled) override;
  void SetRecentRuns(const std::vector<RecentRun>& runs) override;

  QScrollBar* TimeBar() const { return timeBar_; }
  QAction* Action(const char* name) const;
  QMenu* RecentMenu() const { return recent_; }
  // The actions that carry the keys; the video window takes them too, so that the keys work
  // in both windows.
  const QList<QAction*>& KeyActions() const { return keyActions_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QAction* AddCommand(QWidget* where, const char* text, Command command);

  QScrollBar* timeBar_ = nullptr;
  QMenu* recent_ = nullptr;
  QList<QAction*> keyActions_;
  std::map<LabelId, QLabel*> labels_;
  QPlainTextEdit* memo1_ = nullptr;
  QPlainTextEdit* memo2_ = nullptr;
  std::map<MenuItem, QAction*> items_;
};

// Where the video window first opens: beside the main window (right, else below, else left)
// where the available screen area allows, else in the screen's bottom right corner.
QPoint PlaceVideo(const QRect& mainFrame, const QSize& videoFrame, const QRect& available);

// The largest frame scale that fits a window of `size`: the frame keeps its 620:300
// proportions and is centred, with white bands on the other axis.
double LetterboxScale(const QSize& size);
// Where the frame of that scale lies in the window.
QRect LetterboxRect(const QSize& size);

class QtVideoWindow : public QWidget, public VideoWindow {
 public:
  // A tool window of `mainWindow`: it stays above the main window only. Its default size is
  // 620 x 301; it can be resized and maximised, and its size and place are remembered.
  explicit QtVideoWindow(QWidget* mainWindow = nullptr);
  void Show() override;
  void Hide() override { hide(); }
  bool Visible() const override { return isVisible(); }
  void CreateFrame() override;
  void FreeFrame() override;
  vrd::Canvas& Frame() override;
  void Present() override;
  // The frame the window shows (a copy made at the last Present).
  const ImageCanvas* Shown() const { return shown_.get(); }
  // Stores the window's size and place in the user's settings.
  void SaveGeometry() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void PlaceBesideMain();
  // The scale of the canvas for the window's present size, in device pixels.
  double CanvasScale() const;

  bool placed_ = false;  // the first Show places the window beside the main window
  std::unique_ptr<ImageCanvas> frame_;
  std::unique_ptr<ImageCanvas> shown_;
};

class QtTimer : public Timer {
 public:
  QtTimer();
  void Start(int intervalMs) override;
  void SetInterval(int intervalMs) override;
  void Stop() override { timer_.stop(); }
  bool Active() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

// The export's progress: a window of its own, not modal, so that the viewer stays usable.
class QtProgressWindow : public ProgressWindow {
 public:
  explicit QtProgressWindow(QWidget* parent);
  ~QtProgressWindow() override;
  void Show(const std::string& title) override;
  void SetProgress(std::int64_t done, std::int64_t total, const std::string& text) override;
  void Hide() override;
  bool Visible() const override;
  QProgressDialog* Dialog() const { return dialog_; }

 private:
  QProgressDialog* dialog_ = nullptr;
};

class QtPlatform : public Platform {
 public:
  QtPlatform();
  ~QtPlatform() override;
  MainWindow& Main() override { return *main_; }
  VideoWindow& Video() override { return *video_; }
  PlotsWindow& Plots() override { return *plots_; }
  Timer& PlaybackTimer() override { return timer_; }
  void ShowMessage(const std::string& text) override;
  void SetCursor(Cursor cursor) override;
  std::optional<std::string> AskRunFile() override;
  std::optional<std::string> AskMultiplier(const std::string& initial) override;
  std::optional<ExportChoice> AskExport(const ExportChoice& initial) override;
  ProgressWindow& Progress() override { return *progress_; }
  Timer& ExportTimer() override { return exportTimer_; }
  ExportFn Exporter() override;
  void ShowStartup() override;
  void Quit() override;
  void Terminate() override;
  std::string ProgramDir() override;
  std::vector<std::string> LoadRecentRuns() override;
  void SaveRecentRuns(const std::vector<std::string>& paths) override;

  QtMainWindow& MainQt() { return *main_; }
  QtVideoWindow& VideoQt() { return *video_; }
  QtPlotsWindow& PlotsQt() { return *plots_; }
  // The window a dialog opens over: the video window while it is shown, else the main window.
  QWidget* TopWindow() const;

 private:
  std::unique_ptr<QtMainWindow> main_;
  std::unique_ptr<QtVideoWindow> video_;
  std::unique_ptr<QtPlotsWindow> plots_;
  QtTimer timer_;
  QtTimer exportTimer_;
  std::unique_ptr<QtProgressWindow> progress_;
  bool busy_ = false;
};

}  // namespace vrd::platform
