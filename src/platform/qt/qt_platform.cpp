// The platform on Qt 6 Widgets; see qt_platform.h.
#include "platform/qt/qt_platform.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "export/qt/exporter.h"
#include "video/frame.h"

namespace vrd::platform {

namespace {

// The main window's layout, in pixels of its central area.
constexpr int kTimeBarLeft = 32;
constexpr int kTimeBarRightMargin = 54;
constexpr int kHelpTop = 112;
constexpr int kMinHelpHeight = 80;
constexpr int kCaseHeight = 128;
constexpr int kGap = 8;
constexpr int kMinCentralWidth = 639;
constexpr int kMinCentralHeight = kHelpTop + kMinHelpHeight + kGap + kCaseHeight;

// The user's settings (QSettings of the application's name).
const char* const kRecentRunsKey = "recentRuns";
const char* const kVideoGeometryKey = "video/geometry";

// How to use the program, shown in the main window.
const char* const kHelpText =
    "A VORDAN simulation of a planing boat in waves takes many times longer to compute than the\n"
    "time it simulates. Once a run has been computed and its path stored, the \"video\" feature\n"
    "plays it back at about real-time speed, as a side view of the hull on the sea surface.\n"
    "This demonstration program shows only the video results of a set of test runs.\n"
    "The top of the video picture gives the elapsed time, the boat speed in knots and the\n"
    "upward acceleration at the boat's centre of gravity in g. The full VORDAN program also\n"
    "presents numerical and graphical results such as speed, pitch angle and vertical\n"
    "acceleration.\n"
    "\n"
    "How to use this program:\n"
    "The program lives in its installation folder together with the data files it can show.\n"
    "\"File\" > \"Open\" picks a run from the included set.\n"
    "\"File\" > \"Export Video...\" writes the run as a video, a GIF or pictures.\n"
    "\"Go\" starts the automatic video and \"Stop\" stops it.\n"
    "\"VideoTimeAdj\" gives slow-motion (a larger number) or speeded-up video.\n"
    "The horizontal scroll bar at the top moves the boat by hand to other elapsed times.\n"
    "A brief description of the case is at the bottom of this window; many cases are\n"
    "described in detail in the file \"Cases.pdf\".";

QFont LabelFont() {
  QFont f("Courier New");
  f.setStyleHint(QFont::TypeWriter);
  f.setPointSize(8);
  return f;
}

}  // namespace

QtMainWindow::QtMainWindow() {
  setWindowTitle("PTHView2");
  setGeometry(125, 60, 639, 560);
  auto* central = new QWidget(this);
  // The labels' row needs the full width; the help box keeps a few lines between the labels
  // and the case box, so that nothing overlaps at the smallest size.
  central->setMinimumSize(kMinCentralWidth, kMinCentralHeight);
  setCentralWidget(central);

  auto* menu = menuBar();
  QMenu* file = menu->addMenu("&File");
  AddCommand(file, "Open", Command::Open);
  AddCommand(file, "Export Video...", Command::ExportVideo);
  AddCommand(file, "Reload", Command::Reload)->setShortcut(QKeySequence(Qt::Key_F5));
  recent_ = file->addMenu("Open Recent");
  recent_->setObjectName("OpenRecent1");
  recent_->setEnabled(false);
  // Entries are checked again each time the menu opens: a run may have been moved since.
  connect(recent_, &QMenu::aboutToShow, this, [this] {
    if (onRecentMenuShown) {
      onRecentMenuShown();
    }
  });
  file->addSeparator();
  AddCommand(file, "Quit", Command::Quit);
  items_[MenuItem::Go] = AddCommand(menu, "Go", Command::Go);
  items_[MenuItem::Stop] = AddCommand(menu, "Stop", Command::Stop);
  AddCommand(menu, "VideoTimeAdj", Command::VideoTimeAdj);
  AddCommand(menu, "Plots", Command::Plots);

  // The keys, each shown beside its command. They work in the video window too (it takes the
  // same actions), and the widgets that would take the arrows or Space themselves get no focus.
  QMenu* playback = menu->addMenu("Playback");
  const struct {
    const char* text;
    Command command;
    QList<QKeySequence> keys;
  } keys[] = {
      {"Play / Stop", Command::PlayStop, {QKeySequence(Qt::Key_Space)}},
      {"Step Back", Command::StepBack, {QKeySequence(Qt::Key_Left)}},
      {"Step Forward", Command::StepForward, {QKeySequence(Qt::Key_Right)}},
      {"Page Back", Command::PageBack, {QKeySequence(Qt::Key_PageUp)}},
      {"Page Forward", Command::PageForward, {QKeySequence(Qt::Key_PageDown)}},
      {"First Step", Command::FirstStep, {QKeySequence(Qt::Key_Home)}},
      {"Last Step", Command::LastStep, {QKeySequence(Qt::Key_End)}},
      {"Faster (half the multiplier)",
       Command::Faster,
       {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)}},
      {"Slower (twice the multiplier)",
       Command::Slower,
       {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)}},
  };
  for (const auto& k : keys) {
    QAction* action = AddCommand(playback, k.text, k.command);
    action->setShortcuts(k.keys);
    keyActions_.append(action);
  }
  setAcceptDrops(true);

  timeBar_ = new QScrollBar(Qt::Horizontal, central);
  timeBar_->setObjectName("TimeBar");
  timeBar_->setFocusPolicy(Qt::NoFocus);
  timeBar_->setGeometry(32, 1, 553, 16);
  timeBar_->setRange(0, 100);
  timeBar_->setPageStep(10);
  // Every user action (arrows, page clicks, keys, each movement of a drag) reports the new
  // position; the end of a drag reports it once more. Setting the bar from code raises nothing.
  connect(timeBar_, &QScrollBar::actionTriggered, this, [this](int) {
    if (onTimeBarScroll) {
      onTimeBarScroll(timeBar_->sliderPosition());
    }
  });
  connect(timeBar_, &QScrollBar::sliderReleased, this, [this] {
    if (onTimeBarScroll) {
      onTimeBarScroll(timeBar_->sliderPosition());
    }
  });

  const struct {
    LabelId id;
    const char* name;
    int x, y;
    const char* text;
    bool highlight;
  } labels[] = {
      {LabelId::FirstTime, "TLowLbl", 8, 23, "", false},
      {LabelId::CurrentTime, "TimeLbl", 240, 23, "_T = 0", true},
      {LabelId::LastTime, "THiLbl", 456, 23, "", false},
      {LabelId::FirstStep, "AtLO", 8, 45, "", false},
      {LabelId::CurrentStep, "At_T", 240, 45, "at", true},
      {LabelId::LastStep, "AtHI", 456, 45, "", false},
  };
  for (const auto& l : labels) {
    auto* label = new QLabel(l.text, central);
    label->setObjectName(l.name);
    label->setFont(LabelFont());
    label->move(l.x, l.y);
    label->setMinimumWidth(170);
    if (l.highlight) {
      label->setAutoFillBackground(true);
      QPalette p = label->palette();
      p.setColor(QPalette::Window, p.color(QPalette::HighlightedText));
      label->setPalette(p);
    }
    labels_[l.id] = label;
  }

  memo2_ = new QPlainTextEdit(central);
  memo2_->setObjectName("Memo2");
  memo2_->setReadOnly(true);
  memo2_->setFocusPolicy(Qt::NoFocus);
  memo2_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  memo2_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo2_->setGeometry(16, 112, 601, 225);
  memo2_->setPlainText(kHelpText);

  memo1_ = new QPlainTextEdit(central);
  memo1_->setObjectName("Memo1");
  memo1_->setReadOnly(true);
  memo1_->setFocusPolicy(Qt::NoFocus);
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

