// The main window's six labels: the first, current and last step with their times, and how they
// read with no run shown.
#pragma once

#include "viewer/app.h"

namespace vrd {

// The first and last step's labels of the run shown.
void ShowStepRange(App& app);
// The current step's labels (a listener of the current step).
void ShowCurrentLabels(App& app);
// All six as they read with no run shown.
void ShowNoRunLabels(App& app);

}  // namespace vrd
