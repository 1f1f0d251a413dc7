// The real dialogs and the export's progress window (offscreen): dialogs open over the window on
// top, the multiplier dialog shows its whole prompt, the export dialog returns its fields, and the
// progress window appears with an export only and leaves the other windows usable.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>

#include "pictures.h"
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

TEST(QtDialogs, DialogsOpenOverTheVideoWindowWhileItIsShown) {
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

// Enter and the keypad's Enter in the multiplier's box accept what was typed.
TEST(QtDialogs, EnterAcceptsTheMultiplier) {
  QtPlatform p;
  p.MainQt().show();
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key);
    QTimer::singleShot(0, [key] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      auto* edit = modal->findChild<QLineEdit*>("Edit1");
      ASSERT_NE(edit, nullptr);
      edit->setText("2.5");
      QKeyEvent press(QEvent::KeyPress, key,
                      key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      QApplication::sendEvent(edit, &press);
      if (QApplication::activeModalWidget() == modal) {  // not accepted: close it, fail below
        qobject_cast<QDialog*>(modal)->reject();
      }
    });
    EXPECT_EQ(p.AskMultiplier("      1.00"), std::optional<std::string>("2.5"));
  }
}

// The export dialog shows what it is given, a change of format changes the file's extension,
// and OK returns every field as the user left it. The dialog's picture is saved beside the test
// for a person to look at.
TEST(QtDialogs, ExportDialogReturnsItsFields) {
  QtPlatform p;
  ExportChoice initial;
  initial.Multiplier = "2.50";
  initial.File = "D02SINE.mp4";
  QTimer::singleShot(0, [] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QLineEdit*>("Multiplier")->text(), "2.50");
    EXPECT_TRUE(w->findChild<QRadioButton*>("WholeRun")->isChecked());
    w->grab().save(test::BesideTheProgram("export-dialog.png"));
    auto* format = w->findChild<QComboBox*>("Format");
    format->setCurrentIndex(format->findData("gif"));
    EXPECT_EQ(w->findChild<QLineEdit*>("File")->text(), "D02SINE.gif");
    w->findChild<QRadioButton*>("FromCurrent")->setChecked(true);
    w->findChild<QLineEdit*>("Fps")->setText("12.5");
    // The scale shows the size it draws at.
    EXPECT_EQ(w->findChild<QLabel*>("ScaleSize")->text(), "620 x 300 pixels");
    w->findChild<QSpinBox*>("Scale")->setValue(2);
    EXPECT_EQ(w->findChild<QLabel*>("ScaleSize")->text(), "1240 x 600 pixels");
    // No plots: their range is not offered.
    EXPECT_FALSE(w->findChild<QRadioButton*>("PlotsView")->isEnabled());
    EXPECT_FALSE(w->findChild<QCheckBox*>("Caption")->isChecked());
    w->findChild<QPushButton*>("Button1")->click();
  });
  const auto choice = p.AskExport(initial);
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->Format, "gif");
  EXPECT_EQ(choice->Range, ExportRange::FromCurrentStep);
  EXPECT_FALSE(choice->Caption);
  EXPECT_EQ(choice->Fps, "12.5");
  EXPECT_EQ(choice->Multiplier, "2.50");
  EXPECT_EQ(choice->Scale, 2);
  EXPECT_EQ(choice->File, "D02SINE.gif");
  // The File menu holds the command right after the commands that open (Open, Open Folder...).
  QAction* open = p.MainQt().Action(platform::Command::Open);
  QAction* openFolder = p.MainQt().Action(platform::Command::OpenFolder);
  QAction* exportVideo = p.MainQt().Action(platform::Command::ExportVideo);
  ASSERT_NE(exportVideo, nullptr);
  const auto* menu = qobject_cast<QMenu*>(open->parent());
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> items = menu->actions();
  ASSERT_GE(items.indexOf(open), 0);
  EXPECT_EQ(items.indexOf(openFolder), items.indexOf(open) + 1);
  EXPECT_EQ(openFolder->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  EXPECT_EQ(items.indexOf(exportVideo), items.indexOf(openFolder) + 1);
  EXPECT_EQ(p.MainQt().Action(platform::Command::ExportVideo)->text(), "Export Video...");
}

// The progress window appears with an export only (a progress dialog would show itself a few
// seconds after it is made), and it is not modal: the other windows stay usable.
TEST(QtDialogs, ProgressWindowAppearsOnlyWithAnExport) {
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
  EXPECT_TRUE(dialog->actions().contains(p.MainQt().Action(platform::Command::PlayStop)));
  cancel->click();
  EXPECT_TRUE(cancelled);
  p.Progress().Hide();
  EXPECT_FALSE(p.Progress().Visible());
}

}  // namespace
}  // namespace vrd::platform
