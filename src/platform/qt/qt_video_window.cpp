// The video window on Qt 6 Widgets; see qt_video_window.h.
#include "platform/qt/qt_video_window.h"
#include "platform/qt/qt_own_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_file_drop.h"
#include "platform/qt/qt_main_window.h"
#include "video/frame.h"

namespace vrd::platform {

namespace {

// Where the window's size and place are stored in the user's settings.
const char* const kVideoGeometryKey = "video/geometry";

}  // namespace

QtVideoWindow::QtVideoWindow(QWidget* mainWindow) : main_(mainWindow) {
  setWindowTitle("Video");
  MakeOwnWindow(*this);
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
  // The place remembered is that of a run alone: the stack of runs compared takes its height
  // from the number of runs each time.
  if (placed_ && panels_ == 1) {
    QSettings().setValue(kVideoGeometryKey, saveGeometry());
  }
}

double LetterboxScale(const QSize& size, std::size_t panels) {
  const double n = static_cast<double>(std::max<std::size_t>(panels, 1));
  return std::min(static_cast<double>(size.width()) / kFrameWidth,
                  static_cast<double>(size.height()) / (kFrameHeight * n));
}

QRect LetterboxRect(const QSize& size, std::size_t panels) {
  const double scale = LetterboxScale(size, panels);
  const auto n = static_cast<int>(std::max<std::size_t>(panels, 1));
  const int w = static_cast<int>(std::lround(kFrameWidth * scale));
  const int h = n * static_cast<int>(std::lround(kFrameHeight * scale));
  return {(size.width() - w) / 2, (size.height() - h) / 2, w, h};
}

double QtVideoWindow::CanvasScale() const {
  // Drawn at the screen's own resolution: on a high-density screen the canvas has as many
  // pixels as the screen shows, so lines and text stay sharp.
  return LetterboxScale(size(), panels_) * devicePixelRatioF();
}

void QtVideoWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!frames_.empty() && frames_.front()->Scale() != CanvasScale()) {
    for (auto& frame : frames_) {
      frame = std::make_unique<ImageCanvas>(CanvasScale());
    }
    if (onResized) {
      onResized();
    }
  }
  update();
}

void QtVideoWindow::SetPanels(std::size_t count) {
  count = std::max<std::size_t>(count, 1);
  if (count == panels_) {
    return;
  }
  // The panels keep the width they had: the window grows or shrinks in height to hold them, no
  // taller than the screen leaves room for (the frames then letterbox narrower).
  const int width = std::max(LetterboxRect(size(), panels_).width(), kFrameWidth / 2);
  panels_ = count;
  int height = static_cast<int>(std::lround(width * static_cast<double>(kFrameHeight) *
                                            static_cast<double>(count) / kFrameWidth)) +
               1;
  if (const QScreen* s = screen(); s != nullptr) {
    const int room = s->availableGeometry().height() - (frameGeometry().height() - this->height());
    height = std::min(height, std::max(room, kFrameHeight / 4));
  }
  frames_.clear();
  shown_.clear();
  resize(width, height);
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
  const QWidget* main = main_;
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
  frames_.clear();
  for (std::size_t i = 0; i < panels_; ++i) {
    frames_.push_back(std::make_unique<ImageCanvas>(CanvasScale()));
  }
}

vrd::Canvas& QtVideoWindow::Frame(std::size_t panel) {
  if (frames_.size() != panels_) {
    CreateFrame();
  }
  return *frames_.at(panel);
}

void QtVideoWindow::Present() {
  if (frames_.empty()) {
    return;
  }
  shown_.clear();
  for (const auto& frame : frames_) {
    shown_.push_back(std::make_unique<ImageCanvas>(*frame));
  }
  repaint();
}

void QtVideoWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (shown_.empty()) {
    return;
  }
  const QRect all = LetterboxRect(size(), shown_.size());
  const int panelHeight = all.height() / static_cast<int>(shown_.size());
  const double ratio = devicePixelRatioF();
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    ImageCanvas& shown = *shown_[i];
    const QRect target(all.left(), all.top() + static_cast<int>(i) * panelHeight, all.width(),
                       panelHeight);
    if (shown.Width() == std::lround(target.width() * ratio) &&
        shown.Height() == std::lround(target.height() * ratio)) {
      // The canvas was drawn for this size: its pixels are the screen's pixels.
      painter.drawImage(QRectF(target), shown.Image());
    } else {
      // Just resized, the new size not drawn yet: the last frame's lines, scaled, and kept to
      // their own panel.
      painter.save();
      painter.setClipRect(target);
      painter.translate(target.topLeft());
      painter.scale(target.width() / static_cast<double>(shown.Width()),
                    target.height() / static_cast<double>(shown.Height()));
      shown.Replay(painter);
      painter.restore();
    }
  }
  // Runs compared: a grey rule where one panel meets the next, on the window only (the frames
  // and an export of them stay as drawn), on the first row of the lower panel, which is sky.
  painter.setPen(QPen(QColor(170, 170, 170), 1));
  for (std::size_t i = 1; i < shown_.size(); ++i) {
    const int y = all.top() + static_cast<int>(i) * panelHeight;
    painter.drawLine(all.left(), y, all.right(), y);
  }
}

}  // namespace vrd::platform
