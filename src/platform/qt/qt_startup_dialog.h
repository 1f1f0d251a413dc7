// The start-up dialog on Qt 6 Widgets: the program's name and version, what it is, who wrote it
// and where to turn with questions, over an OK button.
#pragma once

namespace vrd::platform {

// Shows the dialog, modal, and returns when OK or Esc dismisses it.
void ShowStartupDialog();

}  // namespace vrd::platform
