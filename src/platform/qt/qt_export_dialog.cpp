// File > Export Video...'s dialog on Qt 6 Widgets; see qt_export_dialog.h.
#include "platform/qt/qt_export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/numbers.h"
#include "export/export.h"
#include "video/frame.h"

namespace vrd::platform {

namespace {

// The dialog's row of buttons below `layout`, the action (Button1, the default, so that Enter
// takes it) and Cancel (Button2), then the dialog run modal: whether the action was chosen.
bool RunWithButtons(QDialog& dialog, QVBoxLayout& layout, const char* action) {
  // The widgets have the dialog as parent, which deletes them when it goes out of scope in the
  // caller.
  auto* ok = new QPushButton(action, &dialog);
  ok->setObjectName("Button1");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", &dialog);
  cancel->setObjectName("Button2");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout.addLayout(buttons);
  // accept and reject end the exec call below. Esc or closing the window also rejects, so these
  // give false just as Cancel does.
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

// Builds the form on a dialog that lives on the stack, runs it modal, then reads the widgets back
// into a new ExportChoice. The reading must happen before the return, because the widgets die with
// the dialog. `initial` is never changed, so a cancelled dialog leaves the caller's values as they
// were.
std::optional<ExportChoice> AskExportChoice(QWidget* parent, const ExportChoice& initial) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Export Video");
  dialog.setObjectName("ExportDialog");
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  layout->addLayout(form);

  auto* format = new QComboBox(&dialog);
  format->setObjectName("Format");
  const struct {
    const char* name;
    const char* label;
  } formats[] = {{"mp4", "MP4 video (H.264)"},
                 {"webm", "WebM video (VP9)"},
                 {"gif", "GIF animation"},
                 {"png", "PNG pictures (a folder)"}};
  // The short name is stored as the item's data and the label is only what the user sees. Code
  // below must look formats up by data, so labels can be reworded freely.
  for (const auto& f : formats) {
    format->addItem(f.label, QString(f.name));
  }
  // findData gives -1 for a name not in the list; max turns that into 0, so an unknown format
  // selects the first entry, mp4.
  format->setCurrentIndex(std::max(0, format->findData(QString::fromStdString(initial.Format))));
  form->addRow("Format:", format);

  auto* whole = new QRadioButton("The whole run", &dialog);
  whole->setObjectName("WholeRun");
  auto* fromCurrent = new QRadioButton("From the current step to the end", &dialog);
  fromCurrent->setObjectName("FromCurrent");
  const auto seconds = [](double t) { return QString::fromStdString(FormatFixed(t, 0, 3)); };
  auto* plotsView = new QRadioButton(
      initial.PlotsView ? "The range shown in the plots (" + seconds(initial.PlotsView->first) +
                              " to " + seconds(initial.PlotsView->second) + " s)"
                        : QString("The range shown in the plots (the plots are closed)"),
      &dialog);
  plotsView->setObjectName("PlotsView");
  // Without a range from the plots there is nothing to export for this choice, so it is shown but
  // cannot be picked.
  plotsView->setEnabled(initial.PlotsView.has_value());
  auto* times = new QRadioButton("From", &dialog);
  times->setObjectName("Times");
  auto* from = new QLineEdit(QString::fromStdString(initial.From), &dialog);
  from->setObjectName("From");
  auto* to = new QLineEdit(QString::fromStdString(initial.To), &dialog);
  to->setObjectName("To");
  // textEdited is raised by the user's typing but not by setText, so filling the fields from code
  // would not switch the range.
  for (QLineEdit* e : {from, to}) {
    e->setMaximumWidth(100);
    // Typing a time chooses the range of times.
    QObject::connect(e, &QLineEdit::textEdited, times, [times] { times->setChecked(true); });
  }
  switch (initial.Range) {
    case ExportRange::WholeRun:
      whole->setChecked(true);
      break;
    case ExportRange::FromCurrentStep:
      fromCurrent->setChecked(true);
      break;
    // With no plots range the button is disabled, so the whole run is selected in its place.
    case ExportRange::PlotsView:
      (initial.PlotsView ? plotsView : whole)->setChecked(true);
      break;
    case ExportRange::Times:
      times->setChecked(true);
      break;
  }
  // All four radio buttons have the dialog as their parent, which makes them exclude one another
  // even though this one sits in a row of its own.
  auto* timesRow = new QHBoxLayout;
  timesRow->addWidget(times);
  timesRow->addWidget(from);
  timesRow->addWidget(new QLabel("to", &dialog));
  timesRow->addWidget(to);
  timesRow->addWidget(new QLabel("s", &dialog));
  timesRow->addStretch();
  auto* range = new QVBoxLayout;
  range->addWidget(whole);
  range->addWidget(fromCurrent);
  range->addWidget(plotsView);
  range->addLayout(timesRow);
  form->addRow("Time range:", range);

  // Frames per second and the multiplier go in and come back as text; the dialog does not parse
  // them.
  auto* fps = new QLineEdit(QString::fromStdString(initial.Fps), &dialog);
  fps->setObjectName("Fps");
  form->addRow("Frames per second:", fps);
  auto* multiplier = new QLineEdit(QString::fromStdString(initial.Multiplier), &dialog);
  multiplier->setObjectName("Multiplier");
  multiplier->setToolTip("The bigger the number the slower the video motion.");
  form->addRow("Time multiplier:", multiplier);
  auto* scale = new QSpinBox(&dialog);
  scale->setObjectName("Scale");
  scale->setRange(1, kMaxExportScale);
  // A scale outside the limits is pulled to the nearest one, for example 0 to 1.
  scale->setValue(std::clamp(initial.Scale, 1, kMaxExportScale));
  // The size of the pictures at the scale chosen: drawn sharp at that size, not enlarged.
  auto* size = new QLabel(&dialog);
  size->setObjectName("ScaleSize");
  // Runs compared are stacked, a panel each; their frame is kept within 4096 pixels a side.
  const std::size_t panels = std::max<std::size_t>(initial.Panels, 1);
  // Shows the size of the whole stacked picture. For a frame of 620 x 300, 3 panels and a
  // resulting scale of 2, it reads 1240 x 1800 pixels. The captures are by value because the
  // connection below keeps its own copy of the lambda.
  const auto showSize = [size, panels](int asked) {
    const int n = StackedScale(asked, panels);
    QString text =
        QString("%1 x %2 pixels")
            .arg(kFrameWidth * n)
            .arg(static_cast<long long>(kFrameHeight) * n * static_cast<long long>(panels));
    if (panels > 1) {
      text += QString(", %1 runs stacked").arg(panels);
    }
    // Tells the user that the stack limit lowered the scale. The spin box keeps the number asked
    // for, and that number is what the dialog returns.
    if (n < asked) {
      text += QString(" (scale %1: at most %2 a side)").arg(n).arg(kLargestStackedSide);
    }
    size->setText(text);
  };
  // The value was set before the signal is connected, so the first text has to be written by hand.
  showSize(scale->value());
  QObject::connect(scale, &QSpinBox::valueChanged, size, showSize);
  auto* scaleRow = new QHBoxLayout;
  scaleRow->addWidget(scale);
  scaleRow->addWidget(size);
  scaleRow->addStretch();
  form->addRow("Scale:", scaleRow);
  auto* caption = new QCheckBox("Write the run's name and the time on every frame", &dialog);
  caption->setObjectName("Caption");
  caption->setChecked(initial.Caption);
  form->addRow("Caption:", caption);

  auto* file = new QLineEdit(QString::fromStdString(initial.File), &dialog);
  file->setObjectName("File");
  file->setMinimumWidth(320);
  auto* browse = new QPushButton("Browse...", &dialog);
  browse->setObjectName("Browse");
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file);
  fileRow->addWidget(browse);
  form->addRow("File:", fileRow);

