// Time navigation: the current step, the step range of the time bar, and the six labels that
// show the current, first and last step with their times.
#pragma once

#include <cstdint>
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

// One page of the time bar, in steps.
int PageStep(const App& app);
// The keys that move through the run: the time bar is set to the step (clamped to its range)
// and the step is shown exactly as a scroll of the time bar shows it (during playback the
// playback goes on from there). Nothing happens with no run open.
void MoveToStep(App& app, std::int64_t jt);
void StepBack(App& app);     // Left
void StepForward(App& app);  // Right
void PageBack(App& app);     // Page Up
void PageForward(App& app);  // Page Down
void FirstStep(App& app);    // Home
void LastStep(App& app);     // End

}  // namespace vrd
