// A run loaded with its analysis inputs; see run_inputs.h.
#include "analysis/run_inputs.h"

#include <utility>

namespace vrd {

LoadedRun LoadRun(const std::filesystem::path& vrd, const RunParts& parts, RunInputs& inputs,
                  Messages& messages, LoadControl control) {
  inputs = RunInputs{};
  RunCurvesBuilder curves;
  RunSeries series;
  if (parts.Curves) {
    control.Fillers.push_back(curves.Filler());
  }
  if (parts.Series) {
    control.Fillers.push_back(RunSeriesFiller(series));
  }
  LoadedRun run = LoadRun(vrd, messages, control);
  if (parts.Curves) {
    inputs.Curves = curves.Finish();
  }
  if (parts.Series) {
    inputs.Series = std::move(series);
  }
  return run;
}

}  // namespace vrd
