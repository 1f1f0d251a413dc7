// The frame canvas on Qt; see qt_canvas.h.
#include "platform/qt/qt_canvas.h"

namespace vrd::platform {

// Records lines and text as a list of operations, each with its own colour and coordinates, and
// paints nothing until a picture is needed. Clear, LineTo and TextOut mark the image stale; Image
// then replays the whole list into it and keeps the result until the next change. Replay can also
// draw the same list with another painter, leaving the image and its stale mark as they were.
QFont FrameFont() {
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(13);
  return font;
}

// Red is the low byte: 0x00FF0000 gives QColor(0, 0, 255), a pure blue.
QColor FromBgr(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

QtCanvas::QtCanvas(int width, int height)
    : width_(width), height_(height), image_(width, height, QImage::Format_RGB32) {
  image_.fill(Qt::white);
}

void QtCanvas::Clear() {
  ops_.clear();
  dirty_ = true;
}

void QtCanvas::SetPenColor(std::uint32_t bgr) {
  pen_ = FromBgr(bgr);
}

void QtCanvas::MoveTo(int x, int y) {
  cursor_ = QPoint(x, y);
}

void QtCanvas::LineTo(int x, int y) {
  const QPoint to(x, y);
  // Pen colour and cursor are copied into the operation, so a later SetPenColor or MoveTo does not
  // alter recorded lines.
  ops_.push_back(Op{Op::Line, pen_, cursor_, to, {}});
  cursor_ = to;
  dirty_ = true;
}

void QtCanvas::TextOut(int x, int y, const std::string& text) {
  // Text is red whatever the pen colour is.
  ops_.push_back(Op{Op::Text, QColor(255, 0, 0), QPoint(x, y), {}, QString::fromStdString(text)});
  dirty_ = true;
}

void QtCanvas::Replay(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Without this fill, the previous frame would show through, as the image is reused.
  painter.fillRect(QRect(0, 0, width_, height_), Qt::white);
  for (const Op& op : ops_) {
    if (op.kind == Op::Line) {
      painter.setPen(QPen(op.color, 1));
      painter.drawLine(op.a, op.b);
    } else {
      painter.setFont(FrameFont());
      painter.setPen(op.color);
      painter.drawText(QRect(op.a, QSize(width_, height_)), Qt::AlignLeft | Qt::AlignTop, op.text);
    }
  }
}

const QImage& QtCanvas::Image() {
  if (dirty_) {
    QPainter painter(&image_);
    Replay(painter);
    dirty_ = false;
  }
  return image_;
}

}  // namespace vrd::platform
