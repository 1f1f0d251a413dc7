// The arithmetic of playback: the smoothed track the camera follows and the choice of the next
// step at a timer tick.
#pragma once

#include <vector>

#include "core/messages.h"
#include "files/history.h"

namespace vrd {

// The smoothed horizontal position of the boat for every step (ft), with a moving-average
// window of W seconds. Reads every step of the open history once (in large blocks), and the
// steps after the last full window once more; linear in the number of steps. Its searches stop
// at LastStep whatever the stored times do. Throws InOutError when no history is open or a
// position or speed it reads is not a number (StepValueFault), FloatError when the smoothed
// position overflows.
std::vector<float> SmoothTrack(float W, TimeHistory& history, Messages& messages);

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
