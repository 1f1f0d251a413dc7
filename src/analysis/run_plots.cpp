// The curves of the plots window; see run_plots.h.
#include "analysis/run_plots.h"

namespace vrd {

RunCurvesBuilder::RunCurvesBuilder(std::int64_t steps)
    : builders_{PyramidBuilder(steps), PyramidBuilder(steps), PyramidBuilder(steps),
                PyramidBuilder(steps)} {}

RunCurves RunCurvesBuilder::Finish() {
  return {PlotCurve{"Speed", "kt", builders_[0].Finish()},
          PlotCurve{"Heave", "ft", builders_[1].Finish()},
          PlotCurve{"Pitch", "deg", builders_[2].Finish()},
          PlotCurve{"Vertical acceleration", "g", builders_[3].Finish()}};
}

RunCurves BuildRunCurves(TimeHistory& h, Messages& messages) {
  const std::int64_t steps = std::int64_t{h.Header.LastStep} + 1;
  RunCurvesBuilder builder(steps);
  ReadSteps(
      h, 0, h.Header.LastStep, [&builder](int, double, const float* v) { builder.Add(v); },
      messages);
  return builder.Finish();
}

}  // namespace vrd
