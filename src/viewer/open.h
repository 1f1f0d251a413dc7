// The Open command: lets the user choose a run file, closes the run shown so far, reads the
// run file, the boat file, the time history and the case description, then prepares the hull,
// the sea and the video and draws the first frame.
#pragma once

#include <cstddef>
#include <string>

#include "viewer/app.h"

namespace vrd {

inline constexpr const char* kBoatNotFound = "Boat File Not Found!";
inline constexpr const char* kMissingPth = "Missing PTH file";
inline constexpr const char* kNotRunFile = "not a run file (.VRD)";
// The caption while no run is loaded.
inline constexpr const char* kNoRunCaption = "PTHView2";

// File > Open. Asks for the run file first: Cancel leaves everything as it was, and a name
// that is not a .VRD file is refused with a message. Once a run file is chosen the run shown
// so far is closed, and until the new one has opened the caption, labels and case box show
// that no run is loaded; an open that fails leaves them so. A missing or unreadable case
// description is reported and the run opens without it.
void OpenRun(App& app);
// The same open for a file chosen otherwise (named on the command line, dropped on a window,
// picked from the recent runs): a name that is not a run file is refused with a message naming
// it, and the run shown stays as it was.
void OpenRunFile(App& app, const std::string& file);
// The open itself, once a run file (a .VRD name) has been chosen: closes the run shown, opens
// the chosen one and remembers it among the recent runs when it opened.
void OpenChosenRun(App& app, const std::string& file);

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
// Reads the boat file the run names (bare name, in the run's folder). Returns false when the
// file does not exist ("Boat File Not Found!" has been shown).
bool LoadBoatFile(App& app);
// Hull, sea, run constants, station table, video and first frame.
void PrepareView(App& app);

}  // namespace vrd
