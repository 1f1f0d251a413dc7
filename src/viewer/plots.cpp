// The plots window's side of the viewer; see plots.h.
#include "viewer/plots.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "analysis/run_spectra.h"
#include "analysis/stats.h"
#include "core/errors.h"
#include "viewer/open.h"
#include "viewer/run_command.h"
#include "viewer/time_nav.h"

namespace vrd {

namespace {

// The window shows the curves of the runs shown.
void ShowCurves(App& app, std::vector<RunCurves> curves) {
  app.Curves = std::move(curves);
  app.P.Plots().SetRun(PlotRunOf(app, /*grown=*/false));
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

// The curves of the runs shown: those the open's passes gathered, or else, on the first showing,
// from passes of their own over the histories on a worker (the window shows them when they
// come). `curves` holds one entry per run shown, or none.
void ShowRunCurves(App& app, std::vector<std::optional<RunCurves>> curves) {
  if (app.PlotsShown || !app.Run) {
    return;
  }
  const bool gathered =
      curves.size() == app.Shown.Size() &&
      std::all_of(curves.begin(), curves.end(),
                  [](const std::optional<RunCurves>& c) { return c.has_value(); });
  if (gathered) {
    std::vector<RunCurves> each;
    each.reserve(curves.size());
    for (std::optional<RunCurves>& c : curves) {
      each.push_back(std::move(*c));
    }
    ShowCurves(app, std::move(each));
    return;
  }
  if (app.CurvesComing) {
    return;
  }
  app.CurvesComing = true;
  struct Outcome {
    std::vector<RunCurves> Curves;
    std::exception_ptr Error;
  };
  auto outcome = std::make_shared<Outcome>();
  // The runs only: the union of their times stays where it is.
  const std::vector<std::shared_ptr<const LoadedRun>> runs = app.Shown.Runs;
  app.P.Jobs().Run(
      [runs, outcome] {
        try {
          for (const auto& run : runs) {
            outcome->Curves.push_back(BuildRunCurves(run->History));
          }
        } catch (...) {
          outcome->Error = std::current_exception();
        }
      },
      [&app, runs, outcome] {
        if (!app.CurvesComing || app.Shown.Runs != runs) {
          return;  // other runs are shown now
        }
        app.CurvesComing = false;
        RunCommand(app, "PlotCurves", [&] {
          if (outcome->Error) {
            std::rethrow_exception(outcome->Error);
          }
          ShowCurves(app, std::move(outcome->Curves));
        });
      });
}

}  // namespace

PlotRun PlotRunOf(const App& app, bool grown) {
  if (!app.Comparing()) {
    return PlotRun{"Plots -- " + app.Run->Name, app.Times(), &app.Curves.at(0), grown,
                   app.Run->Name};
  }
  PlotRun run;
  std::string names;
  for (std::size_t i = 0; i < app.Shown.Size(); ++i) {
    const LoadedRun& r = *app.Shown.Runs[i];
    names += (names.empty() ? "" : ", ") + r.Name;
    run.Compared.push_back(PlotLine{r.Name, r.History.StepTimes, &app.Curves.at(i)});
  }
  run.Title = "Plots -- " + names;
  run.Times = app.Times();
  run.Grown = grown;
  run.Name = app.Shown.Runs.front()->Name + "-compare";
  return run;
}

bool PlotsWanted(App& app) {
  auto& plots = app.P.Plots();
  return plots.Visible() || plots.RememberedOpen();
}

void SetUpPlots(App& app, std::vector<std::optional<RunCurves>> curves) {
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
  app.Curves.clear();
  app.Compared = platform::ComparedStats{};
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
  ShowRunCurves(app, {});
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
    std::vector<RunStats> Stats;  // of each run shown
    std::exception_ptr Error;
  };
  auto outcome = std::make_shared<Outcome>();
  // Runs compared each get their statistics of the same range, one after the other.
  const std::vector<std::shared_ptr<const LoadedRun>> runs = app.Shown.Runs;
  app.P.Jobs().Run(
      [job, runs, outcome, t0, t1] {
        try {
          for (const auto& run : runs) {
            outcome->Stats.push_back(
                ComputeRunStats(ReadRunSeries(run->History, t0, t1, &job->Cancel)));
          }
        } catch (...) {
          outcome->Error = std::current_exception();
        }
      },
      [&app, job, outcome] {
        if (app.Stats != job) {
          return;  // a newer range, or other runs
        }
        app.Stats.reset();
        RunCommand(app, "PlotStats", [&] {
          if (outcome->Error) {
            std::rethrow_exception(outcome->Error);
          }
          if (app.Comparing()) {
            app.Compared.Stats = std::move(outcome->Stats);
            ShowComparedStats(app);
          } else {
            app.P.Plots().SetStats(outcome->Stats.front());
          }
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
      jt >= static_cast<std::int64_t>(app.Run->History.StepTimes.size())) {
    return;
  }
  if (!app.Comparing()) {
    MoveToStep(app, jt);
    return;
  }
  // The impacts listed are the base's: its step's time on the time line of the runs compared.
  MoveToStep(app,
             StepOfFrame(app.Times(), app.Run->History.StepTimes[static_cast<std::size_t>(jt)]));
}

void ShowComparedStats(App& app) {
  if (!app.Comparing() || app.Compared.Stats.size() != app.Shown.Size()) {
    return;
  }
  app.Compared.Names.clear();
  for (const auto& run : app.Shown.Runs) {
    app.Compared.Names.push_back(run->Name);
  }
  app.Compared.Base = app.Base;
  app.P.Plots().SetComparedStats(app.Compared);
}

void ChooseBase(App& app, std::size_t index) {
  if (!app.Comparing() || index >= app.Shown.Size() || index == app.Base) {
    return;
  }
  app.Base = index;
  app.Run = app.Shown.Runs[index];
  ShowRunCaption(app);
  // The differences are taken again against the new base; the statistics stay. The spectra, the
  // impacts and the peaks are the base's: its spectra are computed for the range in view.
  ShowComparedStats(app);
  if (app.StatsRange) {
    app.SpectraRange.reset();
    ShowRangeSpectra(app, app.StatsRange->first, app.StatsRange->second);
  }
}

}  // namespace vrd
