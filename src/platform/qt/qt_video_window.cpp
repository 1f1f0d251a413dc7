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

}  // namespace vrd::platform
