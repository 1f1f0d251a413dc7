// The real windows: the video window belongs to the main window, dialogs open over the window
// on top, the video's first place leaves the help text free, and the main window's layout holds
// at its smallest size and stretches with its width.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

#include "platform/qt/qt_platform.h"

namespace vrd::platform {
namespace {

// Runs `inspect` on the modal dialog once it is open, then closes it.
void WhenModalOpens(const std::function<void(QWidget*)>& inspect) {
  QTimer::singleShot(0, [inspect] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    inspect(modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    }
  });
}

TEST(QtWindows, TheVideoIsAToolWindowOfTheMainWindowNotAboveOtherPrograms) {
  QtPlatform p;
  const Qt::WindowFlags flags = p.VideoQt().windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(p.VideoQt().parentWidget(), &p.MainQt());
}

// Every command of the viewer's table is a menu item under its object name; File > Reload
// answers F5 and reports its own object name.
TEST(QtWindows, FileMenuHasReloadOnF5) {
  QtPlatform p;
  QAction* reload = p.MainQt().Action("Reload1");
  ASSERT_NE(reload, nullptr);
  EXPECT_EQ(reload->text(), "Reload");
  EXPECT_EQ(reload->shortcut(), QKeySequence(Qt::Key_F5));
  std::string chosen;
  p.Main().onCommand = [&chosen](Command c) { chosen = ObjectNameOf(c); };
  reload->trigger();
  EXPECT_EQ(chosen, "Reload1");
}

TEST(QtWindows, DialogsOpenOverTheVideoWindowWhileItIsShown) {
  QtPlatform p;
  p.MainQt().show();
  for (const bool videoShown : {true, false}) {
    SCOPED_TRACE(videoShown);
    if (videoShown) {
      p.Video().Show();
    } else {
      p.Video().Hide();
    }
    QWidget* const expected =
        videoShown ? static_cast<QWidget*>(&p.VideoQt()) : static_cast<QWidget*>(&p.MainQt());
    QWidget* messageParent = nullptr;
    WhenModalOpens([&](QWidget* w) { messageParent = w->parentWidget(); });
    p.ShowMessage("Time Multiplier error!");
    EXPECT_EQ(messageParent, expected);

    QWidget* dialogParent = nullptr;
    bool promptWhole = false;
    WhenModalOpens([&](QWidget* w) {
      dialogParent = w->parentWidget();
      const auto* label = w->findChild<QLabel*>("Label1");
      promptWhole = label != nullptr && label->width() >= label->sizeHint().width();
    });
    EXPECT_FALSE(p.AskMultiplier("      1.00").has_value());
    EXPECT_EQ(dialogParent, expected);
    EXPECT_TRUE(promptWhole) << "the multiplier dialog cuts its prompt off";
  }
}

// The export dialog shows what it is given, a change of format changes the file's extension,
// and OK returns every field as the user left it. The dialog's picture is saved beside the test
// for a person to look at.
TEST(QtWindows, ExportDialogReturnsItsFields) {
  QtPlatform p;
  ExportChoice initial;
  initial.Multiplier = "2.50";
  initial.File = "D02SINE.mp4";
  QTimer::singleShot(0, [] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QLineEdit*>("Multiplier")->text(), "2.50");
    EXPECT_TRUE(w->findChild<QRadioButton*>("WholeRun")->isChecked());
    w->grab().save("export-dialog.png");
    auto* format = w->findChild<QComboBox*>("Format");
    format->setCurrentIndex(format->findData("gif"));
    EXPECT_EQ(w->findChild<QLineEdit*>("File")->text(), "D02SINE.gif");
    w->findChild<QRadioButton*>("FromCurrent")->setChecked(true);
    w->findChild<QLineEdit*>("Fps")->setText("12.5");
    w->findChild<QSpinBox*>("Scale")->setValue(2);
    w->findChild<QPushButton*>("Button1")->click();
  });
  const auto choice = p.AskExport(initial);
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->Format, "gif");
  EXPECT_TRUE(choice->FromCurrentStep);
  EXPECT_EQ(choice->Fps, "12.5");
  EXPECT_EQ(choice->Multiplier, "2.50");
  EXPECT_EQ(choice->Scale, 2);
  EXPECT_EQ(choice->File, "D02SINE.gif");
  // The File menu holds the command right after Open.
  QAction* open = p.MainQt().Action("Open2");
  QAction* exportVideo = p.MainQt().Action("ExportVideo1");
  ASSERT_NE(exportVideo, nullptr);
  const auto* menu = qobject_cast<QMenu*>(open->parent());
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> items = menu->actions();
  ASSERT_GE(items.indexOf(open), 0);
  EXPECT_EQ(items.indexOf(exportVideo), items.indexOf(open) + 1);
  EXPECT_EQ(p.MainQt().Action("ExportVideo1")->text(), "Export Video...");
}

