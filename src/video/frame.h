// One video frame as a value: the display list of hull and sea polylines in boat lengths, the
// numbers of the text line above the picture, the camera that follows the boat, the pixel
// transform and the tilt choice of a step.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/messages.h"
#include "files/history.h"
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
  const BoatRecord* Boat = nullptr;
  const HullModel* Hull = nullptr;
  const StationTable* Stations = nullptr;
  const SeaModel* Sea = nullptr;
};

// Values[8] above a limit turns the surface tilt off: a still frame ignores only a wildly
// large slope, the playback any slope a planing bottom cannot press the water into.
enum class TiltRule {
  Still,     // frames drawn one at a time (the time bar, the first frame)
  Playback,  // frames of the running playback
};
inline constexpr float kStillTiltLimit = 1000.0f;
inline constexpr float kPlaybackTiltLimit = 50.0f;

// Surface tilt of a step from Values[8..10]: off (0, 0, 1) when Values[8] exceeds the limit.
Tilt ChooseTilt(const float* values, float threshold);
Tilt ChooseTilt(const float* values, TiltRule rule);

// How the picture follows the boat. A still camera keeps the bow point where the frame puts
// it; a following camera shifts every frame by the boat's lead on the smoothed track,
// s = (Values[6] - TrackX[j] + TrackOffset) / Length, so that the picture drifts with the
// mean course instead of jumping with every surge.
struct Camera {
  const std::vector<float>* TrackX = nullptr;  // ft per step; null: a still camera
  float TrackOffset = 0;                       // ft, TrackX minus position where it started
};

// One frame as a value: its display list and the numbers its text line prints, with the
// position it was drawn at. Made by PrepareFrame, drawn by RenderFrame.
struct Frame {
  DisplayList List;
  std::int32_t JT = 0;  // the step drawn
  double T = 0;         // s, its time
  float Accel = 0;      // ft/s^2, Values[2]
  float Speed = 0;      // ft/s, Values[7]
  float X = 0;          // ft, boat position Values[6]
  float Shift = 0;      // boat lengths, camera shift
};

// The frame of step jt: reads the step once, checks that every value the frame draws or prints
// is a number (InOutError naming the file, the step and the field otherwise), chooses the
// surface tilt by `rule`, places the camera and builds the display list. Throws as BuildFrame
// does; reports a step-index mismatch as ReadStep does.
Frame PrepareFrame(const Scene& scene, const TimeHistory& history, int jt, const Camera& camera,
                   TiltRule rule, Messages& messages);

// Fills `list` with the 199 entries of a frame at time T (s) with camera shift s (boat
// lengths), boat position xb (ft), CG height z (ft), pitch theta (rad) and the tilt. The
// stations are drawn Length / 40 apart. Throws FloatError for a zero Length or any value that
// would not be finite, so that the list never holds one; `list` is then left as it was.
void BuildFrame(const Scene& scene, double T, float s, float xb, float z, float theta,
                const Tilt& tilt, DisplayList& list, Messages& messages);

// Pixel of a display-list point in a picture `scale` times the frame's size:
// px = round(scale (400 x + 120)), py = round(scale (-400 y + 180)), ties to even; clamped to
// +-2^28 far outside the picture.
Pixel ToPixel(DisplayPoint p, double scale = 1.0);

// Camera shift (boat lengths) of a frame whose boat position is x6 (ft):
// (x6 - trackX + trackOffset) / length, computed in double and rounded to single.
// FloatError for a zero length.
float CameraShift(float x6, float trackX, float trackOffset, float length);

// The text line: T (12.6), speed in knots (12.2) "kt", acceleration in g (12.3) "g".
std::string FrameText(double T, double accel, double speed);

}  // namespace vrd
