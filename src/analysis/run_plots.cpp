// The curves of the plots window; see run_plots.h.
#include "analysis/run_plots.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "video/playback.h"

namespace vrd {

RunCurvesBuilder::RunCurvesBuilder(std::int64_t steps)
    : builders_{PyramidBuilder(steps), PyramidBuilder(steps), PyramidBuilder(steps),
                PyramidBuilder(steps)} {}

RunCurves RunCurvesBuilder::Finish() {
  // Names and units are matched to the builders by position alone, so their order must stay that
  // of PlotQuantities: speed, heave, pitch, acceleration.
  return {PlotCurve{"Speed", "kt", builders_[0].Finish()},
          PlotCurve{"Heave", "ft", builders_[1].Finish()},
          PlotCurve{"Pitch", "deg", builders_[2].Finish()},
          PlotCurve{"Vertical acceleration", "g", builders_[3].Finish()}};
}

StepFiller RunCurvesBuilder::Filler() {
  // The first step is known only when the pass starts, so the two functions share it: the first
  // call stores it, and the calls for the blocks only read it.
  auto first = std::make_shared<std::int64_t>(0);
  return StepFiller{
      [this, first](const TimeHistory&, std::int64_t from, std::int64_t last, int parts) {
        *first = from;
        for (PyramidBuilder& b : builders_) {
          // Both ends are included: steps 0 to 99 make 100 slots. A range whose last step lies
          // before its first makes none.
          b.Resize(std::max<std::int64_t>(last - from + 1, 0), parts);
        }
      },
      [this, first](int part, const StepBlock& block) {
        // Slots count from the start of the pass: in a pass from step 4000, a block starting at
        // step 4096 goes to slot 96.
        const std::int64_t at = block.First - *first;
        // The samples must be in place before SetBlocks, which takes the extremes from them.
        Set(block, at);
        for (PyramidBuilder& b : builders_) {
          b.SetBlocks(part, at, at + static_cast<std::int64_t>(block.Count));
        }
      }};
}

void RunCurvesBuilder::Set(const StepBlock& block, std::int64_t at) {
  std::array<float*, kPlotCurves> room{};
  for (std::size_t c = 0; c < room.size(); ++c) {
    room[c] = builders_[c].Room() + at;
  }
  const auto count = static_cast<std::int64_t>(block.Count);
  if (block.LastValue >= 7) {
    // Values 0, 2, 3 and 7 all lie in the step's first record, after its JT and T.
    const std::uint8_t* values = block.Data + offsetof(HistorySampleRecord, Values);
    for (std::int64_t i = 0; i < count; ++i, values += block.StepBytes) {
      std::array<float, 8> v{};
      // Copied rather than read through a float pointer, since the file's bytes need not be
      // aligned for one.
      std::memcpy(v.data(), values, sizeof v);
      const auto q = PlotQuantities(v.data());
      for (std::size_t c = 0; c < q.size(); ++c) {
        PyramidBuilder::SetAt(room[c], i, q[c]);
      }
    }
    return;
  }
  // A history of fewer values: those it lacks are 0, as StepBlock::Value gives them.
  std::array<float, kValuesPerStep> v{};
  // Only the four values that PlotQuantities reads are renewed for each step; the rest of `v`
  // stays 0.
  for (std::int64_t i = 0; i < count; ++i) {
    for (const int k : {0, 2, 3, 7}) {
      v[static_cast<std::size_t>(k)] = block.Value(static_cast<std::size_t>(i), k);
    }
    const auto q = PlotQuantities(v.data());
    for (std::size_t c = 0; c < q.size(); ++c) {
      PyramidBuilder::SetAt(room[c], i, q[c]);
    }
  }
}

RunCurves BuildRunCurves(const TimeHistory& h) {
  // No step count is needed here, as the filler makes the room when the pass starts.
  RunCurvesBuilder builder;
  PassSteps(h, 0, h.Header.LastStep, {builder.Filler()});
  return builder.Finish();
}

std::vector<std::int64_t> CursorSteps(const PlotRun& run, std::int64_t jt) {
  if (jt < 0 || static_cast<std::size_t>(jt) >= run.Times.size()) {
    return {};
  }
  if (run.Compared.empty()) {
    return run.Curves != nullptr ? std::vector<std::int64_t>{jt} : std::vector<std::int64_t>{};
  }
  // `jt` indexes the union of all step times, not the steps of one run, so it goes through the
  // time. With a union of 0, 0.5 and 1 s, `jt` = 1 means 0.5 s, which in a run with steps at 0 and
  // 1 s is step 0.
  const double t = run.Times[static_cast<std::size_t>(jt)];
  std::vector<std::int64_t> steps;
  steps.reserve(run.Compared.size());
  for (const PlotLine& line : run.Compared) {
    steps.push_back(StepOfFrame(line.Times, t));
  }
  return steps;
}

}  // namespace vrd
