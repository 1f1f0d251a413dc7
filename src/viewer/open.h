// The Open command: lets the user choose a run file, loads the run (run file, boat, time
// history, case description, hull, sea and track) and, once it has loaded, puts it in place of
// the run shown so far: time bar, labels, captions, video and first frame, plots.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewer/app.h"

namespace vrd {

inline constexpr const char* kNotRunFile = "not a run file (.VRD)";
// The caption while no run is loaded.
inline constexpr const char* kNoRunCaption = "PTHView2";

// File > Open. Asks for the run file first: Cancel leaves everything as it was, and a name
// that is not a .VRD file is refused with a message. A run that fails to load leaves the run
// shown (or none) as it was, after the messages that say why.
void OpenRun(App& app);
// The same open for a file chosen otherwise (named on the command line, dropped on a window,
// picked from the recent runs): a name that is not a run file is refused with a message naming
// it, and the run shown stays as it was.
void OpenRunFile(App& app, const std::string& file);
// The open itself, once a run file (a .VRD name) has been chosen: a worker loads it while the
// run shown stays (its progress in the status bar), and once it has loaded it is shown,
// remembered among the recent runs, and `then` runs. A newer open cancels one under way; an
// open that fails shows its messages and leaves the run shown as it was.
// With `grow`, the run is the one shown, grown: it takes its place as GrowRun does.
void OpenChosenRun(App& app, const std::string& file, std::function<void(App&)> then = {},
                   bool grow = false);
// The same for several run files at once: one opens as OpenChosenRun opens it, several (at most
// kMostCompared) are loaded one after the other by the same worker and shown compared
// (ShowComparison). A run that fails to load leaves what is shown as it was.
void OpenChosenRuns(App& app, const std::vector<std::string>& files,
                    std::function<void(App&)> then = {}, bool grow = false);
// Puts the run shown, grown by steps written since it was loaded, in its place: the time bar,
// the labels and the plots take in the new steps; the current step stays where it was, or, when
// it was the last step, moves to the new last step; a playback goes on.
void GrowRun(App& app, std::shared_ptr<const LoadedRun> run, std::optional<RunCurves> curves);
// Esc: stops the open under way; the run shown stays.
void CancelOpen(App& app);
// How often the status bar shows an open's progress, ms.
inline constexpr int kJobPollMs = 100;
// A tick of the job timer: the open's progress, and the rows of the runs table made since.
void PollJobs(App& app);
// Puts a loaded run in place of the run shown: the old one is let go, the time bar covers the
// new one at its first step, the captions, labels and case text are the new run's, the video
// shows its first frame and the plots (when wanted) its curves.
void ShowRun(App& app, std::shared_ptr<const LoadedRun> run, std::optional<RunCurves> curves);
// Puts runs loaded for comparing in place of what is shown, as ShowRun does: the video stacks a
// panel per run, the time bar covers the union of their step times, the first run is the base and
// the plots overlay their curves (`curves` one per run, when the open's passes gathered them).
// Following a run as it is computed stops.
void ShowComparison(App& app, RunStack stack, std::vector<std::optional<RunCurves>> curves);
// The main window's caption for what is shown: the run's file, or the runs compared and the base.
void ShowRunCaption(App& app);
// The case text shown: the run's, or every run's under its name.
std::string ShownCaseText(const App& app);

// How many runs File > Open Recent lists.
inline constexpr std::size_t kRecentRuns = 8;
// Puts `file` (a full path) first in the stored recent runs, once, keeping at most kRecentRuns,
// and shows the list.
void RememberRun(App& app, const std::string& file);
// Shows the stored recent runs in File > Open Recent, each greyed out when it is no longer a
// file.
void ShowRecentRuns(App& app);
// File > Reload (F5): opens the run last chosen again, so that a history still being written
// shows the steps it has gained, and shows the step at the time that was shown (the same step
// while it keeps its time, otherwise the step nearest that time). Nothing without a run.
void ReloadRun(App& app);
// The step of `times` to show again after a reload: `jt` when it still has time `t`, else the
// first step nearest to `t` (0 when no time is comparable).
int StepAtTime(const std::vector<double>& times, int jt, double t);
// True for a name whose extension is .VRD in any case.
bool IsRunFileName(const std::string& path);
// Caption, labels and case box of a viewer with no run loaded.
void ShowNoRun(App& app);

}  // namespace vrd
