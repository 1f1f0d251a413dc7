// What an export is given and what it reports; see export.h.
#include "export/export.h"

#include <algorithm>

#include "video/frame.h"

namespace vrd {

// With several panels this is the smallest of the request and two whole-number limits. For 4
// panels at a requested 4, widest is 4096 / 620 = 6 and tallest 4096 / 1200 = 3, so the result is
// 3.
int StackedScale(int requested, std::size_t panels) {
  if (panels <= 1) {
    return requested;
  }
  // 620 s <= 4096 and 300 n s <= 4096: s = min(floor(4096 / 620), floor(4096 / (300 n))).
  const auto n = static_cast<long long>(panels);
  const long long widest = kLargestStackedSide / kFrameWidth;
  const long long tallest = kLargestStackedSide / (kFrameHeight * n);
  // From 14 panels on, tallest is 0 (4096 / 4200), and the max lifts it to 1.
  return static_cast<int>(
      std::max(1LL, std::min({static_cast<long long>(requested), widest, tallest})));
}

std::string StackedScaleNote(int requested, std::size_t panels) {
  const int scale = StackedScale(requested, panels);
  // A request below 1 can come back raised to 1, which is not a lowering either and gives no note.
  if (scale >= requested) {
    return {};
  }
  const std::string side = std::to_string(kLargestStackedSide);
  return "The scale was lowered from " + std::to_string(requested) + " to " +
         std::to_string(scale) + " so that the frame of " + std::to_string(panels) +
         " runs stacked stays within " + side + " x " + side +
         " pixels: " + std::to_string(kFrameWidth * scale) + " x " +
         std::to_string(static_cast<long long>(kFrameHeight) * scale *
                        static_cast<long long>(panels)) +
         ".";
}

}  // namespace vrd
