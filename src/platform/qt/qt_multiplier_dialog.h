// The dialog of VideoTimeAdj on Qt 6 Widgets: "Video Time Multiplier", a prompt, an edit box,
// OK and Cancel.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace vrd::platform {

// Shows the dialog over `parent`, modal, with `initial` in its edit box (Label1, Edit1; Button1
// OK, Button2 Cancel; Enter in the edit box closes nothing). The text as typed on OK; nothing on
// Cancel or Esc.
std::optional<std::string> AskMultiplierText(QWidget* parent, const std::string& initial);

}  // namespace vrd::platform
