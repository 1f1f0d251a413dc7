// The main window's status bar: whether the run plays, the time multiplier and what it means,
// and the current step with its time among the run's steps.
#pragma once

#include <string>

#include "viewer/app.h"

namespace vrd {

// What a time multiplier means for the pace: "real time", "half speed", "double speed", or how
// many times slower or faster.
std::string MultiplierMeaning(float multiplier);

// The status bar's text for the state shown now.
std::string StatusText(const App& app);
// Shows it (after every change of the current step, the playback or the multiplier).
void ShowStatus(App& app);

}  // namespace vrd
