// Time navigation; see time_nav.h.
#include "viewer/time_nav.h"

#include <algorithm>

#include "core/messages.h"
#include "core/numbers.h"
#include "viewer/playback_control.h"
#include "viewer/plots.h"

namespace vrd {

using platform::LabelId;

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
  s.HighJT = app.History.Header.LastStep;
  s.CurrentJT = 0;
  s.Stride = StrideFor(s.HighJT);
  SetUpTimeBar(app);
  float values[kValuesPerStep] = {};
  s.CurrentTime = ReadStep(app.History, s.LowJT, values, app.messages);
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

void ShowStepRange(App& app) {
  const ViewerState& s = app.State;
  const auto& times = app.History.StepTimes;
  auto& main = app.P.Main();
  main.SetLabel(LabelId::TLowLbl, "Low _T =" + TimeField(times[static_cast<std::size_t>(s.LowJT)]));
  main.SetLabel(LabelId::AtLO, "at _JT=" + std::to_string(s.LowJT));
  main.SetLabel(LabelId::THiLbl, "Hi _T =" + TimeField(times[static_cast<std::size_t>(s.HighJT)]));
  main.SetLabel(LabelId::AtHI, "at _JT=" + std::to_string(s.HighJT));
}

void ShowCurrentLabels(App& app) {
  ViewerState& s = app.State;
  s.CurrentTime = app.History.StepTimes[static_cast<std::size_t>(s.CurrentJT)];
  app.P.Main().SetLabel(LabelId::TimeLbl, "_T =" + TimeField(s.CurrentTime));
  app.P.Main().SetLabel(LabelId::AtT, "at _JT=" + std::to_string(s.CurrentJT));
  // The plots' cursor follows the current step wherever the labels do: the time bar, the keys,
  // a click in a plot, every frame shown during playback, Stop and the end of the run.
  ShowPlotCursor(app);
}

void ShowCurrentStep(App& app) {
  ShowCurrentLabels(app);
  if (app.State.VideoReady) {
    DrawStep(app, app.State.CurrentJT);
  }
}

void GoToStep(App& app, int jt) {
  app.State.CurrentJT = jt;
  float values[kValuesPerStep] = {};
  ReadStep(app.History, jt, values, app.messages);
}

void SeekToStep(App& app, int scrollPos) {
  // With no time history open there is no step to move to.
  if (!app.History.HistoryOpen) {
    return;
  }
  app.State.CurrentJT = std::clamp(scrollPos, app.State.LowJT, app.State.HighJT);
  ShowCurrentStep(app);
}

void MoveToStep(App& app, std::int64_t jt) {
  if (!app.History.HistoryOpen) {
    return;
  }
  // Computed in 64 bits: a page past the last of ten million steps must clamp, not wrap.
  const auto clamped =
      static_cast<int>(std::clamp<std::int64_t>(jt, app.State.LowJT, app.State.HighJT));
  // The key moves the time bar, which then reports its new position as a scroll would.
  app.P.Main().SetTimeBarPosition(clamped);
  SeekToStep(app, clamped);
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
