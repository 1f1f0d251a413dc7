// The frame schedule of an exported video; see schedule.h.
#include "export/schedule.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/numbers.h"

namespace vrd {

namespace {

bool PositiveNumber(double v) {
  return std::isfinite(v) && v > 0.0;
}

}  // namespace

FrameSchedule MakeSchedule(double t0, double t1, double fps, double multiplier,
                           const std::vector<double>& stepTimes) {
  if (stepTimes.empty()) {
    throw std::invalid_argument("the run has no steps");
  }
  if (!PositiveNumber(fps)) {
    throw std::invalid_argument("frames per second must be a number greater than 0, not " +
                                ShortestText(fps));
  }
  if (!PositiveNumber(multiplier)) {
    throw std::invalid_argument("the multiplier must be a number greater than 0, not " +
                                ShortestText(multiplier));
  }
  const double first = stepTimes.front();
  const double last = stepTimes.back();
  const std::string range = ShortestText(first) + " .. " + ShortestText(last) + " s";
  if (!std::isfinite(t0) || t0 < first - OnStepTolerance(first) ||
      t0 > last + OnStepTolerance(last)) {
    throw std::invalid_argument("the start time " + ShortestText(t0) +
                                " s lies outside the run's times " + range);
  }
  if (!std::isfinite(t1) || t1 > last + OnStepTolerance(last) ||
      t1 < first - OnStepTolerance(first)) {
    throw std::invalid_argument("the end time " + ShortestText(t1) +
                                " s lies outside the run's times " + range);
  }
  if (t1 < t0) {
    throw std::invalid_argument("the end time " + ShortestText(t1) +
                                " s comes before the start time " + ShortestText(t0) + " s");
  }
  // Frames per simulated second. Two tiny factors can round to a product of 0 (1e-200 x
  // 1e-200), which would put every frame at k / 0: refused. A product that overflows is caught
  // by the frame limit below.
  const double rate = fps * multiplier;
  if (!(rate > 0)) {
    throw std::invalid_argument("frames per second " + ShortestText(fps) +
                                " times the multiplier " + ShortestText(multiplier) +
                                " is no rate greater than 0");
  }
  // count = floor((T1 - T0) F M + 1e-9) + 1: the 1e-9 frame keeps a range of exactly n frame
  // periods from losing its last frame to rounding. A range of no length is one frame at any
  // rate (0 x an infinite rate is no number).
  const double periods = t1 > t0 ? std::floor((t1 - t0) * rate + 1e-9) : 0.0;
  if (!(periods < static_cast<double>(kMaxExportFrames))) {
    throw std::invalid_argument("the range, rate and multiplier give more than " +
                                GroupThousands(kMaxExportFrames) + " frames");
  }
  FrameSchedule s;
  s.T0 = t0;
  s.T1 = t1;
  s.Fps = fps;
  s.Multiplier = multiplier;
  s.Count = static_cast<std::int64_t>(periods) + 1;
  return s;
}

double FrameTime(const FrameSchedule& schedule, std::int64_t k) {
  // t_k = T0 + k / (F M), from k each time rather than by adding a period, so that rounding does
  // not accumulate over a long video.
  return schedule.T0 + static_cast<double>(k) / (schedule.Fps * schedule.Multiplier);
}

}  // namespace vrd
