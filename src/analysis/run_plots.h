// The four curves of the plots window, taken from the time history: boat speed, heave of the
// centre of gravity, pitch and vertical acceleration, each with its min/max pyramid.
#pragma once

#include <array>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "analysis/minmax_pyramid.h"
#include "core/messages.h"
#include "files/history.h"
#include "sea/sea.h"

namespace vrd {

inline constexpr double kKnotsPerFtps = 3600.0 / 6072.0;  // kt per ft/s
inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
inline constexpr int kPlotCurves = 4;

struct PlotCurve {
  std::string Name;  // "Speed"
  std::string Unit;  // "kt"
  MinMaxPyramid Pyramid;
};

using RunCurves = std::array<PlotCurve, kPlotCurves>;

// The curves' values of one step, in their units: speed = Values[7] kt per ft/s (kt),
// heave = Values[0] (ft), pitch = Values[3] x 180/pi (deg), acceleration = Values[2] / g (g).
inline std::array<double, kPlotCurves> PlotQuantities(const float* values) {
  return {double{values[7]} * kKnotsPerFtps, double{values[0]},
          double{values[3]} * kDegreesPerRadian, double{values[2]} / kGravity};
}

// Builds the curves step by step, so that it can ride along any pass over the history.
class RunCurvesBuilder {
 public:
  explicit RunCurvesBuilder(std::int64_t steps = 0);
  void Add(const float* values) {
    const auto q = PlotQuantities(values);
    for (std::size_t i = 0; i < q.size(); ++i) {
      builders_[i].Add(q[i]);
    }
  }
  // The filler that sets the curves of every step of a pass over the history (the open's own
  // pass, or one of their own); the builder must outlive the pass. Finish afterwards.
  StepFiller Filler();
  RunCurves Finish();

 private:
  // The curves' samples of the steps of `block`, into slots at, at + 1, ...
  void Set(const StepBlock& block, std::int64_t at);

  std::array<PyramidBuilder, kPlotCurves> builders_;
};

// The curves of a whole run of an open history, from a pass of their own over its steps (the
// open reported the steps' index mismatches already).
RunCurves BuildRunCurves(const TimeHistory& h);

// One run of several compared, as the plots overlay it.
struct PlotLine {
  std::string Name;                   // the run's name, in the legend
  std::span<const double> Times;      // s, the run's own step times
  const RunCurves* Curves = nullptr;  // owned by the viewer while the runs are shown
};

// What the plots window shows of a run (its title, the time of every step and the curves), or of
// runs compared (their curves overlaid on the union of their step times).
struct PlotRun {
  std::string Title;
  // s, the time line the cursor's steps index: StepTimes of the open history, or the union of
  // the step times of the runs compared.
  std::span<const double> Times;
  const RunCurves* Curves = nullptr;  // owned by the viewer while the run is open; null comparing
  // The same run, grown (a run followed as it is computed): the range in view stays where it is
  // unless the whole run was in view, which then takes in the new steps.
  bool Grown = false;
  std::string Name{};  // the run's name, which the files saved from its plots are named after
  // The runs compared, in the order chosen (empty for a run alone): each drawn in a colour of its
  // own over its own steps, the cursor's value shown for every one.
  std::vector<PlotLine> Compared{};
};

// The step of each run of `run` at step `jt` of its time line, as the video shows them: `jt`
// itself for a run alone; for runs compared, each one's last step at or before that time (its
// first before it starts, its last once it has ended). Empty for no run or a step outside the
// time line.
std::vector<std::int64_t> CursorSteps(const PlotRun& run, std::int64_t jt);

}  // namespace vrd
