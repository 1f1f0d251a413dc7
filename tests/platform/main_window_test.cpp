// The real main window (offscreen): the File menu's Reload on F5, the layout that holds at the
// smallest size and stretches with the width, the keys shown in the menus and working in the video
// window too, and Open Recent with its runs greyed out when missing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "platform/qt/qt_platform.h"

namespace vrd::platform {
namespace {

// Every command of the viewer's table is a menu item under its object name; File > Reload
// answers F5 and reports its own object name.
TEST(QtMainWindow, FileMenuHasReloadOnF5) {
  QtPlatform p;
  QAction* reload = p.MainQt().Action(platform::Command::Reload);
  ASSERT_NE(reload, nullptr);
  EXPECT_EQ(reload->text(), "Reload");
  EXPECT_EQ(reload->shortcut(), QKeySequence(Qt::Key_F5));
  std::string chosen;
  p.Main().onCommand = [&chosen](Command c) { chosen = ObjectNameOf(c); };
  reload->trigger();
  EXPECT_EQ(chosen, "Reload1");
}

TEST(QtMainWindow, TheMainWindowHoldsAtItsSmallestSizeAndStretchesWithItsWidth) {
  QtPlatform p;
  QtMainWindow& main = p.MainQt();
  main.show();
  const auto* help = main.findChild<QPlainTextEdit*>("Memo2");
  ASSERT_NE(help, nullptr);
  EXPECT_NE(help->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  main.resize(100, 100);
  QApplication::processEvents();
  EXPECT_GE(main.width(), main.minimumSizeHint().width());
  std::vector<QWidget*> parts = {main.TimeBar(), main.findChild<QWidget*>("Memo1"),
                                 main.findChild<QWidget*>("Memo2")};
  for (const char* name : {"TLowLbl", "TimeLbl", "THiLbl", "AtLO", "At_T", "AtHI"}) {
    parts.push_back(main.findChild<QLabel*>(name));
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    ASSERT_NE(parts[i], nullptr) << i;
    for (std::size_t k = i + 1; k < parts.size(); ++k) {
      EXPECT_FALSE(parts[i]->geometry().intersects(parts[k]->geometry()))
          << parts[i]->objectName().toStdString() << " overlaps "
          << parts[k]->objectName().toStdString();
    }
  }
  const int narrow = main.TimeBar()->width();
  main.resize(main.width() + 300, main.height());
  QApplication::processEvents();
  EXPECT_EQ(main.TimeBar()->width(), narrow + 300);
}

TEST(QtMainWindow, TheKeysAreShownInTheMenusAndWorkInBothWindows) {
  QtPlatform p;
  const struct {
    Command command;
    QKeySequence key;
  } keys[] = {
      {Command::PlayStop, QKeySequence(Qt::Key_Space)},
      {Command::StepBack, QKeySequence(Qt::Key_Left)},
      {Command::StepForward, QKeySequence(Qt::Key_Right)},
      {Command::PageBack, QKeySequence(Qt::Key_PageUp)},
      {Command::PageForward, QKeySequence(Qt::Key_PageDown)},
      {Command::FirstStep, QKeySequence(Qt::Key_Home)},
      {Command::LastStep, QKeySequence(Qt::Key_End)},
      {Command::Faster, QKeySequence(Qt::Key_Plus)},
      {Command::Slower, QKeySequence(Qt::Key_Minus)},
      {Command::Open, QKeySequence(Qt::CTRL | Qt::Key_O)},
      {Command::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
  };
  std::vector<Command> chosen;
  p.Main().onCommand = [&chosen](Command c) { chosen.push_back(c); };
  for (const auto& k : keys) {
    const std::string_view name = ObjectNameOf(k.command);
    SCOPED_TRACE(name);
    QAction* action = p.MainQt().Action(k.command);
    ASSERT_NE(action, nullptr);
    // The item keeps its object name, by which the window's layout knows it.
    EXPECT_EQ(action->objectName().toStdString(), name);
    EXPECT_EQ(action->shortcut(), k.key);
    EXPECT_TRUE(p.VideoQt().actions().contains(action));
    action->trigger();
    EXPECT_EQ(chosen.back(), k.command);
  }
  // Nothing that takes keys itself keeps the focus from the shortcuts.
  for (const char* name : {"TimeBar", "Memo1", "Memo2"}) {
    EXPECT_EQ(p.MainQt().findChild<QWidget*>(name)->focusPolicy(), Qt::NoFocus) << name;
  }
}

TEST(QtMainWindow, OpenRecentListsTheRunsAndGreysOutMissingOnes) {
  QtPlatform p;
  EXPECT_FALSE(p.MainQt().RecentMenu()->isEnabled());
  std::string opened;
  p.Main().onOpenFile = [&opened](const std::string& path) { opened = path; };
  p.Main().SetRecentRuns({{"/runs/A.VRD", true}, {"/runs/B.VRD", false}});
  const QList<QAction*> entries = p.MainQt().RecentMenu()->actions();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0]->text(), "/runs/A.VRD");
  EXPECT_TRUE(entries[0]->isEnabled());
  EXPECT_FALSE(entries[1]->isEnabled());
  EXPECT_TRUE(p.MainQt().RecentMenu()->isEnabled());
  entries[0]->trigger();
  EXPECT_EQ(opened, "/runs/A.VRD");

  p.SaveRecentRuns({"/runs/A.VRD", "/runs/B.VRD"});
  QtPlatform next;
  EXPECT_EQ(next.LoadRecentRuns(), (std::vector<std::string>{"/runs/A.VRD", "/runs/B.VRD"}));
}

}  // namespace
}  // namespace vrd::platform
