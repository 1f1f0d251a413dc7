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
  // 1.250 s"); frames stay as the viewer draws them when empty. Runs stacked each write their
  // own name in their own panel when it is not empty.
  std::string Caption;
};

inline constexpr int kMaxExportScale = 8;

// The largest side of a frame of runs stacked, px: a picture that every encoder and player
// takes.
inline constexpr int kLargestStackedSide = 4096;

// The scale a frame of `panels` runs stacked (620 x 300 panels, one above the other) is drawn
// at when `requested` is asked for: the largest from 1 to `requested` whose frame, 620 scale by
// 300 scale panels, stays within kLargestStackedSide on both sides (`requested` for a run
// alone). At least 1.
int StackedScale(int requested, std::size_t panels);

// What the export says of a scale StackedScale lowered ("The scale was lowered from 4 to 3 so
// that the frame of 4 runs stacked stays within 4096 x 4096 pixels: 1860 x 3600."); empty when
// it was not lowered.
std::string StackedScaleNote(int requested, std::size_t panels);

// Frames done of the total, reported after each frame written (from the exporting thread).
using ExportProgressFn = std::function<void(std::int64_t done, std::int64_t total)>;

struct ExportResult {
  std::int64_t Frames = 0;    // frames in the output
  std::filesystem::path Out;  // where it is
  std::string Note;           // what was changed from the options asked for (StackedScaleNote)
};

// The export as a function (ExportRuns on Qt images; see export/qt/exporter.h), so that the
// viewer's logic can run one through its platform without knowing how frames become pixels.
// One run, or the runs compared, stacked.
using ExportFn =
    std::function<ExportResult(const std::vector<const LoadedRun*>& runs,
                               const ExportOptions& options, const std::atomic<bool>* cancel,
                               const ExportProgressFn& progress, std::vector<std::string>& log)>;

}  // namespace vrd
