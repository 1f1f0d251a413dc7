// The plots window's side of the viewer; see plots.h.
#include "viewer/plots.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "analysis/run_spectra.h"
#include "analysis/stats.h"
#include "core/errors.h"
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
  ShowRange(app, app.Times().front(), app.Times().back());
}

// The window has just been shown: the spectra of the range in view, which were not computed
// while it was hidden.
void SpectraOfRangeInView(App& app) {
  if (app.StatsRange) {
    ShowRangeSpectra(app, app.StatsRange->first, app.StatsRange->second);
  }
}

// The window is hidden: spectra under way are no longer wanted, and are asked for again when it
// is shown. Spectra already shown stay, for the range they were made for.
void SpectraNotWanted(App& app) {
  if (app.Spectra) {
    CancelSpectra(app);
    app.SpectraRange.reset();
  }
}

// What the spectra's tab says beside them, one line each: why a range has no spectrum (too few
// samples, no steps), or what the computation reported on the way, without the run's file.
std::vector<std::string> SpectraNotes(const RangeSpectra& r, std::vector<std::string> reported,
                                      const std::string& file) {
  std::vector<std::string> notes;
  notes.reserve(reported.size() + 1);
  const std::string prefix = file + ": ";
  for (std::string& line : reported) {
    notes.push_back(line.starts_with(prefix) ? line.substr(prefix.size()) : std::move(line));
  }
  if (const auto shortfall = SpectraShortfall(r)) {
    notes.push_back(*shortfall);
  } else if (r.Steps == 0) {
    notes.emplace_back("no steps in the range");
  } else if (!r.Spectra && notes.empty()) {
    notes.emplace_back("the steps of the range give no spectrum");
  }
  return notes;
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
    SpectraOfRangeInView(app);
  }
}

void ClosePlots(App& app) {
  app.CurvesComing = false;  // curves on their way are another run's
  if (!app.PlotsShown) {
    return;
  }
  app.P.Plots().SetRun(PlotRun{});
  app.P.Plots().SetStats(RunStats{});
  app.P.Plots().SetSpectra(platform::NoSpectra("no run is loaded"));
  app.Curves.reset();
  app.PlotsShown = false;
  app.StatsRange.reset();
  app.SpectraRange.reset();
  CancelStats(app);
  CancelSpectra(app);
}

void TogglePlots(App& app) {
  auto& plots = app.P.Plots();
  if (plots.Visible()) {
    plots.Hide();
    plots.RememberOpen(false);
    SpectraNotWanted(app);
    return;
  }
  ShowRunCurves(app, std::nullopt);
  plots.Show();
  plots.RememberOpen(true);
  SpectraOfRangeInView(app);
}

void PlotsClosed(App& app) {
  app.P.Plots().RememberOpen(false);
  SpectraNotWanted(app);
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

void ShowRange(App& app, double t0, double t1) {
  // The statistics are asked for first: where jobs wait for a worker, theirs does not wait for
  // the spectra.
  ShowRangeStats(app, t0, t1);
  ShowRangeSpectra(app, t0, t1);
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

void ShowRangeSpectra(App& app, double t0, double t1) {
  if (!app.PlotsShown || !app.Run || !app.P.Plots().Visible()) {
    return;
  }
  const std::pair range{t0, t1};
  if (app.SpectraRange == range) {
    return;
  }
  app.SpectraRange = range;
  // A newer range replaces the one under way; the tab says its spectra are coming.
  CancelSpectra(app);
  auto job = std::make_shared<SpectraJob>();
  app.Spectra = job;
  app.P.Plots().ShowSpectraComputing();
  struct Outcome {
    platform::PlotSpectra Shown;
    std::exception_ptr Error;
  };
  auto outcome = std::make_shared<Outcome>();
  outcome->Shown.T0 = t0;
  outcome->Shown.T1 = t1;
  const std::shared_ptr<const LoadedRun> run = app.Run;
  app.P.Jobs().Run(
      [job, run, outcome, t0, t1] {
        platform::PlotSpectra& shown = outcome->Shown;
        try {
          // What the computation reports (a gap in the steps, the sea's own notes) is said on
          // the tab, not in a message box for every range.
          std::vector<std::string> reported;
          Messages messages;
          messages.AttachLog(&reported);
          shown.Range = RunSpectraOf(*run, t0, t1, messages, &job->Cancel);
          shown.Notes = SpectraNotes(shown.Range, std::move(reported), run->History.Path.string());
        } catch (const Cancelled&) {
          // A newer range, or the window hidden: nothing is shown.
        } catch (const std::exception& e) {
          // A value that is not a number, memory that runs out: the tab says so in place of
          // the spectra (the statistics' pass reports a bad file in a message box already).
          shown.Range = RangeSpectra{};
          shown.Notes.assign(1, e.what());
        } catch (...) {
          outcome->Error = std::current_exception();
        }
      },
      [&app, job, outcome] {
        if (app.Spectra != job) {
          return;  // a newer range, another run, or the window hidden
        }
        app.Spectra.reset();
        RunCommand(app, "PlotSpectra", [&] {
          if (outcome->Error) {
            std::rethrow_exception(outcome->Error);
          }
          app.P.Plots().SetSpectra(outcome->Shown);
        });
      });
}

void CancelStats(App& app) {
  if (app.Stats) {
    app.Stats->Cancel.store(true);
    app.Stats.reset();
  }
}

void CancelSpectra(App& app) {
  if (app.Spectra) {
    app.Spectra->Cancel.store(true);
    app.Spectra.reset();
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
