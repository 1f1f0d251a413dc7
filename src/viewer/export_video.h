// File > Export Video...: the export dialog, then the export on a job of its own on the runs
// shown (which it only reads), with a progress window that can cancel it, while the viewer goes
// on playing and scrolling.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "export/export.h"
#include "viewer/app.h"

namespace vrd {

inline constexpr const char* kExportNoRun = "Open a run first (File > Open), then export it.";
inline constexpr const char* kExportBusy = "An export is running: wait for it or cancel it.";

// The menu command: asks for the export's settings and starts it.
void ExportVideo(App& app);
// The same for the range t0..t1 (s) the plots window asked to export, offered as the dialog's
// range of times (the menu command when none).
void ExportRangeVideo(App& app, std::optional<std::pair<double, double>> range);
// Stops the export under way: it leaves nothing behind, and the progress window goes.
void CancelExport(App& app);
// The options an export dialog's answer asks for; the message for a field that is not valid
// otherwise (fps, multiplier, scale or file).
struct ExportRequest {
  ExportOptions Options;
  std::string Error;  // empty when Options is valid
};
ExportRequest ReadExportChoice(const App& app, const platform::ExportChoice& choice);

}  // namespace vrd
