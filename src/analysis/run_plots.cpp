// The curves of the plots window; see run_plots.h.
#include "analysis/run_plots.h"

#include <algorithm>
#include <memory>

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

StepFiller RunCurvesBuilder::Filler() {
  auto first = std::make_shared<std::int64_t>(0);
  return StepFiller{[this, first](const TimeHistory&, std::int64_t from, std::int64_t last, int) {
                      *first = from;
                      for (PyramidBuilder& b : builders_) {
                        b.Resize(std::max<std::int64_t>(last - from + 1, 0));
                      }
                    },
                    [this, first](int, const StepBlock& block) {
                      // Only the four values the curves show; PlotQuantities reads them by their
                      // index.
                      std::array<float, kValuesPerStep> v{};
                      const std::int64_t at = block.First - *first;
                      for (std::size_t i = 0; i < block.Count; ++i) {
                        for (const int k : {0, 2, 3, 7}) {
                          v[static_cast<std::size_t>(k)] = block.Value(i, k);
                        }
                        const auto q = PlotQuantities(v.data());
                        for (std::size_t c = 0; c < q.size(); ++c) {
                          builders_[c].Set(at + static_cast<std::int64_t>(i), q[c]);
                        }
                      }
                    }};
}

RunCurves BuildRunCurves(const TimeHistory& h) {
  RunCurvesBuilder builder;
  PassSteps(h, 0, h.Header.LastStep, {builder.Filler()});
  return builder.Finish();
}

}  // namespace vrd