QAction* QtMainWindow::AddCommand(QWidget* where, const char* text, Command command) {
  auto* action = new QAction(text, where);
  const std::string_view name = ObjectNameOf(command);
  action->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  where->addAction(action);
  connect(action, &QAction::triggered, this, [this, command] {
    if (onCommand) {
      onCommand(command);
    }
  });
  return action;
}

void QtMainWindow::SetRecentRuns(const std::vector<RecentRun>& runs) {
  recent_->clear();
  for (const RecentRun& run : runs) {
    const QString path = QString::fromStdString(run.Path);
    QAction* action = recent_->addAction(path);
    action->setEnabled(run.Available);
    connect(action, &QAction::triggered, this, [this, path] {
      if (onOpenFile) {
        onOpenFile(path.toStdString());
      }
    });
  }
  recent_->setEnabled(!runs.empty());
}

namespace {

// The file a drag carries: the first local file of its URLs, or nothing.
std::optional<QString> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) {
    return std::nullopt;
  }
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      return url.toLocalFile();
    }
  }
  return std::nullopt;
}

// Accepts a drag that carries a file; which files are runs is for the viewer to say.
void AcceptFileDrag(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData())) {
    event->acceptProposedAction();
  }
}

void DropFile(QDropEvent* event, const std::function<void(const std::string&)>& open) {
  const auto file = DroppedFile(event->mimeData());
  if (!file) {
    return;
  }
  event->acceptProposedAction();
  if (open) {
    open(file->toStdString());
  }
}

}  // namespace

void QtMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  AcceptFileDrag(event);
}

void QtMainWindow::dropEvent(QDropEvent* event) {
  DropFile(event, onOpenFile);
}

void QtMainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  const QWidget* c = centralWidget();
  const int w = c->width();
  const int h = c->height();
  // The time bar keeps its margins and stretches with the width; Memo1 is docked to the bottom
  // edge, 128 pixels high, full width; the help box fills what lies between, scrolling when
  // its text is longer.
  timeBar_->setGeometry(kTimeBarLeft, 1, w - kTimeBarLeft - kTimeBarRightMargin, 16);
  memo1_->setGeometry(0, h - kCaseHeight, w, kCaseHeight);
  const int helpHeight = std::max(kMinHelpHeight, h - kCaseHeight - kGap - kHelpTop);
  memo2_->setGeometry(16, kHelpTop, w - 16 - 22, helpHeight);
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  QApplication::closeAllWindows();
  QApplication::quit();
}

void QtMainWindow::SetCaption(const std::string& text) {
  setWindowTitle(QString::fromStdString(text));
}
std::string QtMainWindow::Caption() const {
  return windowTitle().toStdString();
}

void QtMainWindow::SetLabel(LabelId id, const std::string& text) {
  labels_.at(id)->setText(QString::fromStdString(text));
  labels_.at(id)->adjustSize();
}

std::string QtMainWindow::Label(LabelId id) const {
  return labels_.at(id)->text().toStdString();
}

void QtMainWindow::SetTimeBarRange(int minimum, int maximum) {
  const QSignalBlocker block(timeBar_);
  timeBar_->setRange(minimum, maximum);
}

void QtMainWindow::SetTimeBarPageStep(int step) {
  timeBar_->setPageStep(step);
}

void QtMainWindow::SetTimeBarPosition(int position) {
  const QSignalBlocker block(timeBar_);
  timeBar_->setValue(position);
}

