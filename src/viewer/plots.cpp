// The plots window's side of the viewer; see plots.h.
#include "viewer/plots.h"

#include <filesystem>
#include <utility>

#include "analysis/stats.h"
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
  ShowRangeStats(app, app.History.StepTimes.front(), app.History.StepTimes.back());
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
