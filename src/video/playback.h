// The arithmetic of playback: the smoothed track, the camera shift and the choice of the next
// step at a timer tick.
#pragma once

#include <vector>

#include "files/history.h"
#include "files/messages.h"

namespace vrd {

// The smoothed horizontal position of the boat for every step (ft), with a moving-average
// window of W seconds. Reads every step of the open history once (in large blocks).
std::vector<float> SmoothTrack(float W, TimeHistory& history, Messages& messages);

// Camera shift (boat lengths) of a frame whose boat position is x6 (ft).
float CameraShift(float x6, float trackX, float trackOffset, float length);

struct StepChoice {
  bool AtEnd = false;  // PlaybackJT reached LastStep: stop there, nothing drawn
  int JT = 0;          // the step to prepare (or LastStep when AtEnd)
  int IntervalMs = 0;  // the timer's next interval d
};

// From the step last prepared, the next step at least 40 ms of display time later.
StepChoice ChooseNextStep(int playbackJT, int lastStep, const std::vector<double>& stepTimes,
                          double lastFrameTime, float timeMultiplier);

}  // namespace vrd
