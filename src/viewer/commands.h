// The main window's commands as the platform delivers them: each runs as one command (messages
// counted together), and an error it raises is shown and ends it, with the cursor normal again.
// The table maps each menu item's object name to the function that does its work.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/app.h"
#include "viewer/export_video.h"
#include "viewer/open.h"
#include "viewer/playback_control.h"
#include "viewer/plots.h"
#include "viewer/time_nav.h"

namespace vrd {

// Edits the time multiplier in its dialog.
void AskMultiplier(App& app);
// Closes the main window, which ends the program.
void Quit(App& app);
// The keys + and -: the playback twice as fast (half the multiplier) or half as fast (twice
// the multiplier), within kFastestMultiplier .. kSlowestMultiplier.
void PlayFaster(App& app);
void PlaySlower(App& app);
inline constexpr float kFastestMultiplier = 0.0009765625f;  // 1/1024, exact in a single
inline constexpr float kSlowestMultiplier = 1024.0f;

// A menu item by its object name (the name the window layout and the tests find it by) and
// what choosing it does.
struct MenuCommand {
  std::string_view ObjectName;
  void (*Run)(App& app);
};

inline constexpr std::array kMenuCommands{
    MenuCommand{"Open2", OpenRun},                // File > Open
    MenuCommand{"ExportVideo1", ExportVideo},     // File > Export Video...
    MenuCommand{"Reload1", ReloadRun},            // File > Reload (F5)
    MenuCommand{"Quit1", Quit},                   // File > Quit
    MenuCommand{"Go", Go},                        // Go
    MenuCommand{"Stop1", Stop},                   // Stop
    MenuCommand{"VideoTimeAdj1", AskMultiplier},  // VideoTimeAdj
    MenuCommand{"Plots1", TogglePlots},           // Plots
    // The Playback menu, one key each.
    MenuCommand{"PlayStop1", Go},              // Space: plays, or stops while playing
    MenuCommand{"StepBack1", StepBack},        // Left
    MenuCommand{"StepForward1", StepForward},  // Right
    MenuCommand{"PageBack1", PageBack},        // Page Up
    MenuCommand{"PageForward1", PageForward},  // Page Down
    MenuCommand{"FirstStep1", FirstStep},      // Home
    MenuCommand{"LastStep1", LastStep},        // End
    MenuCommand{"Faster1", PlayFaster},        // +
    MenuCommand{"Slower1", PlaySlower},        // -
};

// Runs `body` as one command named `origin`: InOutError, FloatError and RunError (and other
// runtime failures) carry the text the user sees and are shown as a message; a logic_error
// (invalid_argument, out_of_range, ...) is a fault of the program, logged on stderr with its
// origin and shown once as "Internal error: ...". The playback stops
// and the cursor is set back to normal; the program goes on.
void RunCommand(App& app, std::string_view origin, const std::function<void()>& body);

// Connects the main window's menu, time bar and the playback timer to the application.
void ConnectCommands(App& app);

inline constexpr const char* kMultiplierError = "Time Multiplier error!";
inline constexpr const char* kMultiplierAllowed = "a number greater than 0, such as 0.5 or 2";

// The multiplier dialog's number: a decimal number (ParseDecimal) with blanks or tabs around
// it and nothing else; single precision. Nothing when the text is not such a number or its value
// does not fit a single.
std::optional<float> ParseMultiplier(std::string_view text);
// The multiplier as the dialog shows it: width 10, 2 decimals when they read back as the same
// value, otherwise the shortest text that does ("0.001").
std::string MultiplierText(float multiplier);

}  // namespace vrd
