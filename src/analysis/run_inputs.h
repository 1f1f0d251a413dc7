// A run loaded together with what the analysis takes from it, all from the load's one pass over
// the history: the plots' four curves, the series the statistics are computed from and the
// course positions that, with that series, make the spectra of the whole run.
#pragma once

#include <filesystem>
#include <optional>

#include "analysis/figures.h"
#include "analysis/run_plots.h"
#include "analysis/run_spectra.h"
#include "analysis/stats.h"
#include "run/run.h"

namespace vrd {

// What a load fills for the analysis besides the run itself.
struct RunParts {
  bool Curves = false;  // the plots' curves with their min/max pyramids (about 5 bytes a step)
  bool Series = false;  // the whole run's series in their units (40 bytes a step)
  // With Series: the boat's course positions too (8 bytes a step), for the spectra of the whole
  // run without a pass of their own (WholeRunFigures).
  bool Spectra = false;
};

struct RunInputs {
  std::optional<RunCurves> Curves;
  std::optional<RunSeries> Series;
  std::optional<SpectraSeries> Spectra;  // only its course positions, until WholeRunFigures
};

// LoadRun, with `inputs` filled as `parts` asks from the same pass (the fillers of `control`
// ride along too). Throws as LoadRun does; `inputs` is left empty then.
LoadedRun LoadRun(const std::filesystem::path& vrd, const RunParts& parts, RunInputs& inputs,
                  Messages& messages, LoadControl control = {});

// The figures of a whole run and the spectra they were taken from.
struct WholeRunAnalysis {
  RunFigures Figures;
  RangeSpectra Spectra;
};

// The figures of the whole run `run`, as `vrdtool stats` gives them, from the inputs of its load
// (RunParts with Series, and Spectra for the spectral figures; without it they are empty): the
// statistics, their notes reported with the history's name, then the spectra in the run's own
// sea, with a message when the run is too short for one. The series are consumed as the figures
// are made, so a long run's memory goes as it is done with. Throws what ComputeRunStats and
// SpectraOfSeries throw; a set `cancel` stops it between the spectra's stages with Cancelled.
WholeRunAnalysis WholeRunFigures(const LoadedRun& run, RunInputs& inputs, Messages& messages,
                                 const std::atomic<bool>* cancel = nullptr);

}  // namespace vrd
