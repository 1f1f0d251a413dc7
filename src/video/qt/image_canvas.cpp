// The frame canvas on a Qt image; see image_canvas.h.
#include "video/qt/image_canvas.h"

#include <algorithm>
#include <cmath>

#include "video/frame.h"

namespace vrd {

QFont FrameFont(double scale) {
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  // At scale 1.5 this is 19.5, rounded to 20 px; the floor of 1 keeps a tiny scale from asking for
  // size 0, which Qt refuses.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(13.0 * scale))));
  return font;
}

QColor FromBgr(std::uint32_t bgr) {
  // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

ImageCanvas::ImageCanvas(double scale)
    : ImageCanvas(static_cast<int>(std::lround(kFrameWidth * scale)),
                  static_cast<int>(std::lround(kFrameHeight * scale)), scale) {}

ImageCanvas::ImageCanvas(int width, int height, double scale)
    : width_(width), height_(height), scale_(scale), image_(width, height, QImage::Format_RGB32) {
  image_.fill(Qt::white);
}

void ImageCanvas::Clear() {
  // Only the recorded operations go; the pen colour and the cursor carry over into the next frame.
  ops_.clear();
  dirty_ = true;
}

void ImageCanvas::SetPenColor(std::uint32_t bgr) {
  pen_ = FromBgr(bgr);
}

void ImageCanvas::MoveTo(int x, int y) {
  cursor_ = QPoint(x, y);
}

void ImageCanvas::LineTo(int x, int y) {
  const QPoint to(x, y);
  // The colour is stored with the line, so a later SetPenColor leaves lines already recorded as
  // they are.
  ops_.push_back(Op{Op::Line, pen_, cursor_, to, {}});
  cursor_ = to;
  dirty_ = true;
}

void ImageCanvas::TextOut(int x, int y, const std::string& text) {
  ops_.push_back(Op{Op::Text, QColor(255, 0, 0), QPoint(x, y), {}, QString::fromStdString(text)});
  dirty_ = true;
}

void ImageCanvas::Replay(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing, false);
  // The background is painted first, which also wipes the previous frame when the target is
  // `image_`.
  painter.fillRect(QRect(0, 0, width_, height_), Qt::white);
  // Lines as wide as one frame pixel at any scale: the picture stays the same, only sharper.
  const int penWidth = std::max(1, static_cast<int>(std::lround(scale_)));
  const QFont font = FrameFont(scale_);
  for (const Op& op : ops_) {
    if (op.kind == Op::Line) {
      painter.setPen(QPen(op.color, penWidth));
      painter.drawLine(op.a, op.b);
    } else {
      painter.setFont(font);
      painter.setPen(op.color);
      // The rectangle anchors the text by its top left corner, so y is the top of the line and not
      // its baseline.
      painter.drawText(QRect(op.a, QSize(width_, height_)), Qt::AlignLeft | Qt::AlignTop, op.text);
    }
  }
}

const QImage& ImageCanvas::Image() {
  // Drawing calls only record, so a frame is painted once, at the first request after a change.
  if (dirty_) {
    QPainter painter(&image_);
    Replay(painter);
    dirty_ = false;
  }
  return image_;
}

}  // namespace vrd
