// The geometry of one video frame: the display list of hull and sea polylines in boat lengths,
// the pixel transform, the text line above the picture and the tilt choice of a step.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "files/messages.h"
#include "files/records.h"
#include "hull/hull.h"
#include "sea/sea.h"

namespace vrd {

inline constexpr float kOpenMarker = -16;  // (-16, colour) opens a polyline
inline constexpr float kEndMarker = -32;   // (-32, 0) ends it
inline constexpr float kListEnd = -64;     // (-64, 0) ends the list
inline constexpr int kDisplayListCapacity = 256;
inline constexpr int kFrameEntries = 199;
inline constexpr std::uint32_t kBlack = 0;
inline constexpr std::uint32_t kBlue = 16711680;  // 0x00BBGGRR
inline constexpr int kFrameWidth = 620;           // px
inline constexpr int kFrameHeight = 300;          // px

struct DisplayPoint {
  float x = 0;  // boat lengths, aft from the bow point (or a marker)
  float y = 0;  // boat lengths, up from mean sea level (or a colour)
};

struct DisplayList {
  std::array<DisplayPoint, kDisplayListCapacity> Entries{};
  int Count = 0;
};

struct Pixel {
  int px = 0;
  int py = 0;
};

// Everything a frame is built from, prepared at the open of a run.
struct Scene {
  const RunParams* Run = nullptr;
  const BoatRecord* Boat = nullptr;
  const HullModel* Hull = nullptr;
  const StationTable* Stations = nullptr;
  const SeaModel* Sea = nullptr;
  float DirSign = 1;
};

// Surface tilt arguments of a step: off (0, 0, 1) when Values[8] exceeds `threshold`.
struct Tilt {
  float m = 0;
  float x1 = 0;
  float x2 = 1;
};
Tilt ChooseTilt(const float* values, float threshold);

// Fills `list` with the 199 entries of a frame at time T (s) with camera shift s (boat
// lengths), boat position xb (ft), CG height z (ft), pitch theta (rad) and the tilt. The
// stations are drawn Length / 40 apart. Throws FloatError for a zero Length or any value that
// would not be finite, so that the list never holds one; `list` is then left as it was.
void BuildFrame(const Scene& scene, double T, float s, float xb, float z, float theta,
                const Tilt& tilt, DisplayList& list, Messages& messages);

// Pixel of a display-list point: px = round(400 x + 120), py = round(-400 y + 180), ties to
// even; clamped to +-2^28 far outside the picture.
Pixel ToPixel(DisplayPoint p);

// The text line: T (12.6), speed in knots (12.2) "kt", acceleration in g (12.3) "g".
std::string FrameText(double T, double accel, double speed);

}  // namespace vrd
