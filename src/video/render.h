// Drawing a frame onto a canvas: the white picture, the hull and sea polylines in their pen
// colours and the text line above them, at the canvas's scale.
#pragma once

#include <cstddef>
#include <string>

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

// Where a panel of runs compared names its run, px at scale 1: left of the text line, on its
// line. A name of more than kPanelNameChars characters is cut to fit there, ending in "...".
inline constexpr int kPanelNameX = 8;
inline constexpr std::size_t kPanelNameChars = 28;

// A panel of runs compared: the frame exactly as RenderFrame draws it, with the run's `name`
// (none when empty) in the frame's font at the left of the text line.
void RenderPanel(const Frame& frame, const std::string& name, Canvas& canvas, Messages& messages);

// `name` as a panel writes it: at most kPanelNameChars characters (UTF-8 sequences kept whole).
std::string PanelName(const std::string& name);

}  // namespace vrd