// The progress window appears with an export only (a progress dialog would show itself a few
// seconds after it is made), and it is not modal: the other windows stay usable.
TEST(QtWindows, ProgressWindowAppearsOnlyWithAnExport) {
  QtPlatform p;
  p.MainQt().show();
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_FALSE(p.Progress().Visible());
  bool cancelled = false;
  p.Progress().onCancel = [&cancelled] { cancelled = true; };
  p.Progress().Show("Exporting R1.mp4");
  p.Progress().SetProgress(5, 10, "Frame 5 of 10");
  EXPECT_TRUE(p.Progress().Visible());
  QProgressDialog* dialog = p.MainQt().findChild<QProgressDialog*>("ExportProgress");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
  EXPECT_EQ(dialog->value(), 500);
  auto* cancel = dialog->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  // Space plays and stops here as in the other windows; it never presses Cancel.
  EXPECT_EQ(cancel->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(dialog->actions().contains(p.MainQt().Action("PlayStop1")));
  cancel->click();
  EXPECT_TRUE(cancelled);
  p.Progress().Hide();
  EXPECT_FALSE(p.Progress().Visible());
}

TEST(QtWindows, TheVideoFirstOpensBesideTheMainWindowWhereTheScreenAllows) {
  const QRect main(125, 60, 639, 590);  // frame of the main window at its default place
  const QSize video(620, 331);
  const struct {
    QRect screen;
    QPoint at;
  } cases[] = {
      {QRect(0, 0, 1920, 1080), QPoint(772, 60)},      // beside
      {QRect(0, 0, 1024, 1280), QPoint(125, 658)},     // below
      {QRect(-1400, 0, 2400, 700), QPoint(-503, 60)},  // to the left
      {QRect(0, 0, 1024, 768), QPoint(404, 437)},      // too small: the bottom right corner
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen.width());
    EXPECT_EQ(PlaceVideo(main, video, c.screen), c.at);
    EXPECT_TRUE(c.screen.contains(QRect(c.at, video)));
  }
}

TEST(QtWindows, TheMainWindowHoldsAtItsSmallestSizeAndStretchesWithItsWidth) {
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

TEST(QtWindows, TheKeysAreShownInTheMenusAndWorkInBothWindows) {
  QtPlatform p;
  const struct {
    const char* action;
    QKeySequence key;
  } keys[] = {
      {"PlayStop1", QKeySequence(Qt::Key_Space)},       {"StepBack1", QKeySequence(Qt::Key_Left)},
      {"StepForward1", QKeySequence(Qt::Key_Right)},    {"PageBack1", QKeySequence(Qt::Key_PageUp)},
      {"PageForward1", QKeySequence(Qt::Key_PageDown)}, {"FirstStep1", QKeySequence(Qt::Key_Home)},
      {"LastStep1", QKeySequence(Qt::Key_End)},         {"Faster1", QKeySequence(Qt::Key_Plus)},
      {"Slower1", QKeySequence(Qt::Key_Minus)},
  };
  std::vector<std::string> chosen;
  p.Main().onCommand = [&chosen](Command c) { chosen.emplace_back(ObjectNameOf(c)); };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.action);
    QAction* action = p.MainQt().Action(k.action);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), k.key);
    EXPECT_TRUE(p.VideoQt().actions().contains(action));
    action->trigger();
    EXPECT_EQ(chosen.back(), k.action);
  }
  // Nothing that takes keys itself keeps the focus from the shortcuts.
  for (const char* name : {"TimeBar", "Memo1", "Memo2"}) {
    EXPECT_EQ(p.MainQt().findChild<QWidget*>(name)->focusPolicy(), Qt::NoFocus) << name;
  }
}

TEST(QtWindows, OpenRecentListsTheRunsAndGreysOutMissingOnes) {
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

TEST(QtWindows, TheLetterboxKeepsTheFrameProportions) {
  const struct {
    QSize window;
    double scale;
    QRect at;
  } cases[] = {
      {{620, 301}, 1.0, {0, 0, 620, 300}},     {{1240, 602}, 2.0, {0, 1, 1240, 600}},
      {{1240, 900}, 2.0, {0, 150, 1240, 600}},  // bands above and below
      {{930, 300}, 1.0, {155, 0, 620, 300}},    // bands left and right
      {{310, 151}, 0.5, {0, 0, 310, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window.width());
    EXPECT_DOUBLE_EQ(LetterboxScale(c.window), c.scale);
    EXPECT_EQ(LetterboxRect(c.window), c.at);
  }
}

TEST(QtWindows, TheVideoWindowRemembersItsSizeAndPlace) {
  {
    QtPlatform p;
    p.Video().Show();
    p.VideoQt().setGeometry(40, 50, 930, 451);
    p.VideoQt().close();  // stores it
  }
  QtPlatform p;
  p.Video().Show();
  EXPECT_EQ(p.VideoQt().size(), QSize(930, 451));
}

}  // namespace
}  // namespace vrd::platform
