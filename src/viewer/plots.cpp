// The plots window's side of the viewer; see plots.h.
#include "viewer/plots.h"

#include <utility>

#include "analysis/stats.h"
#include "viewer/run_command.h"
#include "viewer/time_nav.h"

namespace vrd {

namespace {

// The window shows the run's curves.
void ShowCurves(App& app, RunCurves curves) {
  app.Curves = std::move(curves);
  app.P.Plots().SetRun(PlotRun{"Plots -- " + app.Run->Name, app.Times(), &*app.Curves,
                               /*Grown=*/false, app.Run->Name});
  app.PlotsShown = true;
  PlotCursorFollows(app, StepCause::Followed);
  ShowRangeStats(app, app.Times().front(), app.Times().back());
}

// The curves of the run shown: those the open's pass gathered, or else, on the first showing,
// from a pass of their own over the history on a worker (the window shows them when they come).
void ShowRunCurves(App& app, std::optional<RunCurves> curves) {
  if (app.PlotsShown || !app.Run) {
    return;
  }
  if (curves) {
    ShowCurves(app, std::move(*curves));
    return;
  }
  if (app.CurvesComing) {
    return;
  }
  app.CurvesComing = true;
  struct Outcome {
    std::optional<RunCurves> Curves;
    std::exception_ptr Error;
  };
  auto outcome = std::make_shared<Outcome>();
  const std::shared_ptr<const LoadedRun> run = app.Run;
  app.P.Jobs().Run(
      [run, outcome] {
        try {
          outcome->Curves = BuildRunCurves(run->History);
        } catch (...) {
          outcome->Error = std::current_exception();
        }
      },
      [&app, run, outcome] {
        if (!app.CurvesComing || app.Run != run) {
          return;  // another run is shown now
        }
        app.CurvesComing = false;
        RunCommand(app, "PlotCurves", [&] {
          if (outcome->Error) {
            std::rethrow_exception(outcome->Error);
          }
          ShowCurves(app, std::move(*outcome->Curves));
        });
      });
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
  app.CurvesComing = false;  // curves on their way are another run's
  if (!app.PlotsShown) {
    return;
  }
  app.P.Plots().SetRun(PlotRun{});
  app.P.Plots().SetStats(RunStats{});
  app.Curves.reset();
  app.PlotsShown = false;
  app.StatsRange.reset();
  CancelStats(app);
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
  // A newer range replaces the one under way; the panel says its figures are coming.
  CancelStats(app);
  auto job = std::make_shared<StatsJob>();
  app.Stats = job;
  app.P.Plots().ShowStatsComputing();
  struct Outcome {
    RunStats Stats;
    std::exception_ptr Error;
  };
  auto outcome = std::make_shared<Outcome>();
  const std::shared_ptr<const LoadedRun> run = app.Run;
  app.P.Jobs().Run(
      [job, run, outcome, t0, t1] {
        try {
          outcome->Stats = ComputeRunStats(ReadRunSeries(run->History, t0, t1, &job->Cancel));
        } catch (...) {
          outcome->Error = std::current_exception();
        }
      },
      [&app, job, outcome] {
        if (app.Stats != job) {
          return;  // a newer range, or another run
        }
        app.Stats.reset();
        RunCommand(app, "PlotStats", [&] {
          if (outcome->Error) {
            std::rethrow_exception(outcome->Error);
          }
          app.P.Plots().SetStats(outcome->Stats);
        });
      });
}

void CancelStats(App& app) {
  if (app.Stats) {
    app.Stats->Cancel.store(true);
    app.Stats.reset();
  }
}

void SeekToImpact(App& app, std::int64_t jt) {
  if (!app.PlotsShown || !app.Run || jt < 0 ||
      jt >= static_cast<std::int64_t>(app.Times().size())) {
    return;
  }
  MoveToStep(app, jt);
}

}  // namespace vrd