void QtMainWindow::SetCaseText(const std::string& text) {
  // The viewer hands over UTF-8 (case texts in the old Windows code page are converted).
  memo1_->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtMainWindow::EnableMenuItem(MenuItem item, bool enabled) {
  items_.at(item)->setEnabled(enabled);
}

QAction* QtMainWindow::Action(const char* name) const {
  return findChild<QAction*>(name);
}

QtVideoWindow::QtVideoWindow(QWidget* mainWindow) : QWidget(mainWindow) {
  setWindowTitle("Video");
  // A tool window of the main window: above it, never above other programs' windows.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setMinimumSize(kFrameWidth / 4, kFrameHeight / 4 + 1);
  resize(kFrameWidth, kFrameHeight + 1);
  setAcceptDrops(true);
  if (auto* main = dynamic_cast<QtMainWindow*>(mainWindow)) {
    addActions(main->KeyActions());
  }
}

void QtVideoWindow::Show() {
  if (!placed_) {
    const QByteArray stored = QSettings().value(kVideoGeometryKey).toByteArray();
    if (stored.isEmpty() || !restoreGeometry(stored)) {
      PlaceBesideMain();
    }
    placed_ = true;
  }
  show();
  raise();
}

void QtVideoWindow::SaveGeometry() const {
  if (placed_) {
    QSettings().setValue(kVideoGeometryKey, saveGeometry());
  }
}

double LetterboxScale(const QSize& size) {
  return std::min(static_cast<double>(size.width()) / kFrameWidth,
                  static_cast<double>(size.height()) / kFrameHeight);
}

QRect LetterboxRect(const QSize& size) {
  const double scale = LetterboxScale(size);
  const int w = static_cast<int>(std::lround(kFrameWidth * scale));
  const int h = static_cast<int>(std::lround(kFrameHeight * scale));
  return {(size.width() - w) / 2, (size.height() - h) / 2, w, h};
}

double QtVideoWindow::CanvasScale() const {
  // Drawn at the screen's own resolution: on a high-density screen the canvas has as many
  // pixels as the screen shows, so lines and text stay sharp.
  return LetterboxScale(size()) * devicePixelRatioF();
}

void QtVideoWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (frame_ && frame_->Scale() != CanvasScale()) {
    frame_ = std::make_unique<ImageCanvas>(CanvasScale());
    if (onResized) {
      onResized();
    }
  }
  update();
}

void QtVideoWindow::dragEnterEvent(QDragEnterEvent* event) {
  AcceptFileDrag(event);
}

void QtVideoWindow::dropEvent(QDropEvent* event) {
  DropFile(event, onOpenFile);
}

QPoint PlaceVideo(const QRect& mainFrame, const QSize& videoFrame, const QRect& available) {
  constexpr int kGapPx = 8;
  // Edges past the last pixel (QRect's right() and bottom() are the last pixel itself).
  const int mainRight = mainFrame.x() + mainFrame.width();
  const int mainBottom = mainFrame.y() + mainFrame.height();
  const int screenRight = available.x() + available.width();
  const int screenBottom = available.y() + available.height();
  if (mainRight + kGapPx + videoFrame.width() <= screenRight) {
    return {mainRight + kGapPx, mainFrame.y()};  // beside, to the right
  }
  if (mainBottom + kGapPx + videoFrame.height() <= screenBottom) {
    return {mainFrame.x(), mainBottom + kGapPx};  // below
  }
  if (mainFrame.x() - kGapPx - videoFrame.width() >= available.x()) {
    return {mainFrame.x() - kGapPx - videoFrame.width(), mainFrame.y()};  // to the left
  }
  // The screen is too small to keep clear of the main window: the bottom right corner of the
  // screen covers the least of its help text, which sits in its upper middle.
  return {std::max(available.x(), screenRight - videoFrame.width()),
          std::max(available.y(), screenBottom - videoFrame.height())};
}

void QtVideoWindow::PlaceBesideMain() {
  const QWidget* main = parentWidget();
  if (main == nullptr) {
    return;
  }
  const QScreen* screen = main->screen();
  if (screen == nullptr) {
    return;
  }
  // Before the first show the frame is not known yet; allow for a title bar.
  const QSize frame = frameSize().expandedTo(QSize(width(), height() + 30));
  move(PlaceVideo(main->frameGeometry(), frame, screen->availableGeometry()));
}

