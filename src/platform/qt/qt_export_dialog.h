// File > Export Video...'s dialog on Qt 6 Widgets: the format, the time range, the frames per
// second, the time multiplier, the scale, the caption and the file (with a Browse button); and
// File > Case Book...'s: the folder of runs, the PDF and what its cover says.
#pragma once

#include <optional>

#include "platform/platform.h"

class QWidget;

namespace vrd::platform {

// Shows the dialog over `parent`, modal, with `initial` in its fields (object names Format,
// WholeRun, FromCurrent, Fps, Multiplier, Scale, File, Browse; Button1 exports, Button2
// cancels). A change of format gives the file name the format's extension. The fields as the
// user left them on Export; nothing on Cancel or Esc.
std::optional<ExportChoice> AskExportChoice(QWidget* parent, const ExportChoice& initial);

// The case book's dialog over `parent`, modal, with `initial` in its fields (object names Folder,
// Out, Title, Project, Client; Button1 writes, Button2 cancels).
std::optional<CaseBookChoice> AskCaseBookChoice(QWidget* parent, const CaseBookChoice& initial);

}  // namespace vrd::platform
