// The export's progress window on Qt 6 Widgets; see qt_progress_window.h.
#include "platform/qt/qt_progress_window.h"

#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>

#include "platform/qt/qt_main_window.h"

namespace vrd::platform {

QtProgressWindow::QtProgressWindow(QWidget* parent) {
  dialog_ = new QProgressDialog(parent);
  dialog_->setObjectName("ExportProgress");
  dialog_->setWindowTitle("Export Video");
  dialog_->setWindowModality(Qt::NonModal);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setMinimumDuration(0);
  dialog_->setMinimumWidth(420);
  // The window takes the viewer's keys too, and its Cancel button never holds the focus: Space,
  // the play key, must not cancel an export because this window happens to be active.
  auto* cancel = new QPushButton("Cancel");
  cancel->setObjectName("ExportCancel");
  cancel->setFocusPolicy(Qt::NoFocus);
  cancel->setAutoDefault(false);
  dialog_->setCancelButton(cancel);
  if (const auto* main = dynamic_cast<QtMainWindow*>(parent)) {
    dialog_->addActions(main->KeyActions());
  }
  // A progress dialog shows itself a while after it is made (or after setMinimumDuration);
  // reset() stops that, so that it appears only with an export.
  dialog_->reset();
  dialog_->hide();
  QObject::connect(dialog_, &QProgressDialog::canceled, dialog_, [this] {
    if (onCancel) {
      onCancel();
    }
  });
}

QtProgressWindow::~QtProgressWindow() = default;  // the dialog belongs to its parent window

void QtProgressWindow::Show(const std::string& title) {
  dialog_->setLabelText(QString::fromStdString(title));
  dialog_->setRange(0, 0);
  dialog_->setValue(0);
  dialog_->show();
}

void QtProgressWindow::SetProgress(std::int64_t done, std::int64_t total, const std::string& text) {
  // QProgressDialog counts in int: per mille of the total keeps any frame count in range.
  if (total > 0) {
    dialog_->setRange(0, 1000);
    dialog_->setValue(static_cast<int>(std::min<std::int64_t>(1000, done * 1000 / total)));
  }
  dialog_->setLabelText(QString::fromStdString(text));
}

void QtProgressWindow::Hide() {
  dialog_->reset();
  dialog_->hide();
}

bool QtProgressWindow::Visible() const {
  return dialog_->isVisible();
}

}  // namespace vrd::platform
