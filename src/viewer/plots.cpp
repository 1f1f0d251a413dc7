// The plots window's side of the viewer; see plots.h.
#include "viewer/plots.h"

#include <utility>

#include "analysis/stats.h"
#include "viewer/time_nav.h"

namespace vrd {

namespace {

// The curves of the run shown: those the open's pass gathered, or else, on the first showing,
// from a pass of their own over the history.
void ShowRunCurves(App& app, std::optional<RunCurves> curves) {
  if (app.PlotsShown || !app.Run) {
    return;
  }
  if (curves) {
    app.Curves = std::move(*curves);
  } else {
    app.P.SetCursor(platform::Cursor::Busy);
    app.Curves = BuildRunCurves(app.History());
    app.P.SetCursor(platform::Cursor::Normal);
  }
  app.P.Plots().SetRun(PlotRun{"Plots -- " + app.Run->Name, app.Times(), &*app.Curves});
  app.PlotsShown = true;
  PlotCursorFollows(app, StepCause::Followed);
  ShowRangeStats(app, app.Times().front(), app.Times().back());
}

}  // namespace

bool PlotsWanted(App& app) {
  auto& plots = app.P.Plots();
  return plots.Visible() || plots.RememberedOpen();
}

void SetUpPlots(App& app, std::optional<RunCurves> curves) {
  if (PlotsWanted(app)) {
    ShowRunCurves(app, std::move(curves));
    app.P.Plots().Show();
  }
}

void ClosePlots(App& app) {
  if (!app.PlotsShown) {
    return;
  }
  app.P.Plots().SetRun(PlotRun{});
  app.P.Plots().SetStats(RunStats{});
  app.Curves.reset();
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
  ShowRunCurves(app, std::nullopt);
  plots.Show();
  plots.RememberOpen(true);
}

void PlotsClosed(App& app) {
  app.P.Plots().RememberOpen(false);
}

void PlotCursorFollows(App& app, StepCause) {
  if (app.PlotsShown) {
    app.P.Plots().SetCursor(app.State.CurrentJT);
  }
}

void SeekToTime(App& app, double t) {
  if (!app.PlotsShown || !app.Run) {
    return;
  }
  MoveToStep(app, StepAtOrBefore(app.Times(), t));
}

void ShowRangeStats(App& app, double t0, double t1) {
  if (!app.PlotsShown || !app.Run) {
    return;
  }
  const std::pair range{t0, t1};
  if (app.StatsRange == range) {
    return;
  }
  app.StatsRange = range;
  app.P.Plots().SetStats(ComputeRunStats(ReadRunSeries(app.History(), t0, t1)));
}

void SeekToImpact(App& app, std::int64_t jt) {
  if (!app.PlotsShown || !app.Run || jt < 0 ||
      jt >= static_cast<std::int64_t>(app.Times().size())) {
    return;
  }
  MoveToStep(app, jt);
}

}  // namespace vrd
