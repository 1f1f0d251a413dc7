// The arithmetic of playback: the choice of the next step at a timer tick, where the camera
// starts following the smoothed track, and the next frame of a running playback (the smoothed
// track itself is in track.h).
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "core/messages.h"
#include "files/history.h"
#include "video/frame.h"

namespace vrd {

struct StepChoice {
  bool AtEnd = false;  // the last step has been prepared already: the run ends, nothing drawn
  int JT = 0;          // the step to prepare (or LastStep when AtEnd)
  int IntervalMs = 0;  // the timer's next interval d
};

// From the step last prepared, the next step at least 40 ms of display time later (interval
// rounded to the nearest millisecond, ties to even). Never goes past LastStep, and never ends
// without it: when no step before it is far enough ahead, the last step itself comes next (after
// its own time difference, at least 1 ms), and only a call from the last step reports AtEnd.
// Steps whose time is before `notBefore` (s) are skipped too: a playback that is late goes on
// from where the run time has got to.
StepChoice ChooseNextStep(int playbackJT, int lastStep, const std::vector<double>& stepTimes,
                          double lastFrameTime, float timeMultiplier,
                          double notBefore = -std::numeric_limits<double>::infinity());

// The camera of a playback that starts at the still frame `first`: it follows the smoothed track
// from where that frame stood, TrackOffset = TrackX[first.JT] - first.X (rounded to a single),
// so that the first moving frame continues the still one. FloatError when that overflows.
Camera FollowFrom(const std::vector<float>& trackX, const Frame& first);

// The next frame of a playback, prepared with `camera` after `last` (the frame prepared last):
// the step ChooseNextStep picks, and the display time until it is shown.
struct PlaybackFrame {
  Frame Next;          // the frame of the next step
  int IntervalMs = 0;  // ms from `last` to it
};
// Nothing when `last` shows the last step. Throws as PrepareFrame does.
std::optional<PlaybackFrame> NextPlaybackFrame(
    const Scene& scene, const TimeHistory& history, const Frame& last, const Camera& camera,
    float timeMultiplier, Messages& messages,
    double notBefore = -std::numeric_limits<double>::infinity());

// The step a frame at time `t` shows: the last step whose time is at or before `t` (never a
// later one), found by bisection over times that do not decrease. A step within
// kOnStepTolerance x max(1, |t|) after `t` counts as at it: frame times and stored step times are
// both rounded binary fractions (3 x 0.1 is 0.30000000000000004, 3 / 10 is 0.3), and a frame that
// falls on a step must show that step. Times before the first step give step 0.
inline constexpr double kOnStepTolerance = 1e-9;
// kOnStepTolerance x max(1, |t|): how far apart two times may be and still be one step's, s.
double OnStepTolerance(double t);
int StepOfFrame(std::span<const double> stepTimes, double t);

}  // namespace vrd
