// Time navigation: the current step and the step range of the time bar. Whoever shows the
// current step (the labels, the plots' cursor, the video) listens to App::StepListeners; this
// module announces a change and calls none of them.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/app.h"

namespace vrd {

// A time as the labels write it: width 12, 6 decimals, right-aligned, cut to 15 characters.
std::string TimeField(double t);

// The stride of the time bar for a history whose last step is `lastStep`.
int StrideFor(int lastStep);

// After runs have been put in place: range 0..LastStep, current step 0 with its time, the
// stride and the time bar. Announces nothing (the first frame is drawn by the video's set-up).
void ResetStepRange(App& app);
// After the run shown has grown: the range reaches its new last step, the current step stays.
void ExtendStepRange(App& app);
// The time bar for the range and the current step: its stride raised until twenty pages fit
// its 16-bit page step.
void SetUpTimeBar(App& app);

// Makes `jt` (within the range) the current step with its time, moves the time bar there
// (which raises no scroll event) and announces the change.
void SetCurrentStep(App& app, int jt, StepCause cause);
// Makes the step the video shows the current step, after reading it for its index check (Stop,
// the end of the run): announced as followed, its frame is on screen already.
void FollowShownStep(App& app);
// The time bar's scroll event: the new position becomes the current step.
void SeekToStep(App& app, int scrollPos);

// One page of the time bar, in steps.
int PageStep(const App& app);
// The keys that move through the run: the step (clamped to the range) becomes current exactly
// as a scroll of the time bar makes it (during playback the playback goes on from there).
// Nothing happens with no run shown.
void MoveToStep(App& app, std::int64_t jt);
void StepBack(App& app);     // Left
void StepForward(App& app);  // Right
void PageBack(App& app);     // Page Up
void PageForward(App& app);  // Page Down
void FirstStep(App& app);    // Home
void LastStep(App& app);     // End

}  // namespace vrd
