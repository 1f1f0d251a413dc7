// The Open command: closes the run shown so far, lets the user choose a run file, reads the
// run file, the boat file, the time history and the case description, then prepares the hull,
// the sea and the video and draws the first frame.
#pragma once

#include "viewer/app.h"

namespace vrd {

void OpenRun(App& app);
// Reads the boat file the run names (bare name, in the run's folder). Returns false when the
// file does not exist ("Boat File Not Found!" has been shown).
bool LoadBoatFile(App& app);
// Hull, sea, run constants, station table, video and first frame.
void PrepareView(App& app);

}  // namespace vrd
