// The arithmetic of playback: the choice of the next step at a timer tick (the smoothed track
// the camera follows is in track.h).
#pragma once

#include <vector>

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
StepChoice ChooseNextStep(int playbackJT, int lastStep, const std::vector<double>& stepTimes,
                          double lastFrameTime, float timeMultiplier);

}  // namespace vrd
