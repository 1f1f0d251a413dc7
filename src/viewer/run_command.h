// One command of the viewer: what the user started (a menu item, a scroll of the time bar, a
// timer tick, a job's outcome shown), its messages counted together and its error shown.
#pragma once

#include <functional>
#include <string_view>

#include "viewer/app.h"

namespace vrd {

// Runs `body` as one command named `origin`: InOutError, FloatError and RunError (and other
// runtime failures) carry the text the user sees and are shown as a message; a logic_error
// (invalid_argument, out_of_range, ...) is a fault of the program, logged on stderr with its
// origin and shown once as "Internal error: ...". The playback stops
// and the cursor is set back to normal; the program goes on.
void RunCommand(App& app, std::string_view origin, const std::function<void()>& body);

}  // namespace vrd
