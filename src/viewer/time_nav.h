// Time navigation: the current step, the step range of the time bar, and the six labels that
// show the current, first and last step with their times.
#pragma once

#include <string>

#include "viewer/app.h"

namespace vrd {

// A time as the labels write it: width 12, 6 decimals, right-aligned, cut to 15 characters.
std::string TimeField(double t);

// The stride of the time bar for a history whose last step is `lastStep`.
int StrideFor(int lastStep);

// After a time history has been opened: range 0..LastStep, current step 0, stride, time bar,
// and a read of the first step (for its time and its index check).
void ResetStepRange(App& app);
void SetUpTimeBar(App& app);
// Fills the low and high labels.
void ShowStepRange(App& app);
// Fills TimeLbl and At_T for CurrentJT.
void ShowCurrentLabels(App& app);
// Fills TimeLbl and At_T for CurrentJT and redraws the video frame when it is set up.
void ShowCurrentStep(App& app);
// Makes `jt` the current step (labels unchanged); reads it for its index check only.
void GoToStep(App& app, int jt);
// The time bar's scroll event: the new position becomes the current step.
void SeekToStep(App& app, int scrollPos);

}  // namespace vrd
