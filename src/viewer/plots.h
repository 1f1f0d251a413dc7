// The plots window's side of the viewer: the curves of the runs shown, built once per run when
// the window first shows them; the cursor that follows the current step; a click in a plot that
// moves the current step as the time bar does; the statistics, impacts and spectra of the range
// in view, each computed on a job of its own; and the Plots command that shows and hides the
// window.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "viewer/app.h"

namespace vrd {

// What the window is given to draw of the runs shown: the run's curves over its steps, or those
// of the runs compared over the union of their steps (`grown`: the run shown, grown).
PlotRun PlotRunOf(const App& app, bool grown);
// Whether the window will show the runs about to open (it is open, or was open last time): the
// open's passes then build the curves too.
bool PlotsWanted(App& app);
// A listener of the runs shown: the window lets go of the runs it showed and shows the new ones
// (opening with them when it was open last time), or takes in the steps of the run grown.
void PlotsFollowShown(App& app, ShownChange& change);
// The menu command Plots: shows the window (with the runs' curves) or hides it.
void TogglePlots(App& app);
// The user closed the window.
void PlotsClosed(App& app);
// A listener of the current step: the cursor stands at it (a no-op while the window shows no
// curves).
void PlotCursorFollows(App& app, StepCause cause);
// A click or drag in a plot at time `t`: the last step at or before `t` (the first step for a
// time before it) becomes current through the time bar's own path.
void SeekToTime(App& app, double t);
// The plots show t0..t1 (the view has settled): the statistics of the steps in that range and,
// while the window is shown, their spectra, each on a job of its own (once per range; a newer
// range replaces the one under way).
void ShowRange(App& app, double t0, double t1);
// Stops the statistics and spectra under way: their figures are no longer wanted.
void CancelRangeJobs(App& app);
// An impact chosen in the window's list (a step of the run shown, or of the base when runs are
// compared): its step, or the step of its time on the time line of the runs compared, becomes
// current through the time bar's path.
void SeekToImpact(App& app, std::int64_t jt);
// With runs compared: run `index` becomes the base the others' figures are compared with (the
// caption says so; the impacts, peaks and spectra are its own).
void ChooseBase(App& app, std::size_t index);

}  // namespace vrd
