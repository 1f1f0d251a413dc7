// The main window on Qt 6 Widgets: the menu bar with the viewer's commands and their keys, the
// time bar, the labels of the time and acceleration, the help text and the case description.
#pragma once

#include <QList>
#include <QMainWindow>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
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
  void SetChecked(Command command, bool checked) override;
  void SetStatus(const std::string& text) override;
  void SetProgressText(const std::string& text) override;
  void EnableMenuItem(MenuItem item, bool enabled) override;
  void SetRecentRuns(const std::vector<RecentRun>& runs) override;

  QScrollBar* TimeBar() const { return timeBar_; }
  // The menu item of `command`.
  QAction* Action(Command command) const;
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
  QLabel* status_ = nullptr;
  QLabel* progress_ = nullptr;
  QPlainTextEdit* memo1_ = nullptr;
  QPlainTextEdit* memo2_ = nullptr;
  std::map<MenuItem, QAction*> items_;
  std::map<Command, QAction*> checkable_;
  std::map<Command, QAction*> actions_;  // every command's item
};

}  // namespace vrd::platform
