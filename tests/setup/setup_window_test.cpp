// The setup window, offscreen: its controls, the read-me at every activation, "Create Icon" and
// "Cancel". The home and configuration folders are temporary; messages are recorded, not shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/qt/setup_window.h"
#include "support/fixtures.h"

namespace vrd::setup {
namespace {

namespace fs = std::filesystem;

// One QApplication for the whole run, made before the first test and destroyed after the last
// one, while Qt's own globals still exist (destroying it at program exit crashes).
class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[19] = "setup_window_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] testing::Environment* const kQt =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Sets an environment variable for the lifetime of the object, then puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvVar() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class SetupWindowTest : public testing::Test {
 protected:
  SetupWindowTest()
      : home_(tmp_ / "home"),
        setupDir_((tmp_ / "My \"Demo\" folder").string() + "/"),
        homeVar_("HOME", home_.string()),
        configVar_("XDG_CONFIG_HOME", std::nullopt) {
    fs::create_directories(home_);
    fs::create_directories(setupDir_);
    window_ = std::make_unique<SetupWindow>(setupDir_);
    window_->SetShowMessage(
        [this](const QString& text) { messages_.push_back(text.toStdString()); });
  }

  template <typename T>
  T* Control(const char* name) {
    auto* control = window_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  // Shows `w` and makes it the active window, as a click on it would.
  static void Activate(QWidget& w) {
    w.show();
    w.activateWindow();
    for (int i = 0; i < 200 && !w.isActiveWindow(); ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(w.isActiveWindow());
  }

  // Another window of the program takes the focus, then the setup window gets it back.
  void Reactivate() {
    QWidget other;
    Activate(other);
    ASSERT_FALSE(window_->isActiveWindow());
    Activate(*window_);
  }

  // Clicks `button` inside the program's event loop: true when that closes the last window,
  // which ends the loop as it ends the program. (The second timer only keeps a failing test from
  // waiting for ever.)
  static bool EndsTheProgram(QPushButton* button) {
    bool lastClosed = false;
    QObject context;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &context,
                     [&] { lastClosed = true; });
    QTimer::singleShot(0, &context, [button] { button->click(); });
    QTimer::singleShot(10000, &context, [] { QCoreApplication::exit(1); });
    QApplication::exec();
    return lastClosed;
  }

  std::string MemoText() { return Control<QPlainTextEdit>("Memo1")->toPlainText().toStdString(); }
  fs::path ReadMe() const { return fs::path(setupDir_) / "README.txt"; }

  test::TempDir tmp_;
  fs::path home_;
  std::string setupDir_;
  EnvVar homeVar_;
  EnvVar configVar_;
  std::unique_ptr<SetupWindow> window_;
  std::vector<std::string> messages_;
};

TEST_F(SetupWindowTest, ShowsItsControlsWithCreateIconFocused) {
  WriteText(ReadMe(), "Hello");
  Activate(*window_);
  EXPECT_EQ(window_->windowTitle().toStdString(), "Setup for VrdView2");
  EXPECT_EQ(window_->size(), QSize(583, 356));
  EXPECT_EQ(Control<QLabel>("Label1")->text().toStdString(), "ReadMe.txt :");
  auto* button1 = Control<QPushButton>("Button1");
  EXPECT_EQ(button1->text().toStdString(), "Create Icon");
  EXPECT_EQ(Control<QPushButton>("Button2")->text().toStdString(), "Cancel");
  EXPECT_EQ(QApplication::focusWidget(), button1);

  auto* memo = Control<QPlainTextEdit>("Memo1");
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(QFontInfo(memo->font()).fixedPitch()) << memo->font().family().toStdString();
  EXPECT_EQ(QFontInfo(memo->font()).pixelSize(), 13);
  // The text box fills the lower part: full width but the margins, down to the bottom.
  EXPECT_EQ(memo->size(), QSize(575, 263));
  EXPECT_EQ(memo->geometry().bottom(), 356 - 4 - 1);
  EXPECT_GT(memo->geometry().top(), button1->geometry().bottom());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SetupWindowTest, ReloadsTheReadMeAtEveryActivation) {
  WriteText(ReadMe(), "First version\r\nline 2\r\n");
  Activate(*window_);
  EXPECT_EQ(MemoText(), "First version\nline 2\n");

  std::string longText;
  for (int i = 1; i <= 200; ++i) {
    longText += "Second version, line " + std::to_string(i) + "\n";
  }
  WriteText(ReadMe(), longText);
  Reactivate();
  EXPECT_EQ(MemoText(), longText);

  // The same text again: the reader's place in it is kept.
  QScrollBar* bar = Control<QPlainTextEdit>("Memo1")->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  const int place = bar->value();
  ASSERT_GT(place, 0);
  Reactivate();
  EXPECT_EQ(bar->value(), place);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SetupWindowTest, ShowsTheReadMeEvenWhenNeverActivated) {
  // The offscreen platform activates every window it shows, so the show event that a bare X
  // server would deliver alone is sent by hand.
  WriteText(ReadMe(), "Hello");
  QShowEvent show;
  QCoreApplication::sendEvent(window_.get(), &show);
  QCoreApplication::processEvents();
  ASSERT_FALSE(window_->isActiveWindow());
  EXPECT_EQ(MemoText(), "Hello");
}

TEST_F(SetupWindowTest, AMissingReadMeIsReportedAndTheTextStays) {
  Activate(*window_);
  const std::string message =
      "The read-me could not be read.\n" + ReadMe().string() + ": No such file or directory";
  ASSERT_EQ(messages_, std::vector<std::string>{message});
  EXPECT_EQ(MemoText(), "");
  EXPECT_TRUE(window_->isVisible());

  WriteText(ReadMe(), "Now here");
  Reactivate();
  EXPECT_EQ(MemoText(), "Now here");

  fs::remove(ReadMe());
  Reactivate();
  EXPECT_EQ(MemoText(), "Now here");
  EXPECT_EQ(messages_.size(), 2u);
  // Closing a message box activates the window again: the same fault is not shown again, or
  // the boxes would never end.
  Reactivate();
  EXPECT_EQ(messages_.size(), 2u);
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(SetupWindowTest, CreateIconWritesTheShortcutAndCloses) {
  WriteText(home_ / "cfg" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EnvVar config("XDG_CONFIG_HOME", (home_ / "cfg").string());
  WriteText(ReadMe(), "Hello");
  std::vector<std::string> infos;
  window_->SetShowInfo([&](const QString& text) {
    infos.push_back(text.toStdString());
    EXPECT_TRUE(window_->isVisible());  // said before the window closes
  });
  Activate(*window_);

  EXPECT_TRUE(EndsTheProgram(Control<QPushButton>("Button1")));
  EXPECT_TRUE(messages_.empty());
  const fs::path shortcut = home_ / "Schreibtisch" / "VrdView2.desktop";
  EXPECT_EQ(infos,
            std::vector<std::string>{"The shortcut to the viewer was put on your desktop:\n" +
                                     shortcut.string()});
  ASSERT_TRUE(fs::exists(shortcut));
  std::ifstream in(shortcut);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("\nPath=" + setupDir_ + "\n"), std::string::npos) << text;
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(window_->result(), QDialog::Accepted);
}

TEST_F(SetupWindowTest, AShortcutThatCannotBeWrittenKeepsTheWindowOpen) {
  // The desktop's parent is a regular file: no permission setting lets anyone create it.
  WriteText(home_ / "file", "");
  WriteText(home_ / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/file/Desktop\"\n");
  WriteText(ReadMe(), "Hello");
  Activate(*window_);

  Control<QPushButton>("Button1")->click();
  const std::string message = "The desktop shortcut could not be created.\n" +
                              (home_ / "file" / "Desktop").string() + ": Not a directory";
  EXPECT_EQ(messages_, std::vector<std::string>{message});
  EXPECT_TRUE(window_->isVisible());

  // The user can still leave with Cancel.
  Control<QPushButton>("Button2")->click();
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(SetupWindowTest, CancelClosesWithoutWriting) {
  WriteText(ReadMe(), "Hello");
  Activate(*window_);
  EXPECT_TRUE(EndsTheProgram(Control<QPushButton>("Button2")));
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(window_->result(), QDialog::Rejected);
  EXPECT_FALSE(fs::exists(home_ / "Desktop"));
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace vrd::setup
