// The plots window's side of the viewer: the run's curves, built once per run when the window
// first shows it; the cursor that follows the current step; a click in a plot that moves the
// current step as the time bar does; and the Plots command that shows and hides the window.
#pragma once

#include "viewer/app.h"

namespace vrd {

// Whether the window will show the run about to open (it is open, or was open last time): the
// open's pass then builds the curves too (RunCurvesBuilder::Filler).
bool PlotsWanted(App& app);
// After a run has opened: the window shows it, and opens with it when it was open last time.
// `pass` holds the curves the open's pass gathered, or is null when it gathered none.
void SetUpPlots(App& app, RunCurvesBuilder* pass);
// Before the run's history is closed: the window lets go of its curves.
void ClosePlots(App& app);
// The menu command Plots: shows the window (with the run's curves) or hides it.
void TogglePlots(App& app);
// The user closed the window.
void PlotsClosed(App& app);
// Puts the cursor at the current step (a no-op while the window shows no curves).
void ShowPlotCursor(App& app);
// A click or drag in a plot at time `t`: the last step at or before `t` (the first step for a
// time before it) becomes current through the time bar's own path.
void SeekToTime(App& app, double t);
// The plots show t0..t1: the statistics of the steps in that range go to the window (once per
// range).
void ShowRangeStats(App& app, double t0, double t1);
// An impact chosen in the window's list: its step becomes current through the time bar's path.
void SeekToImpact(App& app, std::int64_t jt);

}  // namespace vrd
