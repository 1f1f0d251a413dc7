// A frame as a PNG picture, drawn as the viewer draws it: the picture of `vrdtool frame --png`
// and of a frame in the Python package.
#pragma once

#include <string>

#include "core/messages.h"
#include "video/frame.h"

namespace vrd {

// The bytes of the PNG file of `frame` drawn by RenderFrame on the image canvas at `scale` (the
// frame's 620 x 300 pixels times it), written by Qt's PNG writer. Needs a QGuiApplication (the
// text line's font). Throws std::runtime_error when the picture cannot be encoded.
std::string FramePng(const Frame& frame, double scale, Messages& messages);

}  // namespace vrd
