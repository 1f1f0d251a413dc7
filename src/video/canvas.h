// A surface a frame is drawn on, knowing nothing of windows: the video window's bitmap, an
// image for a picture or a video file, a PDF page, or a recording for the tests.
#pragma once

#include <cstdint>
#include <string>

namespace vrd {

// Pixel coordinates, y down, colours 0x00BBGGRR. A canvas `Scale()` times the frame's 620 x 300
// pixels takes coordinates in its own pixels; its text is as many times larger.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual double Scale() const { return 1.0; }
  virtual void Clear() = 0;  // paints the whole frame white
  virtual void SetPenColor(std::uint32_t bgr) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  // Text in the frame's font (red "Courier New", 13 pixels at scale 1), top-left corner at
  // (x, y).
  virtual void TextOut(int x, int y, const std::string& text) = 0;
};

}  // namespace vrd
