// The main window's commands as the platform delivers them: each runs as one command (messages
// counted together), and an error it raises is shown and ends it, with the cursor normal again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/app.h"

namespace vrd {

// Runs `body` as one command: InOutError, FloatError, RunError and any other exception are
// shown as a message; the cursor is set back to normal; the program goes on.
void RunCommand(App& app, const std::function<void()>& body);

// Connects the main window's menu, time bar and the playback timer to the application.
void ConnectCommands(App& app);

// The multiplier dialog's number: leading blanks, an optional sign, digits with an optional
// decimal point and an optional exponent, nothing after; single precision. Nothing when the
// text is not such a number or its value does not fit a single.
std::optional<float> ParseMultiplier(std::string_view text);
// The multiplier as the dialog shows it: width 10, 2 decimals.
std::string MultiplierText(float multiplier);

void VideoTimeAdj1Click(App& app);
void Quit1Click(App& app);

}  // namespace vrd
