// The plots window's side of the viewer; see plots.h.
#include "viewer/plots.h"

#include <filesystem>
#include <utility>

#include "analysis/stats.h"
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
  ShowRangeStats(app, app.History.StepTimes.front(), app.History.StepTimes.back());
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
  app.P.Plots().SetStats(RunStats{});
  app.Curves = RunCurves{};
  app.PlotsShown = false;
  app.StatsRange.reset();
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

void ShowRangeStats(App& app, double t0, double t1) {
  if (!app.PlotsShown || !app.History.HistoryOpen) {
    return;
  }
  const std::pair range{t0, t1};
  if (app.StatsRange == range) {
    return;
  }
  app.StatsRange = range;
  app.P.Plots().SetStats(ComputeRunStats(ReadRunSeries(app.History, t0, t1)));
}

void SeekToImpact(App& app, std::int64_t jt) {
  if (!app.PlotsShown || !app.History.HistoryOpen || jt < 0 ||
      jt >= static_cast<std::int64_t>(app.History.StepTimes.size())) {
    return;
  }
  MoveToStep(app, jt);
}

}  // namespace vrd
