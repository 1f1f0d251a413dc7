// Exporting a run as a video file, a GIF or a folder of PNG pictures: what an export is given
// and what it reports. The export only reads the loaded run (its history with pread), so that it
// can run in a thread of its own beside the viewer showing the same run.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/encoder.h"
#include "export/schedule.h"
#include "run/run.h"

namespace vrd {

struct ExportOptions {
  std::filesystem::path Out;  // the file (.mp4, .webm, .gif) or the folder of pictures
  ExportFormat Format = ExportFormat::Png;
  std::optional<double> From;  // s, first frame's time; the run's first step when absent
  std::optional<double> To;    // s, end of the range; the run's last step when absent
  double Fps = 25;             // frames per second
  double Multiplier = 1;       // display seconds per simulated second
  int Scale = 1;               // the frame's 620 x 300 pixels times this
  // Written at the foot of every frame with the time of the step it shows ("D02SINE  t =
  // 1.250 s"); frames stay as the viewer draws them when empty.
  std::string Caption;
};

inline constexpr int kMaxExportScale = 8;

// Frames done of the total, reported after each frame written (from the exporting thread).
using ExportProgressFn = std::function<void(std::int64_t done, std::int64_t total)>;

struct ExportResult {
  std::int64_t Frames = 0;    // frames in the output
  std::filesystem::path Out;  // where it is
};

// The export as a function (ExportRun on Qt images; see export/qt/exporter.h), so that the
// viewer's logic can run one through its platform without knowing how frames become pixels.
using ExportFn = std::function<ExportResult(
    const LoadedRun& run, const ExportOptions& options, const std::atomic<bool>* cancel,
    const ExportProgressFn& progress, std::vector<std::string>& log)>;

}  // namespace vrd
