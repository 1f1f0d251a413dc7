// File > Follow: the run shown grows as its time history is written (a run still being
// computed). The history file is watched, and looked at every second besides: more complete
// steps extend the run within a second; a file that shrinks or whose header changes otherwise is
// opened again as File > Reload does.
#pragma once

#include "viewer/app.h"

namespace vrd {

// How often the file is looked at while following, ms.
inline constexpr int kFollowPollMs = 1000;
// Said when Follow is turned on while runs are compared.
inline constexpr const char* kFollowAlone =
    "Follow follows one run as it is computed: open that run alone (File > Open), then Follow.";

// The menu command Follow: on (watching the run shown, and any run shown later) or off. Runs
// compared are not followed: turned on while comparing, it says so and stays off.
void ToggleFollow(App& app);
// Looks at the history file again (the file system said it changed, or the second is up).
void LookAtHistory(App& app);
// A listener of the runs shown: runs compared turn Follow off; another run shown is watched.
void FollowShown(App& app, ShownChange& change);

}  // namespace vrd