  // Choosing another format changes the file name's extension to match.
  QObject::connect(format, &QComboBox::currentIndexChanged, &dialog, [format, file] {
    // This is connected after the initial format was selected, so opening the dialog leaves the
    // given file name alone.
    const QString name = format->currentData().toString();
    QFileInfo info(file->text());
    // Only the last extension is dropped: run.v2.mp4 has the base run.v2 and becomes run.v2.gif. A
    // field without a base name stays as it is.
    QString base = info.completeBaseName();
    if (base.isEmpty()) {
      return;
    }
    // QFileInfo gives "." as the path of a bare name, so the folder is put back only if the text
    // had one; otherwise run.mp4 would turn into ./run.webm.
    const QString dir = file->text().contains('/') ? info.path() + "/" : QString();
    // PNG pictures go to a folder, so out/run.mp4 becomes out/run with no extension.
    file->setText(dir + base + (name == "png" ? QString() : "." + name));
  });
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, format, file] {
    // The filter is built from the format's short name: gif gives "GIF (*.gif)".
    const QString name = format->currentData().toString();
    const QString filter =
        name == "png" ? QString("Folder (*)") : QString("%1 (*.%2)").arg(name.toUpper(), name);
    const QString chosen = QFileDialog::getSaveFileName(&dialog, "Export to", file->text(), filter);
    // An empty result means the file dialog was cancelled; the name already typed is kept.
    if (!chosen.isEmpty()) {
      file->setText(chosen);
    }
  });

  if (!RunWithButtons(dialog, *layout, "Export")) {
    return std::nullopt;
  }
  ExportChoice choice;
  choice.Format = format->currentData().toString().toStdString();
  // Whole run is the fallback when none of the other three buttons is checked.
  choice.Range = fromCurrent->isChecked() ? ExportRange::FromCurrentStep
                 : plotsView->isChecked() ? ExportRange::PlotsView
                 : times->isChecked()     ? ExportRange::Times
                                          : ExportRange::WholeRun;
  // Both times are returned even if another range was chosen, so Range decides whether they count.
  choice.From = from->text().toStdString();
  choice.To = to->text().toStdString();
  // The dialog only displays the plots range, so it is passed through unchanged.
  choice.PlotsView = initial.PlotsView;
  choice.Caption = caption->isChecked();
  choice.Fps = fps->text().toStdString();
  choice.Multiplier = multiplier->text().toStdString();
  choice.Scale = scale->value();
  choice.File = file->text().toStdString();
  return choice;
}

