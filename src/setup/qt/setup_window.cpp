// The setup program's window; see setup_window.h.
#include "setup/qt/setup_window.h"

#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "setup/setup.h"

namespace vrd::setup {

namespace {
// The window's size and the part above the text box. With 4 px margins and 6 px between the
// header and the text box, the box is 575 x 263 px at the window's initial size.
constexpr int kWidth = 583;
constexpr int kHeight = 356;
constexpr int kMargin = 4;
constexpr int kSpacing = 6;
constexpr int kHeaderHeight = 79;
}  // namespace

SetupWindow::SetupWindow(std::string setupDir, QWidget* parent)
    : QDialog(parent), setupDir_(std::move(setupDir)) {
  setWindowTitle(QStringLiteral("Setup for VrdView2"));
  resize(kWidth, kHeight);

  button1_ = new QPushButton(QStringLiteral("Create Icon"));
  button1_->setObjectName(QStringLiteral("Button1"));
  button2_ = new QPushButton(QStringLiteral("Cancel"));
  button2_->setObjectName(QStringLiteral("Button2"));
  label1_ = new QLabel(QStringLiteral("ReadMe.txt :"));
  label1_->setObjectName(QStringLiteral("Label1"));

  memo1_ = new QPlainTextEdit;
  memo1_->setObjectName(QStringLiteral("Memo1"));
  memo1_->setReadOnly(true);
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The read-me lays out its key table in columns: a fixed-width face keeps them.
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(13);
  memo1_->setFont(font);

  auto* header = new QWidget;
  header->setFixedHeight(kHeaderHeight);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(button1_);
  buttons->addWidget(button2_);
  buttons->addStretch();
  auto* headerLayout = new QVBoxLayout(header);
  headerLayout->setContentsMargins(0, 0, 0, 0);
  headerLayout->addLayout(buttons);
  headerLayout->addStretch();
  headerLayout->addWidget(label1_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(kSpacing);
  layout->addWidget(header);
  layout->addWidget(memo1_, 1);

  // Enter presses the focused button; "Create Icon" has the focus when the window opens.
  button1_->setDefault(true);
  button1_->setFocus();
  connect(button1_, &QPushButton::clicked, this, [this] { CreateShortcut(); });
  connect(button2_, &QPushButton::clicked, this, [this] { Cancel(); });

  showMessage_ = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
  showInfo_ = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
}

void SetupWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Without a window manager (a bare X server, a kiosk session) the window may never be
  // activated; it shows the read-me all the same. Deferred so that a message about it opens
  // over a window that is already on the screen.
  QTimer::singleShot(0, this, [this] { ReloadReadMe(); });
}

bool SetupWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    ReloadReadMe();
  }
  return QDialog::event(e);
}

void SetupWindow::ReloadReadMe() {
  if (reporting_) {
    return;
  }
  const Outcome<std::string> readMe = LoadReadMe(setupDir_);
  if (readMe.Ok()) {
    lastReadMeFault_.reset();
    // An unchanged text is left alone so that the reader's scroll position survives a switch
    // to another window and back.
    if (readMe.value != shownReadMe_) {
      shownReadMe_ = readMe.value;
      memo1_->setPlainText(
          QString::fromUtf8(readMe.value.data(), static_cast<qsizetype>(readMe.value.size())));
    }
    return;
  }
  const std::string message = FaultMessage("The read-me could not be read.", *readMe.fault);
  if (lastReadMeFault_ == message) {
    return;
  }
  lastReadMeFault_ = message;
  Report(QString::fromStdString(message));
}

void SetupWindow::CreateShortcut() {
  const Outcome<std::filesystem::path> desktop = UserDesktopDir();
  std::optional<FileFault> fault = desktop.fault;
  if (!fault) {
    fault = WriteShortcut(setupDir_, desktop.value);
  }
  if (fault) {
    Report(
        QString::fromStdString(FaultMessage("The desktop shortcut could not be created.", *fault)));
    return;
  }
  // Desktops differ in where they show a new launcher (and some ask before they trust it), so
  // the user is told which file was written.
  const std::filesystem::path shortcut = desktop.value / kShortcutFile;
  reporting_ = true;
  showInfo_(QString::fromStdString("The shortcut to the viewer was put on your desktop:\n" +
                                   shortcut.string()));
  reporting_ = false;
  accept();
}

void SetupWindow::Cancel() {
  reject();
}

void SetupWindow::Report(const QString& text) {
  reporting_ = true;
  showMessage_(text);
  reporting_ = false;
}

}  // namespace vrd::setup
