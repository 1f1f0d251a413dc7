// The main window's commands as the platform delivers them: each runs as one command (messages
// counted together), and an error it raises is shown and ends it, with the cursor normal again.
// The table maps each menu command to the function that does its work.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "viewer/app.h"
#include "viewer/run_command.h"

namespace vrd {

// Edits the time multiplier in its dialog.
void AskMultiplier(App& app);
// Closes the main window, which ends the program.
void Quit(App& app);
// The keys + and -: the playback twice as fast (half the multiplier) or half as fast (twice
// the multiplier), within kFastestMultiplier .. kSlowestMultiplier.
void PlayFaster(App& app);
void PlaySlower(App& app);
// Go and Space: plays the run shown, or stops it while it plays; with no run shown, asks for
// one as File > Open does.
void PlayOrOpen(App& app);

// What each menu command does, in the order of platform::Command.
struct MenuCommand {
  platform::Command Id;
  void (*Run)(App& app);
};
extern const std::array<MenuCommand, platform::kCommandNames.size()> kMenuCommands;

// Connects the main window's menu, time bar, the other windows and the timers to the
// application, and the listeners of the current step (labels, plots' cursor, video).
void ConnectCommands(App& app);

}  // namespace vrd