// Works like AskExportChoice: fill the fields, run the dialog modal, read the fields back before
// it is destroyed.
std::optional<CaseBookChoice> AskCaseBookChoice(QWidget* parent, const CaseBookChoice& initial) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Case Book");
  dialog.setObjectName("CaseBookDialog");
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  // Makes one text field; the object name is how it can be found from outside, as no pointer
  // leaves this function.
  const auto field = [&dialog](const char* name, const std::string& text) {
    auto* edit = new QLineEdit(QString::fromStdString(text), &dialog);
    edit->setObjectName(name);
    edit->setMinimumWidth(360);
    return edit;
  };
  auto* folder = field("Folder", initial.Folder);
  auto* out = field("Out", initial.Out);
  // A placeholder is only displayed: if the field is left blank, the returned text is empty, not
  // this wording.
  out->setPlaceholderText("Cases.pdf in the folder");
  auto* title = field("Title", initial.Title);
  title->setPlaceholderText("Case book");
  auto* project = field("Project", initial.Project);
  auto* client = field("Client", initial.Client);
  auto* browse = new QPushButton("Browse...", &dialog);
  browse->setObjectName("BrowseFolder");
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folder);
  folderRow->addWidget(browse);
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, folder] {
    const QString chosen =
        QFileDialog::getExistingDirectory(&dialog, "Folder of runs", folder->text());
    // Cancelling the folder dialog gives an empty string, which must not wipe the folder already
    // entered.
    if (!chosen.isEmpty()) {
      folder->setText(chosen);
    }
  });
  form->addRow("Folder of runs:", folderRow);
  form->addRow("PDF:", out);
  form->addRow("Title:", title);
  form->addRow("Project:", project);
  form->addRow("Client:", client);
  if (!RunWithButtons(dialog, *layout, "Write")) {
    return std::nullopt;
  }
  // The values are matched to the members by position and all come from text fields, so a changed
  // order would still compile but mix them up.
  return CaseBookChoice{folder->text().toStdString(), out->text().toStdString(),
                        title->text().toStdString(), project->text().toStdString(),
                        client->text().toStdString()};
}

}  // namespace vrd::platform
