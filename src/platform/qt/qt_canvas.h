// The frame canvas on Qt: a 620 x 300 image painted without antialiasing. It also keeps the
// frame's drawing operations, so that a window on a high-density screen can draw the same frame
// at its full resolution instead of enlarging the image.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <vector>

#include "platform/platform.h"

namespace vrd::platform {

// The font of the frame's text line: "Courier New" 10 pt (13 px at 96 dpi), resolved by
// fontconfig to its metric twin where the original is not installed.
QFont FrameFont();

class QtCanvas : public Canvas {
 public:
  QtCanvas(int width, int height);
  void Clear() override;
  void SetPenColor(std::uint32_t bgr) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;

  // The frame as an image (1 image pixel per frame pixel).
  const QImage& Image();
  // Draws the frame's operations with `painter`, whose transform may scale them.
  void Replay(QPainter& painter) const;
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  struct Op {
    enum Kind { Line, Text } kind;
    QColor color;
    QPoint a, b;
    QString text;
  };
  int width_, height_;
  QImage image_;
  bool dirty_ = true;
  std::vector<Op> ops_;
  QColor pen_ = Qt::black;
  QPoint cursor_;
};

// The image's colour for a frame colour 0x00BBGGRR.
QColor FromBgr(std::uint32_t bgr);

}  // namespace vrd::platform
