// The Open command: lets the user choose a run file, loads the run (run file, boat, time
// history, case description, hull, sea and track) and, once it has loaded, puts it in place of
// the run shown so far: time bar, labels, captions, video and first frame; whoever else shows the
// runs (the plots, the file followed) is told.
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

// File > Open. Asks for the run file first: Cancel leaves everything as it was, and a name
// that is not a .VRD file is refused with a message. A run that fails to load leaves the run
// shown (or none) as it was, after the messages that say why.
void OpenRun(App& app);
// The same open for a file chosen otherwise (named on the command line, dropped on a window,
// picked from the recent runs): a name that is not a run file is refused with a message naming
// it, and the run shown stays as it was.
void OpenRunFile(App& app, const std::string& file);
// The open itself, once run files (.VRD names) have been chosen: a worker loads them one after
// the other while what is shown stays (the progress in the status bar); once loaded, one run is
// shown alone and remembered among the recent runs, several (at most kMostCompared) are shown
// compared, and `then` runs. A newer open cancels one under way; an open that fails shows its
// messages and leaves what is shown as it was. With `grow`, the one run is the one shown, grown:
// it takes its place keeping the step and the playback.
void OpenChosenRuns(App& app, const std::vector<std::string>& files,
                    std::function<void(App&)> then = {}, bool grow = false);
// Esc: stops the open under way; what is shown stays.
void CancelOpen(App& app);
// Puts loaded runs in place of what is shown: the runs shown before are let go, the time bar
// covers the new time line at its first step, the captions, labels and case text are the new
// ones', the video shows the first frames, and the listeners of the runs shown are told
// (`curves`: one per run, when the open's passes gathered them).
void ShowRuns(App& app, RunStack stack, std::vector<std::optional<RunCurves>> curves);

// How many runs File > Open Recent lists.
inline constexpr std::size_t kRecentRuns = 8;
// Puts `file` (a full path) first in the stored recent runs, once, keeping at most kRecentRuns,
// and shows the list.
void RememberRun(App& app, const std::string& file);
// Shows the stored recent runs in File > Open Recent, each greyed out when it is no longer a
// file.
void ShowRecentRuns(App& app);
// File > Reload (F5): opens the runs last chosen again, so that a history still being written
// shows the steps it has gained, and shows the step at the time that was shown (the same step
// while it keeps its time, otherwise the step nearest that time). Nothing without a run.
void ReloadRun(App& app);
// The step of `times` to show again after a reload: `jt` when it still has time `t`, else the
// first step nearest to `t` (0 when no time is comparable).
int StepAtTime(const std::vector<double>& times, int jt, double t);
// True for a name whose extension is .VRD in any case.
bool IsRunFileName(const std::string& path);

}  // namespace vrd
