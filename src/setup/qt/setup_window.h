// The setup program's window: the read-me text, "Create Icon" to put the viewer's shortcut on
// the desktop, "Cancel" to leave.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

namespace vrd::setup {

class SetupWindow : public QDialog {
  Q_OBJECT

 public:
  // Shows a message and returns when the user has read it.
  using ShowMessageFn = std::function<void(const QString& text)>;

  // `setupDir`: the folder of the delivered files, ending with '/'.
  explicit SetupWindow(std::string setupDir, QWidget* parent = nullptr);

  // Replace the modal message boxes, of faults and of news (tests record the messages).
  void SetShowMessage(ShowMessageFn show) { showMessage_ = std::move(show); }
  void SetShowInfo(ShowMessageFn show) { showInfo_ = std::move(show); }

  // When the window appears and at every activation: the text box shows the read-me as it is
  // now. A read-me that cannot be read leaves the text as it was and is reported, once for as
  // long as the same fault lasts (closing the message box activates the window again).
  void ReloadReadMe();
  // Writes the desktop shortcut, says where it was put and closes the window; a failure is
  // reported and the window stays open.
  void CreateShortcut();
  // Closes the window.
  void Cancel();

 protected:
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void Report(const QString& text);

  std::string setupDir_;
  QLabel* label1_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  QPlainTextEdit* memo1_ = nullptr;
  ShowMessageFn showMessage_;
  ShowMessageFn showInfo_;
  std::string shownReadMe_;                     // the read-me text in Memo1
  std::optional<std::string> lastReadMeFault_;  // the message shown for the current fault
  bool reporting_ = false;                      // a message is open
};

}  // namespace vrd::setup
