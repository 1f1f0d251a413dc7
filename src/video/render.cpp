// Drawing a frame onto a canvas; see render.h.
#include "video/render.h"

#include <algorithm>
#include <cmath>

namespace vrd {

void RenderFrame(const Frame& frame, Canvas& canvas, Messages& messages) {
  const double scale = canvas.Scale();
  const DisplayList& list = frame.List;
  canvas.Clear();
  // The loops index up to `n`, so a Count above the capacity must not carry them further.
  const int n = std::min(list.Count, kDisplayListCapacity);
  int i = 0;
  while (i < n && list.Entries[static_cast<std::size_t>(i)].x != kListEnd) {
    const DisplayPoint opener = list.Entries[static_cast<std::size_t>(i++)];
    if (opener.x != kOpenMarker) {
      messages.Report("Disp Err 1");
    }
    // An opener with the marker in y as well names no colour: the polyline keeps the pen of the
    // one before.
    if (opener.y != kOpenMarker) {
      canvas.SetPenColor(static_cast<std::uint32_t>(opener.y));
    }
    // The first point only places the cursor, so a polyline of one point draws nothing.
    bool first = true;
    while (i < n && list.Entries[static_cast<std::size_t>(i)].x != kEndMarker) {
      const Pixel p = ToPixel(list.Entries[static_cast<std::size_t>(i++)], scale);
      if (first) {
        canvas.MoveTo(p.px, p.py);
        first = false;
      } else {
        canvas.LineTo(p.px, p.py);
      }
    }
    // When the points ran out without an end marker, `i` becomes n + 1 and the outer loop still
    // stops.
    ++i;  // past the end marker
  }
  canvas.TextOut(static_cast<int>(std::lround(kTextX * scale)),
                 static_cast<int>(std::lround(kTextY * scale)),
                 FrameText(frame.T, frame.Accel, frame.Speed));
}

std::string PanelName(const std::string& name) {
  // Characters counted as UTF-8 sequences: a continuation byte (10xxxxxx) starts none.
  std::size_t chars = 0;
  // A 30-character ASCII name sets `cut` to 25 and returns at its 29th character: 25 + 3 dots =
  // 28. A name of exactly 28 never gets there and is returned whole.
  std::size_t cut = name.size();
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0U) != 0x80U) {
      if (chars == kPanelNameChars - 3) {
        cut = i;  // where the cut name would end
      }
      if (++chars > kPanelNameChars) {
        return name.substr(0, cut) + "...";
      }
    }
  }
  return name;
}

void RenderPanel(const Frame& frame, const std::string& name, Canvas& canvas, Messages& messages) {
  // The frame goes first because RenderFrame clears the canvas and would drop a name written
  // before it.
  RenderFrame(frame, canvas, messages);
  if (!name.empty()) {
    const double scale = canvas.Scale();
    canvas.TextOut(static_cast<int>(std::lround(kPanelNameX * scale)),
                   static_cast<int>(std::lround(kTextY * scale)), PanelName(name));
  }
}

}  // namespace vrd
