// Drawing a frame onto a canvas: the white picture, the hull and sea polylines in their pen
// colours and the text line above them, at the canvas's scale.
#pragma once

#include "core/messages.h"
#include "video/canvas.h"
#include "video/frame.h"

namespace vrd {

// Where the text line starts in the 620 x 300 frame, px.
inline constexpr int kTextX = 250;
inline constexpr int kTextY = 20;

// Draws `frame` onto `canvas`: white, the polylines in their pen colours, the text line at
// (250, 20), every coordinate times the canvas's scale. A malformed list shows "Disp Err 1"
// and is drawn regardless.
void RenderFrame(const Frame& frame, Canvas& canvas, Messages& messages);

}  // namespace vrd
