// The frame schedule of an exported video: which simulated time each frame shows and which
// step of the run is drawn for it, so that a video's frame rate never drifts from the
// simulated clock however the run's steps are spaced.
#pragma once

#include <cstdint>
#include <vector>

#include "video/playback.h"

namespace vrd {

// A video of `Count` frames at `Fps` frames per second (display time) whose simulated time
// runs `Multiplier` times slower than the display: frame k shows the simulated time
//   t_k = T0 + k / (Fps x Multiplier),
// and the number of frames is floor((T1 - T0) x Fps x Multiplier + 1e-9) + 1, so that a range
// that is a whole number of frame periods long ends on a frame even when its length is rounded
// a little short in binary.
struct FrameSchedule {
  double T0 = 0;          // s, simulated time of the first frame
  double T1 = 0;          // s, end of the range (the last frame is at or before it)
  double Fps = 25;        // frames per second of display time
  double Multiplier = 1;  // display seconds per simulated second (bigger is slower)
  std::int64_t Count = 0;
};

// Largest frame count accepted: about 1.3 years of video at 25 fps. A range, rate and
// multiplier beyond it are a typing error, and it keeps the count well inside 64 bits.
inline constexpr std::int64_t kMaxExportFrames = 1'000'000'000;

// The schedule of a range [t0, t1] of a run whose steps lie at `stepTimes` (at least one
// step). Throws std::invalid_argument with a message naming the value for a rate or multiplier
// that is not a positive number, a range outside the run's first and last step times, t1
// before t0, or more than kMaxExportFrames frames.
FrameSchedule MakeSchedule(double t0, double t1, double fps, double multiplier,
                           const std::vector<double>& stepTimes);

// Simulated time of frame k, s.
double FrameTime(const FrameSchedule& schedule, std::int64_t k);

// StepOfFrame, the step a frame at a time shows, is the playback's (video/playback.h).

}  // namespace vrd
