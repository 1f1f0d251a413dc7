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
  return std::min(20 * app.State.Stride, 32767);
}

void ResetStepRange(App& app) {
  ViewerState& s = app.State;
  s.LowJT = 0;
  s.HighJT = app.LastStep();
  s.CurrentJT = 0;
  s.CurrentTime = app.Times()[0];
  s.Stride = StrideFor(s.HighJT);
  SetUpTimeBar(app);
}

void SetUpTimeBar(App& app) {
  ViewerState& s = app.State;
  // A scroll bar position is a 32-bit value, but its page step is a 16-bit quantity: the
  // stride is raised until 20 pages can never exceed it.
  const int least = (s.HighJT - s.LowJT) / 32767 + 1;
  s.Stride = std::max(s.Stride, least);
  auto& main = app.P.Main();
  main.SetTimeBarRange(s.LowJT, s.HighJT);
  main.SetTimeBarPageStep(PageStep(app));
  main.SetTimeBarPosition(s.CurrentJT);
}

void SetCurrentStep(App& app, int jt, StepCause cause) {
  ViewerState& s = app.State;
  s.CurrentJT = std::clamp(jt, s.LowJT, s.HighJT);
  s.CurrentTime = app.Times()[static_cast<std::size_t>(s.CurrentJT)];
  app.P.Main().SetTimeBarPosition(s.CurrentJT);
  // A listener may replace the list (none does today): announce from a copy.
  const auto listeners = app.StepListeners;
  for (const auto& listener : listeners) {
    listener(app, cause);
  }
}

void FollowShownStep(App& app) {
  // The step each run shows is read again for its index check.
  float values[kValuesPerStep] = {};
  for (std::size_t i = 0; i < app.Shown.Size(); ++i) {
    ReadStep(app.Shown.Runs[i]->History, app.Shown.StepOf(i, app.State.ShownJT), values,
             app.messages);
  }
  SetCurrentStep(app, app.State.ShownJT, StepCause::Followed);
}

void SeekToStep(App& app, int scrollPos) {
  // With no run shown there is no step to move to.
  if (!app.Run) {
    return;
  }
  SetCurrentStep(app, scrollPos, StepCause::Moved);
}

void MoveToStep(App& app, std::int64_t jt) {
  if (!app.Run) {
    return;
  }
  // Computed in 64 bits: a page past the last of ten million steps must clamp, not wrap.
  SeekToStep(app,
             static_cast<int>(std::clamp<std::int64_t>(jt, app.State.LowJT, app.State.HighJT)));
}

void StepBack(App& app) {
  MoveToStep(app, std::int64_t{app.State.CurrentJT} - 1);
}
void StepForward(App& app) {
  MoveToStep(app, std::int64_t{app.State.CurrentJT} + 1);
}
void PageBack(App& app) {
  MoveToStep(app, std::int64_t{app.State.CurrentJT} - PageStep(app));
}
void PageForward(App& app) {
  MoveToStep(app, std::int64_t{app.State.CurrentJT} + PageStep(app));
}
void FirstStep(App& app) {
  MoveToStep(app, app.State.LowJT);
}
void LastStep(App& app) {
  MoveToStep(app, app.State.HighJT);
}

}  // namespace vrd
