// The figures of run files; see run_figures.h.
#include "analysis/run_figures.h"

#include <memory>
#include <stdexcept>

#include "core/parallel.h"
#include "files/data_files.h"
#include "files/names.h"
#include "sea/sea.h"

namespace vrd {

namespace {

// The statistics of the history's range, their notes reported with the history's name.
RunStats StatsOf(const TimeHistory& h, double from, double to, Messages& messages,
                 const std::atomic<bool>* cancel = nullptr) {
  // The series read here is a temporary that goes at the end of this statement, so its memory is
  // free again before a caller starts on the spectra.
  RunStats stats = ComputeRunStats(ReadRunSeries(h, from, to, cancel));
  ReportStatsNotes(stats, h.Path.string(), messages);
  return stats;
}

// The spectral figures of the history's range in the sea `sea`, with a message when the range
// is too short for a spectrum.
SpectralStats SpectralIn(const TimeHistory& h, const SeaModel& sea, double from, double to,
                         Messages& messages, const std::atomic<bool>* cancel = nullptr) {
  return SpectralStatsReporting(HistorySpectraOf(h, sea, from, to, messages, cancel),
                                h.Path.string(), messages);
}

// The spectral figures of the history's range, in the sea of the run file beside it.
SpectralStats SpectralOf(const TimeHistory& h, const std::string& base, double from, double to,
                         Messages& messages) {
  const std::string file = h.Path.string();
  SeaModel sea;
  bool seaKnown = true;
  // Finding the run file, reading it and setting up its sea share one fallback: a failure in any
  // of them costs the wave's figures but not the motions'.
  try {
    RunParams run{};
    ReadRunFile(ResolvePath(base + ".VRD"), run);
    SetUpSea(run, sea, messages);
  } catch (const std::exception& e) {
    messages.Report(file + ": the wave at the boat needs the run's sea (" + e.what() +
                    "): its spectral figures are empty");
    // The failure may have come with the sea partly set, so it starts again from a fresh one. A
    // flat sea lets the pass below run all the same for the motions.
    sea = SeaModel{};
    sea.Flat = true;
    seaKnown = false;
  }
  SpectralStats s = SpectralIn(h, sea, from, to, messages);
  if (!seaKnown) {
    s.Wave.reset();
  }
  return s;
}

}  // namespace

void OpenHistoryOrThrow(TimeHistory& h, const std::string& base, Messages& messages,
                        const std::vector<StepFiller>& fillers) {
  // Returning means the history is open. A result added to OpenResult needs a case of its own
  // here, or it would return as if opened.
  switch (OpenHistory(h, base, messages, fillers)) {
    case OpenResult::Opened:
      return;
    case OpenResult::NoFile:
      throw std::runtime_error(std::string(kNoFile) + ": " + ResolvePath(base + ".PTS").string());
    case OpenResult::OldFormat:
      throw std::runtime_error(std::string(kOldFormat) + ": " +
                               ResolvePath(base + ".PTS").string());
  }
}

RunFigures FiguresOfRunFile(const std::string& file, double from, double to, bool spectral,
                            Messages& messages) {
  // The checks go from cheap to costly: the file's kind before anything is opened, then the range,
  // which needs the open history's step times, before any series is read.
  RequireFileOfKind(file, {".VRD", ".PTS"});
  TimeHistory h;
  const std::string base = RunBase(file);
  OpenHistoryOrThrow(h, base, messages);
  RequireStepsInRange(h, from, to, file);
  RunFigures r;
  r.Stats = StatsOf(h, from, to, messages);
  if (spectral) {
    r.Spectral = SpectralOf(h, base, from, to, messages);
  }
  return r;
}

RunFigures FiguresOfRun(const LoadedRun& run, double from, double to, Messages& messages,
                        const std::atomic<bool>* cancel) {
  // The sea comes from the loaded scene, so unlike SpectralOf there is no run file to read and no
  // fallback to a flat sea.
  RequireStepsInRange(run.History, from, to, run.File.string());
  RunFigures r;
  r.Stats = StatsOf(run.History, from, to, messages, cancel);
  r.Spectral = SpectralIn(run.History, run.Scene.Sea, from, to, messages, cancel);
  return r;
}

std::vector<RunFiguresOutcome> FiguresOfRunFiles(const std::vector<std::string>& files, double from,
                                                 double to, bool spectral) {
  // One slot per file, made before the work starts: each task writes only to its own slot, so they
  // need no lock, and the results keep the order of `files` whichever run ends first.
  std::vector<RunFiguresOutcome> out(files.size());
  const std::vector<std::exception_ptr> errors =
      ForEachOnCores(files.size(), 0, [&](std::size_t i) {
        Messages messages;
        // Each run logs into its own slot, so messages of runs computed at the same time do not
        // mix. The log is held by address: `out` must not be resized while the tasks run.
        messages.AttachLog(&out[i].Messages);
        out[i].Figures = FiguresOfRunFile(files[i], from, to, spectral, messages);
      });
  // Errors come back by index instead of being thrown, so one bad file does not lose the others. A
  // failed run keeps its empty figures and the messages raised before the error.
  for (std::size_t i = 0; i < files.size(); ++i) {
    out[i].Error = errors[i];
  }
  return out;
}

}  // namespace vrd
