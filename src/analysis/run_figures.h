// The figures of a run file over a time range, as `vrdtool stats` gives them: the statistics of
// its history and the spectral figures in the sea of its run file, for one run or for several at
// once on the machine's cores (vrdtool's stats and compare, the Python package).
#pragma once

#include <atomic>
#include <exception>
#include <string>
#include <vector>

#include "analysis/figures.h"
#include "core/messages.h"
#include "files/history.h"
#include "run/run.h"

namespace vrd {

// Opens the time history `base` + ".PTS" for a one-pass reader: a missing file or an old format
// raises std::runtime_error "No file: <path>" or "OLD PTH FILE FORMAT, MUST CONVERT: <path>".
void OpenHistoryOrThrow(TimeHistory& h, const std::string& base, Messages& messages,
                        const std::vector<StepFiller>& fillers = {});

// The figures of the run `file` (.VRD or .PTS) over the steps whose time lies in [from, to]
// (another extension, a file not found and a range that holds no step raise errors naming `file`:
// RequireFileOfKind, RequireStepsInRange): the statistics (their notes reported with the history's
// name) and, with `spectral`, the spectral figures from a pass of their own once the statistics'
// series has gone. The wave's figures need the run's sea: a history whose run file cannot be read
// keeps the motions' figures, and one message says why the wave's are empty.
RunFigures FiguresOfRunFile(const std::string& file, double from, double to, bool spectral,
                            Messages& messages);

// The same figures of a loaded run, from its open history in its own sea (the Python package's
// Run.stats): what FiguresOfRunFile gives for its run file, without opening its files again. A
// set `cancel` stops it between blocks of steps and between the stages of the spectra with
// Cancelled.
RunFigures FiguresOfRun(const LoadedRun& run, double from, double to, Messages& messages,
                        const std::atomic<bool>* cancel = nullptr);

// The figures of one run of several, with the messages its computation raised (in order) and
// the error that ended it, if any.
struct RunFiguresOutcome {
  RunFigures Figures;
  std::vector<std::string> Messages;
  std::exception_ptr Error;
};

// FiguresOfRunFile of every file, computed at the same time on the machine's cores.
std::vector<RunFiguresOutcome> FiguresOfRunFiles(const std::vector<std::string>& files, double from,
                                                 double to, bool spectral);

}  // namespace vrd
