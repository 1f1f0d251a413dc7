// A frame as a PNG picture; see frame_png.h.
#include "video/qt/frame_png.h"

#include <QBuffer>
#include <stdexcept>

#include "video/qt/image_canvas.h"
#include "video/render.h"

namespace vrd {

std::string FramePng(const Frame& frame, double scale, Messages& messages) {
  ImageCanvas canvas(scale);
  RenderFrame(frame, canvas, messages);
  QByteArray bytes;
  // The buffer writes into `bytes` without owning it, so `bytes` is declared first and outlives
  // it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!canvas.Image().save(&buffer, "PNG")) {
    throw std::runtime_error("the frame of step " + std::to_string(frame.JT) +
                             " could not be encoded as PNG");
  }
  // The length is passed explicitly because PNG data contains zero bytes, at which construction
  // from the pointer alone would stop.
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace vrd
