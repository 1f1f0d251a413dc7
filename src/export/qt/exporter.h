// The export drawn on Qt images: every frame is the viewer's own frame (PrepareFrame and
// RenderFrame, the camera following the smoothed track as the playback does from the first
// frame), drawn at a whole-number scale on the Qt image canvas, written as PNG or fed to ffmpeg.
#pragma once

#include <QImage>

#include "export/export.h"

namespace vrd {

// Runs the export. `cancel` (may be null) is looked at before every frame and during every
// write to the encoder: once set, the export stops with ExportCancelled. Every message the frames
// raise ("PTH JT ERROR!...") is appended to `log`. Failures throw ExportError (encoder missing
// or failing, a file that cannot be written), std::invalid_argument (options), or the errors of
// the run's files; whatever the failure, no output and no temporary file is left. The run is
// only read: an export may run beside the viewer showing the same run.
ExportResult ExportRun(const LoadedRun& run, const ExportOptions& options,
                       const std::atomic<bool>* cancel, const ExportProgressFn& progress,
                       std::vector<std::string>& log);

// The same for one run, or for runs compared (at most kMostCompared) stacked one above the other
// in the order given: each panel is the frame that run alone would show, with the run's name in
// it (and its own caption), every run at its last step at or before the frame's time (its first
// step until its start comes, its last once it has ended). The frames cover the runs' times from
// the earliest first step to the latest last one, by the same schedule as a run alone; a frame
// is 620 x 300 x the number of runs at StackedScale, and frames.csv gives each run's step and
// time. The result's Note says when the scale was lowered.
ExportResult ExportRuns(const std::vector<const LoadedRun*>& runs, const ExportOptions& options,
                        const std::atomic<bool>* cancel, const ExportProgressFn& progress,
                        std::vector<std::string>& log);

// A frame picture as the bytes of a PNG file (EncodePngRgb32: fast, and the same bytes for the
// same picture).
std::vector<std::uint8_t> EncodePng(const QImage& image);

}  // namespace vrd
