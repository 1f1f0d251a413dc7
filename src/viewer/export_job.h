// An export running in a worker thread of its own: what the worker reports and how it is
// stopped. The viewer's owner object holds the one running or last finished.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "export/export.h"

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
  ExportFormat Format = ExportFormat::Png;

  ExportJob() = default;
  ExportJob(const ExportJob&) = delete;
  ExportJob& operator=(const ExportJob&) = delete;
  // Cancels a running export and waits for it: nothing is left of it.
  ~ExportJob();
};

}  // namespace vrd
