// The video time multiplier's dialog on Qt 6 Widgets; see qt_multiplier_dialog.h.
#include "platform/qt/qt_multiplier_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vrd::platform {

std::optional<std::string> AskMultiplierText(QWidget* parent, const std::string& initial) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Video Time Multiplier");
  // Laid out by its contents, so that the prompt is never cut off whatever the font.
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel("The bigger the number the slower the video motion.", &dialog);
  label->setObjectName("Label1");
  layout->addWidget(label);
  auto* edit = new QLineEdit(QString::fromStdString(initial), &dialog);
  edit->setObjectName("Edit1");
  edit->setMaximumWidth(160);
  layout->addWidget(edit);
  auto* ok = new QPushButton("OK", &dialog);
  ok->setObjectName("Button1");
  auto* cancel = new QPushButton("Cancel", &dialog);
  cancel->setObjectName("Button2");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // OK is the default: Enter (or the keypad's Enter) in the edit box accepts what was typed.
  cancel->setAutoDefault(false);
  ok->setDefault(true);
  QObject::connect(edit, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return edit->text().toStdString();
}

}  // namespace vrd::platform
