// File > Export Video...: the export dialog, then the export in a worker thread of its own on
// the run shown (which it only reads), with a progress window that can cancel it, while the
// viewer goes on playing and scrolling.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "export/export.h"
#include "viewer/app.h"

namespace vrd {

// A running (or finished) export. The worker writes Done, Total and, once, the outcome before
// it sets Finished; the user-interface thread reads them at the export timer's ticks.
struct ExportJob {
  std::thread Worker;
  std::atomic<bool> Cancel{false};
  std::atomic<std::int64_t> Done{0};
  std::atomic<std::int64_t> Total{0};
  std::atomic<bool> Finished{false};
  // Written by the worker before Finished, read after it.
  bool Cancelled = false;
  std::string Error;
  ExportResult Result;
  std::vector<std::string> Log;
  std::string Target;  // the file or folder being written

  ExportJob() = default;
  ExportJob(const ExportJob&) = delete;
  ExportJob& operator=(const ExportJob&) = delete;
  // Cancels a running export and waits for it: nothing is left of it.
  ~ExportJob();
};

// How often the viewer looks at a running export's progress, ms.
inline constexpr int kExportPollMs = 100;

inline constexpr const char* kExportNoRun = "Open a run first (File > Open), then export it.";
inline constexpr const char* kExportBusy = "An export is running: wait for it or cancel it.";

// The menu command: asks for the export's settings and starts it.
void ExportVideo(App& app);
// A tick of the export timer: shows the progress; at the end closes the progress window and
// says how it went.
void PollExport(App& app);
// The options an export dialog's answer asks for; the message for a field that is not valid
// otherwise (fps, multiplier, scale or file).
struct ExportRequest {
  ExportOptions Options;
  std::string Error;  // empty when Options is valid
};
ExportRequest ReadExportChoice(const App& app, const platform::ExportChoice& choice);

}  // namespace vrd
