// The main window's texts about the runs shown: its caption, its six labels (the first, current
// and last step with their times) and the case description.
#pragma once

#include <string>

#include "viewer/app.h"

namespace vrd {

// The caption while no run is loaded.
inline constexpr const char* kNoRunCaption = "PTHView2";

// The first and last step's labels of the runs shown.
void ShowStepRange(App& app);
// The current step's labels (a listener of the current step).
void ShowCurrentLabels(App& app);
// The caption for what is shown: the run's file, or the runs compared and the base.
void ShowRunCaption(App& app);
// The case text shown: the run's, or every run's under its name.
std::string ShownCaseText(const RunsShown& shown);

}  // namespace vrd
