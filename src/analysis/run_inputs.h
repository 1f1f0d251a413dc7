// A run loaded together with what the analysis takes from it, all from the load's one pass over
// the history: the plots' four curves and the series the statistics are computed from.
#pragma once

#include <filesystem>
#include <optional>

#include "analysis/run_plots.h"
#include "analysis/stats.h"
#include "run/run.h"

namespace vrd {

// What a load fills for the analysis besides the run itself.
struct RunParts {
  bool Curves = false;  // the plots' curves with their min/max pyramids (about 5 bytes a step)
  bool Series = false;  // the whole run's series in their units (40 bytes a step)
};

struct RunInputs {
  std::optional<RunCurves> Curves;
  std::optional<RunSeries> Series;
};

// LoadRun, with `inputs` filled as `parts` asks from the same pass (the fillers of `control`
// ride along too). Throws as LoadRun does; `inputs` is left empty then.
LoadedRun LoadRun(const std::filesystem::path& vrd, const RunParts& parts, RunInputs& inputs,
                  Messages& messages, LoadControl control = {});

}  // namespace vrd
