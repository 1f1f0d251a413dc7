// The real windows: the video window belongs to the main window, dialogs open over the window
// on top, the video's first place leaves the help text free, and the main window's layout holds
// at its smallest size and stretches with its width.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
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
  p.Main().onCommand = [&chosen](const std::string& name) { chosen = name; };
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

}  // namespace
}  // namespace vrd::platform
