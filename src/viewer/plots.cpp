// The plots window's side of the viewer; see plots.h.
#include "viewer/plots.h"

#include <filesystem>

#include "viewer/time_nav.h"

namespace vrd {

namespace {

// The curves of the open run: those the open's pass gathered, or else, on the first showing,
// from a pass of their own over the history.
void ShowRunCurves(App& app, RunCurvesBuilder* pass) {
  if (app.PlotsShown || !app.History.HistoryOpen || !app.State.VideoReady) {
    return;
  }
  if (pass != nullptr) {
    app.Curves = pass->Finish();
  } else {
    app.P.SetCursor(platform::Cursor::Busy);
    app.Curves = BuildRunCurves(app.History);
    app.P.SetCursor(platform::Cursor::Normal);
  }
  const std::string name = std::filesystem::path(app.RunBaseText).filename().string();
  app.P.Plots().SetRun(PlotRun{"Plots -- " + name, app.History.StepTimes, &app.Curves});
  app.PlotsShown = true;
  ShowPlotCursor(app);
}

}  // namespace

bool PlotsWanted(App& app) {
  auto& plots = app.P.Plots();
  return plots.Visible() || plots.RememberedOpen();
}

void SetUpPlots(App& app, RunCurvesBuilder* pass) {
  if (PlotsWanted(app)) {
    ShowRunCurves(app, pass);
    app.P.Plots().Show();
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
  ShowRunCurves(app, nullptr);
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
