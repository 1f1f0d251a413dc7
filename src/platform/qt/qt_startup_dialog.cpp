// The start-up dialog on Qt 6 Widgets; see qt_startup_dialog.h.
#include "platform/qt/qt_startup_dialog.h"

#include <QColor>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vrd::platform {

// Builds the start-up dialog on the stack and blocks in its own event loop until it is dismissed;
// the labels, button and layouts belong to the dialog and are destroyed with it on return.
void ShowStartupDialog() {
  QDialog dialog;
  dialog.setWindowTitle("VORDAN Viewer Startup");
  // CustomizeWindowHint turns off the default title bar hints, so only the title is asked for,
  // with no close button or system menu.
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog.setGeometry(208, 117, 532, 364);
  auto* layout = new QVBoxLayout(&dialog);
  // Lines stack in the order of the calls; font and palette are copied, changed and set back, so
  // each label keeps its own.
  auto addLine = [&](const QString& text, int points, bool italic, const QColor& color) {
    auto* l = new QLabel(text, &dialog);
    QFont f = l->font();
    f.setPointSize(points);
    f.setItalic(italic);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->setAlignment(Qt::AlignHCenter);
    layout->addWidget(l);
  };
  addLine("VORDAN Zura Zedava V.2", 24, true, Qt::blue);
  addLine("For Version 4.3+", 10, false, Qt::black);
  addLine(" 3 Degrees of Freedom Time Domain Planing Boat Simulation", 12, false, Qt::black);
  // Takes the spare height, which keeps the title lines at the top and the rest at the bottom.
  layout->addStretch();
  addLine("Playback viewer for stored VORDAN simulation runs", 8, false, Qt::black);
  addLine("Written by the VRDView2 developers", 8, false, Qt::black);
  addLine("Questions and reports: see README.txt in the program's folder", 8, false, Qt::black);
  addLine("Runs, boats and hull tables: see vrdtool in the same folder", 8, false, Qt::black);
  auto* ok = new QPushButton("OK", &dialog);
  ok->setObjectName("Button1");
  // Enter presses the default button.
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addStretch();
  // The row has no parent until here, where the outer layout takes ownership.
  layout->addLayout(row);
  dialog.exec();  // Esc rejects, which dismisses it like OK
}

}  // namespace vrd::platform