void QtVideoWindow::closeEvent(QCloseEvent* event) {
  SaveGeometry();
  QWidget::closeEvent(event);
  if (onClose) {
    onClose();
  }
}

void QtVideoWindow::CreateFrame() {
  frame_ = std::make_unique<ImageCanvas>(CanvasScale());
}

void QtVideoWindow::FreeFrame() {
  frame_.reset();
  shown_.reset();
  update();
}

vrd::Canvas& QtVideoWindow::Frame() {
  if (!frame_) {
    CreateFrame();
  }
  return *frame_;
}

void QtVideoWindow::Present() {
  if (!frame_) {
    return;
  }
  shown_ = std::make_unique<ImageCanvas>(*frame_);
  repaint();
}

void QtVideoWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (!shown_) {
    return;
  }
  const QRect target = LetterboxRect(size());
  const double ratio = devicePixelRatioF();
  if (shown_->Width() == std::lround(target.width() * ratio) &&
      shown_->Height() == std::lround(target.height() * ratio)) {
    // The canvas was drawn for this size: its pixels are the screen's pixels.
    painter.drawImage(QRectF(target), shown_->Image());
  } else {
    // Just resized, the new size not drawn yet: the last frame's lines, scaled.
    painter.translate(target.topLeft());
    painter.scale(target.width() / static_cast<double>(shown_->Width()),
                  target.height() / static_cast<double>(shown_->Height()));
    shown_->Replay(painter);
  }
}

QtTimer::QtTimer() {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (onTimeout) {
      onTimeout();
    }
  });
}

void QtTimer::Start(int intervalMs) {
  timer_.start(intervalMs);
}
void QtTimer::SetInterval(int intervalMs) {
  timer_.setInterval(intervalMs);
}

QtPlatform::QtPlatform()
    : main_(std::make_unique<QtMainWindow>()),
      video_(std::make_unique<QtVideoWindow>(main_.get())),
      plots_(std::make_unique<QtPlotsWindow>(main_.get(), video_.get())),
      progress_(std::make_unique<QtProgressWindow>(main_.get())) {
  // The keys of the Playback menu work in the plots window too.
  plots_->addActions(main_->KeyActions());
}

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

ExportFn QtPlatform::Exporter() {
  return ExportRun;
}

std::optional<ExportChoice> QtPlatform::AskExport(const ExportChoice& initial) {
  QDialog dialog(TopWindow());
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
  for (const auto& f : formats) {
    format->addItem(f.label, QString(f.name));
  }
  format->setCurrentIndex(std::max(0, format->findData(QString::fromStdString(initial.Format))));
  form->addRow("Format:", format);

  auto* whole = new QRadioButton("The whole run", &dialog);
  whole->setObjectName("WholeRun");
  auto* fromCurrent = new QRadioButton("From the current step to the end", &dialog);
  fromCurrent->setObjectName("FromCurrent");
  (initial.FromCurrentStep ? fromCurrent : whole)->setChecked(true);
  auto* range = new QVBoxLayout;
  range->addWidget(whole);
  range->addWidget(fromCurrent);
  form->addRow("Time range:", range);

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
  scale->setValue(std::clamp(initial.Scale, 1, kMaxExportScale));
  scale->setSuffix(" x (620 x 300)");
  form->addRow("Scale:", scale);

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
    const QString name = format->currentData().toString();
    QFileInfo info(file->text());
    QString base = info.completeBaseName();
    if (base.isEmpty()) {
      return;
    }
    const QString dir = file->text().contains('/') ? info.path() + "/" : QString();
    file->setText(dir + base + (name == "png" ? QString() : "." + name));
  });
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, format, file] {
    const QString name = format->currentData().toString();
    const QString filter =
        name == "png" ? QString("Folder (*)") : QString("%1 (*.%2)").arg(name.toUpper(), name);
    const QString chosen = QFileDialog::getSaveFileName(&dialog, "Export to", file->text(), filter);
    if (!chosen.isEmpty()) {
      file->setText(chosen);
    }
  });

  auto* ok = new QPushButton("Export", &dialog);
  ok->setObjectName("Button1");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", &dialog);
  cancel->setObjectName("Button2");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  ExportChoice choice;
  choice.Format = format->currentData().toString().toStdString();
  choice.FromCurrentStep = fromCurrent->isChecked();
  choice.Fps = fps->text().toStdString();
  choice.Multiplier = multiplier->text().toStdString();
  choice.Scale = scale->value();
  choice.File = file->text().toStdString();
  return choice;
}

