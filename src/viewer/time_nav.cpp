// Time navigation; see time_nav.h.
#include "viewer/time_nav.h"

#include <algorithm>

#include "core/numbers.h"

namespace vrd {

std::string TimeField(double t) {
  return FormatFixed(t, 12, 6).substr(0, 15);
}

int StrideFor(int n) {
  if (n < 4000) {
    return 1;
  }
  if (n < 10000) {
    return 2;
  }
  if (n < 15000) {
    return 3;
  }
  if (n < 20000) {
    return 4;
  }
  if (n < 30000) {
    return 5;
  }
  if (n < 50000) {
    return 8;
  }
  if (n < 320000) {
    return 10;
  }
  return n / 32000;
}

int PageStep(const App& app) {
  return std::min(20 * app.Steps.Stride, 32767);
}

void SetUpTimeBar(App& app) {
  StepRange& s = app.Steps;
  // A scroll bar position is a 32-bit value, but its page step is a 16-bit quantity: the
  // stride is raised until 20 pages can never exceed it.
  const int least = (s.HighJT - s.LowJT) / 32767 + 1;
  s.Stride = std::max(s.Stride, least);
  auto& main = app.P.Main();
  main.SetTimeBarRange(s.LowJT, s.HighJT);
  main.SetTimeBarPageStep(PageStep(app));
  main.SetTimeBarPosition(s.CurrentJT);
}

void ResetStepRange(App& app) {
  StepRange& s = app.Steps;
  s.LowJT = 0;
  s.HighJT = app.Shown.LastStep();
  s.CurrentJT = 0;
  s.CurrentTime = app.Shown.Times()[0];
  s.Stride = StrideFor(s.HighJT);
  SetUpTimeBar(app);
}

void ExtendStepRange(App& app) {
  StepRange& s = app.Steps;
  s.HighJT = app.Shown.LastStep();
  s.Stride = StrideFor(s.HighJT);
  SetUpTimeBar(app);
}

void SetCurrentStep(App& app, int jt, StepCause cause) {
  StepRange& s = app.Steps;
  s.CurrentJT = std::clamp(jt, s.LowJT, s.HighJT);
  s.CurrentTime = app.Shown.Times()[static_cast<std::size_t>(s.CurrentJT)];
  app.P.Main().SetTimeBarPosition(s.CurrentJT);
  // A listener may replace the list (none does today): announce from a copy.
  const auto listeners = app.StepListeners;
  for (const auto& listener : listeners) {
    listener(app, cause);
  }
}

void FollowShownStep(App& app) {
  // The step each run shows is read again for its index check.
  const RunStack& stack = app.Shown.Stack;
  const int shown = app.Video.OnScreen.JT;
  float values[kValuesPerStep] = {};
  for (std::size_t i = 0; i < stack.Size(); ++i) {
    ReadStep(stack.Runs[i]->History, stack.StepOf(i, shown), values, app.messages);
  }
  SetCurrentStep(app, shown, StepCause::Followed);
}

void SeekToStep(App& app, int scrollPos) {
  // With no run shown there is no step to move to.
  if (!app.Shown.Any()) {
    return;
  }
  SetCurrentStep(app, scrollPos, StepCause::Moved);
}

void MoveToStep(App& app, std::int64_t jt) {
  if (!app.Shown.Any()) {
    return;
  }
  // Computed in 64 bits: a page past the last of ten million steps must clamp, not wrap.
  SeekToStep(app,
             static_cast<int>(std::clamp<std::int64_t>(jt, app.Steps.LowJT, app.Steps.HighJT)));
}

void StepBack(App& app) {
  MoveToStep(app, std::int64_t{app.Steps.CurrentJT} - 1);
}
void StepForward(App& app) {
  MoveToStep(app, std::int64_t{app.Steps.CurrentJT} + 1);
}
void PageBack(App& app) {
  MoveToStep(app, std::int64_t{app.Steps.CurrentJT} - PageStep(app));
}
void PageForward(App& app) {
  MoveToStep(app, std::int64_t{app.Steps.CurrentJT} + PageStep(app));
}
void FirstStep(App& app) {
  MoveToStep(app, app.Steps.LowJT);
}
void LastStep(App& app) {
  MoveToStep(app, app.Steps.HighJT);
}

}  // namespace vrd
