// Runs shown together: one panel per run, stacked top to bottom, all at one run time. A run
// alone is a stack of one whose steps are the time line; runs compared are stepped through the
// union of their step times, each panel showing its own run's last step at or before the time
// (its first step until the time reaches it, its last once it has ended).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/messages.h"
#include "run/run.h"
#include "video/frame.h"

namespace vrd {

// The most runs compared at once.
inline constexpr std::size_t kMostCompared = 8;

struct RunStack {
  std::vector<std::shared_ptr<const LoadedRun>> Runs;  // top to bottom
  // With several runs: every time at which one of them has a step (UnionTimes). Empty for a run
  // alone, whose own step times are the time line.
  std::vector<double> Union;

  bool Empty() const { return Runs.empty(); }
  std::size_t Size() const { return Runs.size(); }
  // The time line's step times, s: the run's own, or the union of the runs'.
  const std::vector<double>& Times() const;
  // The last step of the time line.
  int LastStep() const;
  // The step of run `panel` shown at step `jt` of the time line: `jt` itself for a run alone;
  // for runs compared, its last step at or before that time (StepOfFrame), so its first step
  // before it starts and its last after it ends.
  int StepOf(std::size_t panel, int jt) const;
};

// The time line of runs compared: every step time of any of them, rising, each once. Times
// within OnStepTolerance of the one kept before are the same time (the earliest is kept: every
// run's step at it is found by StepOfFrame, which allows that much); times that are not numbers
// are left out; a list that does not rise is sorted first.
std::vector<double> UnionTimes(const std::vector<const std::vector<double>*>& times);

// A run alone.
RunStack StackOf(std::shared_ptr<const LoadedRun> run);
// Runs compared, in the order given (one run: as alone). Each run must hold a step.
RunStack StackOf(std::vector<std::shared_ptr<const LoadedRun>> runs);

// What a stack shows at one step of its time line: the frame of each run.
struct StackFrame {
  std::int32_t JT = 0;        // the step of the time line
  double T = 0;               // s, its time
  std::vector<Frame> Panels;  // the frame of each run, top to bottom
};

// The frames of step `jt` of the time line, each run's with its camera (`cameras` empty: a still
// camera for every run), its surface tilt chosen by `rule`. Throws as PrepareFrame does.
StackFrame PrepareStack(const RunStack& stack, int jt, const std::vector<Camera>& cameras,
                        TiltRule rule, Messages& messages);

// The cameras of a playback that starts at the still frames `first`: each run's follows its
// smoothed track from where its first frame stood (FollowFrom).
std::vector<Camera> FollowStack(const RunStack& stack, const StackFrame& first);

// The next frames of a playback after `last`: the step of the time line that ChooseNextStep
// picks (at least 40 ms of display time on, none whose time is before `notBefore`), each run's
// frame at it prepared with its camera. Nothing when `last` shows the time line's last step.
std::optional<StackFrame> NextStackFrame(
    const RunStack& stack, const StackFrame& last, const std::vector<Camera>& cameras,
    float timeMultiplier, Messages& messages,
    double notBefore = -std::numeric_limits<double>::infinity());

}  // namespace vrd
