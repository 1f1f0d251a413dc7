// A run as a value: its run file, boat, prepared scene, open time history with the time of every
// step, the smoothed track the camera follows and the case description, loaded from its .VRD in
// one pass over the history. Everything any frame of the run is built from; several runs can be
// loaded at once and share nothing mutable (a loaded run is only read afterwards, and its history
// can be read from several threads at once).
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "files/history.h"
#include "files/records.h"
#include "run/scene.h"

namespace vrd {

inline constexpr const char* kBoatNotFound = "Boat File Not Found!";
inline constexpr const char* kMissingPth = "Missing PTH file";

struct LoadedRun {
  std::filesystem::path File;      // the run file as it was given
  std::string Base;                // its path without the extension: Base + ".PTS", ".TXT"
  std::string Name;                // its file name without the extension ("D02SINE")
  RunParams Params{};              // the run file's record
  std::filesystem::path BoatPath;  // the boat file read (the run's folder, its bare name)
  BoatRecord BoatAsRead{};         // the boat file's record as read (Scene.Boat is it prepared)
  std::string SplineName;          // the boat's spline or slope-table file, trailing blanks cut
  RunScene Scene;                  // the boat prepared, stations and sea
  TimeHistory History;             // open; StepTimes holds every step's time
  std::vector<float> TrackX;       // ft per step, the smoothed track (kTrackWindow)
  std::string CaseText;            // UTF-8; the "No case description" line when missing
  bool HasCaseText = false;        // the .TXT was read

  // The last step the run holds.
  int LastStep() const { return History.Header.LastStep; }
  // The scene a frame of this run is built in (points into this object).
  vrd::Scene View() const { return Scene.View(); }
};

// The load ended after a message that says why ("Boat File Not Found!" and the file, or "No file"
// then "Missing PTH file"): nothing more is to be shown.
class RunNotLoaded : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The time history has a format older than the one the viewer reads ("OLD PTH FILE FORMAT, MUST
// CONVERT" has been reported): the viewer ends.
class OldHistoryFormat : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The load was cancelled through LoadControl::Cancel.
class LoadCancelled : public Cancelled {};

// What a load does besides loading: more fillers of its one pass over the history (the plots'
// curves, the statistics' series), its progress and a way to stop it.
struct LoadControl {
  std::vector<StepFiller> Fillers;
  // Steps read of the pass so far and in all; called from the pass's threads, a few hundred
  // times per pass at most.
  std::function<void(std::int64_t done, std::int64_t total)> Progress;
  // Set from any thread: the load stops at its next block of steps with LoadCancelled.
  const std::atomic<bool>* Cancel = nullptr;
};

// The run files of a folder: its regular files whose extension is .VRD in any letter case, in
// name order. Throws InOutError naming the folder when it is not one or cannot be listed.
std::vector<std::filesystem::path> RunFilesIn(const std::filesystem::path& folder);

// Loads the run of `vrd` (a .VRD path): the run file (either layout); the boat file it names,
// looked up by its bare name in the run's folder; the time history base + ".PTS" in one pass
// that also gathers the smoothed track's inputs and whatever `control` adds, and a read of the
// first step for its index check; the case description; then the scene and the track. Messages
// are reported as they arise, in that order. Throws InOutError, FloatError or RunError for a
// fault of the files (naming the file), RunNotLoaded when a missing boat file or time history
// ended it after its message, OldHistoryFormat, or LoadCancelled.
LoadedRun LoadRun(const std::filesystem::path& vrd, Messages& messages,
                  const LoadControl& control = {});

// Why the load of `vrd` failed with `e`, on one line naming the file at fault: a load ended by a
// missing boat file or history gives the message that named the file (the last of its kind in
// `log`, the messages the load reported), a file's fault names its file, an old history format
// names the history, and the faults of the arithmetic and of the run's fields, which name no
// file, are put after `vrd` ("/runs/R1.VRD: Floating point overflow").
std::string LoadFailure(const std::exception& e, const std::filesystem::path& vrd,
                        const std::vector<std::string>& log);

}  // namespace vrd
