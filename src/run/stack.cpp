// Runs shown together; see stack.h.
#include "run/stack.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "video/playback.h"

namespace vrd {

const std::vector<double>& RunStack::Times() const {
  assert(!Runs.empty() && "a stack holds a run");
  return Runs.size() == 1 ? Runs.front()->History.StepTimes : Union;
}

int RunStack::LastStep() const {
  return Runs.size() == 1 ? Runs.front()->LastStep() : static_cast<int>(Union.size()) - 1;
}

int RunStack::StepOf(std::size_t panel, int jt) const {
  if (Runs.size() == 1) {
    return jt;
  }
  const std::vector<double>& own = Runs.at(panel)->History.StepTimes;
  if (own.empty() || jt < 0 || static_cast<std::size_t>(jt) >= Union.size()) {
    return 0;
  }
  return StepOfFrame(own, Union[static_cast<std::size_t>(jt)]);
}

std::vector<double> UnionTimes(const std::vector<const std::vector<double>*>& times) {
  std::vector<double> merged;
  std::vector<double> next;
  std::vector<double> sorted;
  for (const std::vector<double>* list : times) {
    // Runs almost always hold rising times: they are merged as they are, in linear time. A list
    // that does not rise, or holds a time that is not a number, is cleaned and sorted first.
    const bool clean =
        std::is_sorted(list->begin(), list->end()) &&
        std::all_of(list->begin(), list->end(), [](double t) { return std::isfinite(t); });
    const std::vector<double>* in = list;
    if (!clean) {
      sorted.clear();
      std::copy_if(list->begin(), list->end(), std::back_inserter(sorted),
                   [](double t) { return std::isfinite(t); });
      std::sort(sorted.begin(), sorted.end());
      in = &sorted;
    }
    next.clear();
    next.reserve(merged.size() + in->size());
    std::merge(merged.begin(), merged.end(), in->begin(), in->end(), std::back_inserter(next));
    merged.swap(next);
  }
  // Two runs of the same time step reach the same times by different roundings (3 x 0.1 and
  // 0.3): times within the tolerance of the one kept before them are that time.
  std::vector<double> out;
  out.reserve(merged.size());
  for (const double t : merged) {
    if (out.empty() || t > out.back() + OnStepTolerance(out.back())) {
      out.push_back(t);
    }
  }
  return out;
}

RunStack StackOf(std::shared_ptr<const LoadedRun> run) {
  RunStack stack;
  stack.Runs.push_back(std::move(run));
  return stack;
}

RunStack StackOf(std::vector<std::shared_ptr<const LoadedRun>> runs) {
  RunStack stack;
  stack.Runs = std::move(runs);
  if (stack.Runs.size() > 1) {
    std::vector<const std::vector<double>*> times;
    for (const auto& run : stack.Runs) {
      if (run->History.StepTimes.empty()) {
        throw std::invalid_argument("the run holds no step: " + run->File.string());
      }
      times.push_back(&run->History.StepTimes);
    }
    stack.Union = UnionTimes(times);
  }
  return stack;
}

StackFrame PrepareStack(const RunStack& stack, int jt, const std::vector<Camera>& cameras,
                        TiltRule rule, Messages& messages) {
  StackFrame f;
  f.JT = jt;
  f.Panels.reserve(stack.Size());
  for (std::size_t i = 0; i < stack.Size(); ++i) {
    const LoadedRun& run = *stack.Runs[i];
    const Camera camera = i < cameras.size() ? cameras[i] : Camera{};
    f.Panels.push_back(
        PrepareFrame(run.View(), run.History, stack.StepOf(i, jt), camera, rule, messages));
  }
  // A run alone shows its step's own time (as read with it); runs compared, the time line's.
  f.T = stack.Size() == 1 ? f.Panels.front().T : stack.Times().at(static_cast<std::size_t>(jt));
  return f;
}

std::vector<Camera> FollowStack(const RunStack& stack, const StackFrame& first) {
  std::vector<Camera> cameras;
  cameras.reserve(stack.Size());
  for (std::size_t i = 0; i < stack.Size() && i < first.Panels.size(); ++i) {
    cameras.push_back(FollowFrom(stack.Runs[i]->TrackX, first.Panels[i]));
  }
  return cameras;
}

std::optional<StackFrame> NextStackFrame(const RunStack& stack, const StackFrame& last,
                                         const std::vector<Camera>& cameras, float timeMultiplier,
                                         Messages& messages, double notBefore) {
  const StepChoice next =
      ChooseNextStep(last.JT, stack.LastStep(), stack.Times(), last.T, timeMultiplier, notBefore);
  if (next.AtEnd) {
    return std::nullopt;
  }
  return PrepareStack(stack, next.JT, cameras, TiltRule::Playback, messages);
}

}  // namespace vrd
