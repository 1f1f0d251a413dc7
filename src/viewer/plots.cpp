// The plots window's side of the viewer; see plots.h.
#include "viewer/plots.h"

#include <filesystem>

#include "viewer/time_nav.h"

namespace vrd {

namespace {

// The curves of the open run, built on the first showing; one pass over the history.
void ShowRunCurves(App& app) {
  if (app.PlotsShown || !app.History.HistoryOpen || !app.State.VideoReady) {
    return;
  }
  app.P.SetCursor(platform::Cursor::Busy);
  app.Curves = BuildRunCurves(app.History, app.messages);
  app.P.SetCursor(platform::Cursor::Normal);
  const std::string name = std::filesystem::path(app.RunBaseText).filename().string();
  app.P.Plots().SetRun(PlotRun{"Plots -- " + name, app.History.StepTimes, &app.Curves});
  app.PlotsShown = true;
  ShowPlotCursor(app);
}

}  // namespace

void SetUpPlots(App& app) {
  auto& plots = app.P.Plots();
  if (plots.Visible() || plots.RememberedOpen()) {
    ShowRunCurves(app);
    plots.Show();
  }
}

void ClosePlots(App& app) {
  if (!app.PlotsShown) {
    return;
  }
  app.P.Plots().SetRun(PlotRun{});
  app.Curves = RunCurves{};
  app.PlotsShown = false;
}

void TogglePlots(App& app) {
  auto& plots = app.P.Plots();
  if (plots.Visible()) {
    plots.Hide();
    plots.RememberOpen(false);
    return;
  }
  ShowRunCurves(app);
  plots.Show();
  plots.RememberOpen(true);
}

void PlotsClosed(App& app) {
  app.P.Plots().RememberOpen(false);
}

void ShowPlotCursor(App& app) {
  if (app.PlotsShown) {
    app.P.Plots().SetCursor(app.State.CurrentJT);
  }
}

void SeekToTime(App& app, double t) {
  if (!app.PlotsShown || !app.History.HistoryOpen) {
    return;
  }
  MoveToStep(app, StepAtOrBefore(app.History.StepTimes, t));
}

}  // namespace vrd