QWidget* QtPlatform::TopWindow() const {
  // A dialog belongs to the window on top, so that it opens above every window of the program.
  if (video_->isVisible()) {
    return video_.get();
  }
  return main_.get();
}

QtPlatform::~QtPlatform() {
  video_->SaveGeometry();
  plots_->SaveGeometry();
  if (busy_) {
    QApplication::restoreOverrideCursor();
  }
}

void QtPlatform::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, "VRDView2", QString::fromStdString(text), QMessageBox::Ok,
                  TopWindow());
  box.exec();
}

void QtPlatform::SetCursor(Cursor cursor) {
  const bool busy = cursor == Cursor::Busy;
  if (busy == busy_) {
    return;
  }
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

std::optional<std::string> QtPlatform::AskRunFile() {
  QFileDialog dialog(TopWindow(), "Open Run File", QDir::currentPath(),
                     "Run file (VRD) (*.VRD *.vrd *.Vrd)");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("VRD");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  const QString chosen = dialog.selectedFiles().front();
  // Like the original dialog, the folder of the chosen file becomes the current folder.
  QDir::setCurrent(QFileInfo(chosen).absolutePath());
  return chosen.toStdString();
}

std::optional<std::string> QtPlatform::AskMultiplier(const std::string& initial) {
  QDialog dialog(TopWindow());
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
  // Neither button is the default: Enter in the edit box does not close the dialog.
  for (QPushButton* b : {ok, cancel}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return edit->text().toStdString();
}

void QtPlatform::ShowStartup() {
  QDialog dialog;
  dialog.setWindowTitle("VORDAN Viewer Startup");
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog.setGeometry(208, 117, 532, 364);
  auto* layout = new QVBoxLayout(&dialog);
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
  layout->addStretch();
  addLine("Playback viewer for stored VORDAN simulation runs", 8, false, Qt::black);
  addLine("Written by the VRDView2 developers", 8, false, Qt::black);
  addLine("Questions and reports: see README.txt in the program's folder", 8, false, Qt::black);
  addLine("Runs, boats and hull tables: see vrdtool in the same folder", 8, false, Qt::black);
  auto* ok = new QPushButton("OK", &dialog);
  ok->setObjectName("Button1");
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addStretch();
  layout->addLayout(row);
  dialog.exec();  // Esc rejects, which dismisses it like OK
}

void QtPlatform::Quit() {
  main_->close();
}

void QtPlatform::Terminate() {
  video_->hide();
  main_->hide();
  QCoreApplication::exit(1);
}

std::vector<std::string> QtPlatform::LoadRecentRuns() {
  std::vector<std::string> paths;
  for (const QString& path : QSettings().value(kRecentRunsKey).toStringList()) {
    paths.push_back(path.toStdString());
  }
  return paths;
}

void QtPlatform::SaveRecentRuns(const std::vector<std::string>& paths) {
  QStringList list;
  for (const std::string& path : paths) {
    list.append(QString::fromStdString(path));
  }
  QSettings().setValue(kRecentRunsKey, list);
}

std::string QtPlatform::ProgramDir() {
  return QDir(QCoreApplication::applicationDirPath()).absolutePath().toStdString() + "/";
}

}  // namespace vrd::platform
