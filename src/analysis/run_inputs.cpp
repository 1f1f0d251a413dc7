// A run loaded with its analysis inputs; see run_inputs.h.
#include "analysis/run_inputs.h"

#include <cassert>
#include <utility>

namespace vrd {

LoadedRun LoadRun(const std::filesystem::path& vrd, const RunParts& parts, RunInputs& inputs,
                  Messages& messages, LoadControl control) {
  assert((!parts.Spectra || parts.Series) && "the spectra take the statistics' series");
  // Emptied first and filled only once the load has returned, so a load that throws leaves nothing
  // half filled behind.
  inputs = RunInputs{};
  RunCurvesBuilder curves;
  RunSeries series;
  SpectraSeries spectra;
  // The fillers write into the locals above, which therefore have to outlive the load call below.
  // `control` is a copy, so the caller's own list of fillers does not grow.
  if (parts.Curves) {
    control.Fillers.push_back(curves.Filler());
  }
  if (parts.Series) {
    control.Fillers.push_back(RunSeriesFiller(series));
  }
  if (parts.Spectra) {
    control.Fillers.push_back(CoursePositionFiller(spectra));
  }
  LoadedRun run = LoadRun(vrd, messages, control);
  if (parts.Curves) {
    inputs.Curves = curves.Finish();
  }
  if (parts.Series) {
    inputs.Series = std::move(series);
  }
  if (parts.Spectra) {
    inputs.Spectra = std::move(spectra);
  }
  return run;
}

WholeRunAnalysis WholeRunFigures(const LoadedRun& run, RunInputs& inputs, Messages& messages,
                                 const std::atomic<bool>* cancel) {
  assert(inputs.Series && "the figures of a run are computed from its series");
  const std::string file = run.History.Path.string();
  WholeRunAnalysis a;
  // Has to come before TakeRunSeries, which moves the series away.
  a.Figures.Stats = ComputeRunStats(*inputs.Series);
  ReportStatsNotes(a.Figures.Stats, file, messages);
  if (inputs.Spectra) {
    // The statistics are in: their time, heave, pitch and acceleration become the spectra's.
    SpectraSeries s = std::move(*inputs.Spectra);
    // An optional that was moved from still counts as holding a value; the reset makes it read as
    // empty.
    inputs.Spectra.reset();
    TakeRunSeries(s, std::move(*inputs.Series));
    inputs.Series.reset();
    a.Spectra = SpectraOfSeriesDroppingPlans(std::move(s), run.Scene.Sea, file, messages, cancel);
    a.Figures.Spectral = SpectralStatsReporting(a.Spectra, file, messages);
  }
  // Frees the series when no spectra were asked for; after the branch above it is already empty
  // and this does nothing.
  inputs.Series.reset();
  return a;
}

}  // namespace vrd
