// The arithmetic of playback; see playback.h.
#include "video/playback.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/errors.h"

namespace vrd {

namespace {

constexpr int kMinIntervalMs = 40;  // frames closer than this in display time are skipped

}  // namespace

StepChoice ChooseNextStep(int playbackJT, int lastStep, const std::vector<double>& stepTimes,
                          double lastFrameTime, float timeMultiplier, double notBefore) {
  // Never beyond the last step, nor beyond the table if it were shorter.
  const int end =
      static_cast<int>(std::min<long long>(lastStep, static_cast<long long>(stepTimes.size()) - 1));
  if (playbackJT >= end) {
    return StepChoice{true, lastStep, 0};
  }
  for (int jt = playbackJT + 1;; ++jt) {
    // d = round(1000 M (T_jt - T_last)) ms, ties to even; times that do not rise (or are
    // not numbers) give no d >= 40 and are skipped like close ones.
    const double d = std::nearbyint(1000.0 * static_cast<double>(timeMultiplier) *
                                    (stepTimes[static_cast<std::size_t>(jt)] - lastFrameTime));
    if (d >= kMinIntervalMs && stepTimes[static_cast<std::size_t>(jt)] >= notBefore) {
      return StepChoice{false, jt, d < INT_MAX ? static_cast<int>(d) : INT_MAX};
    }
    if (jt >= end) {
      // The last step is always shown, however close it follows the frame before: after its
      // own time difference, or at once when the times do not rise there.
      return StepChoice{false, jt, d >= 1 ? static_cast<int>(d) : 1};
    }
  }
}

Camera FollowFrom(const std::vector<float>& trackX, const Frame& first) {
  const double track = trackX.at(static_cast<std::size_t>(first.JT));
  return Camera{&trackX, ToSingle(track - first.X)};
}

std::optional<PlaybackFrame> NextPlaybackFrame(const Scene& scene, const TimeHistory& history,
                                               const Frame& last, const Camera& camera,
                                               float timeMultiplier, Messages& messages,
                                               double notBefore) {
  const StepChoice next = ChooseNextStep(last.JT, history.Header.LastStep, history.StepTimes,
                                         last.T, timeMultiplier, notBefore);
  if (next.AtEnd) {
    return std::nullopt;
  }
  return PlaybackFrame{PrepareFrame(scene, history, next.JT, camera, TiltRule::Playback, messages),
                       next.IntervalMs};
}

double OnStepTolerance(double t) {
  return kOnStepTolerance * std::max(1.0, std::fabs(t));
}

int StepOfFrame(std::span<const double> stepTimes, double t) {
  const double limit = t + OnStepTolerance(t);
  // Invariant: stepTimes[lo] <= limit (or lo is 0), and every index from hi on is after it.
  std::size_t lo = 0;
  std::size_t hi = stepTimes.size();
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (stepTimes[mid] <= limit) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return static_cast<int>(lo);
}

}  // namespace vrd
