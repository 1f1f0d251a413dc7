// The frame canvas on a Qt image: 620 x 300 pixels times a scale, painted without antialiasing,
// for the video window, PNG pictures and video files. It also keeps the frame's drawing
// operations, so that a window can draw the same frame again at any size or screen density
// as vectors instead of enlarging the image.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <vector>

#include "video/canvas.h"

namespace vrd {

// The font of the frame's text line: "Courier New" 13 px at scale 1 (10 pt at 96 dpi),
// resolved by fontconfig to its metric twin where the original is not installed.
QFont FrameFont(double scale = 1.0);

class ImageCanvas : public Canvas {
 public:
  // A canvas of the frame's 620 x 300 pixels times `scale` (a whole number for pictures that
  // must stay sharp).
  explicit ImageCanvas(double scale = 1.0);
  ImageCanvas(int width, int height, double scale = 1.0);
  double Scale() const override { return scale_; }
  void Clear() override;
  void SetPenColor(std::uint32_t bgr) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;

  // The frame as an image, Width() x Height() pixels.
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
  double scale_;
  QImage image_;
  bool dirty_ = true;
  std::vector<Op> ops_;
  QColor pen_ = Qt::black;
  QPoint cursor_;
};

// The image's colour for a frame colour 0x00BBGGRR.
QColor FromBgr(std::uint32_t bgr);

}  // namespace vrd
