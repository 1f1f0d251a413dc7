// The plots window's side of the viewer; see plots.h.
#include "viewer/plots.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "analysis/run_spectra.h"
#include "analysis/stats.h"
#include "core/errors.h"
#include "viewer/labels.h"
#include "viewer/plots_view.h"
#include "viewer/run_command.h"
#include "viewer/time_nav.h"

namespace vrd {

namespace {

// The name the figures of the range are said to be of: the run's, or the base's with "(base)".
std::string ShownName(const App& app) {
  if (!app.Shown.Any()) {
    return {};
  }
  const std::string& name = app.Shown.Run()->Name;
  return app.Shown.Comparing() ? name + " (base)" : name;
}

// The statistics panel of the figures the window has.
void ShowPanel(App& app) {
  PanelFigures f;
  for (const auto& run : app.Shown.Stack.Runs) {
    f.Names.push_back(run->Name);
  }
  f.Base = app.Shown.Base;
  const RangeFigures& r = app.Plots.Figures;
  f.Stats = r.Stats;
  f.SpectraComputing = r.SpectraComputing;
  f.Spectral = r.Spectral;
  f.SpectralNote = r.SpectralNote;
  app.P.Plots().SetStatsPanel(StatsPanel(f));
}

// The impacts of the run shown, or of the base of the runs compared.
void ShowImpacts(App& app) {
  const RangeFigures& r = app.Plots.Figures;
  const std::size_t base = app.Shown.Comparing() ? app.Shown.Base : 0;
  std::vector<Impact> highest = base < r.Highest.size() ? r.Highest[base] : std::vector<Impact>{};
  app.P.Plots().SetImpacts(ImpactsViewOf(
      std::move(highest), app.Shown.Comparing() ? app.Shown.Run()->Name : std::string()));
}

// The window shows the curves of the runs shown.
void ShowCurves(App& app, std::vector<RunCurves> curves) {
  app.Plots.Curves = std::move(curves);
  app.P.Plots().SetRun(PlotRunOf(app, /*grown=*/false));
  app.Plots.Shown = true;
  PlotCursorFollows(app, StepCause::Followed);
  ShowRange(app, app.Shown.Times().front(), app.Shown.Times().back());
}

void ShowRangeStats(App& app, double t0, double t1);
void ShowRangeSpectra(App& app, double t0, double t1);

// The window has just been shown: the spectra of the range in view, which were not computed
// while it was hidden.
void SpectraOfRangeInView(App& app) {
  if (app.Plots.StatsRange) {
    ShowRangeSpectra(app, app.Plots.StatsRange->first, app.Plots.StatsRange->second);
  }
}

// The window is hidden: spectra under way are no longer wanted, and are asked for again when it
// is shown. Spectra already shown stay, for the range they were made for.
void SpectraNotWanted(App& app) {
  if (app.Plots.SpectraJob.Running()) {
    app.Plots.SpectraJob.Cancel();
    app.Plots.SpectraRange.reset();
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
  if (app.Plots.Shown || !app.Shown.Any()) {
    return;
  }
  const bool gathered =
      curves.size() == app.Shown.Stack.Size() &&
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
  if (app.Plots.CurvesJob.Running()) {
    return;
  }
  // The runs only: the union of their times stays where it is.
  app.Plots.CurvesJob.Start(
      app.P.Jobs(),
      [runs = app.Shown.Stack.Runs](JobContext<NoNews>&) {
        std::vector<RunCurves> built;
        for (const auto& run : runs) {
          built.push_back(BuildRunCurves(run->History));
        }
        return built;
      },
      {},
      [&app](std::vector<RunCurves>& built) {
        RunCommand(app, "PlotCurves", [&] { ShowCurves(app, std::move(built)); });
      },
      [&app](std::exception_ptr error) {
        RunCommand(app, "PlotCurves", [&] { std::rethrow_exception(error); });
      });
}

// After runs have been put in place: the window shows them, and opens with them when it was
// open last time.
void SetUpPlots(App& app, std::vector<std::optional<RunCurves>> curves) {
  if (PlotsWanted(app)) {
    ShowRunCurves(app, std::move(curves));
    app.P.Plots().Show();
    SpectraOfRangeInView(app);
  }
}

// Before the runs shown are let go: the window lets go of their step times and curves.
void ClosePlots(App& app) {
  PlotsState& p = app.Plots;
  p.CurvesJob.Cancel();  // curves on their way are other runs'
  if (!p.Shown) {
    return;
  }
  auto& window = app.P.Plots();
  window.SetRun(PlotRun{});
  p.Curves.clear();
  p.Shown = false;
  p.StatsRange.reset();
  p.SpectraRange.reset();
  CancelRangeJobs(app);
  p.Figures = RangeFigures{};
  p.Figures.Stats.emplace_back();
  PanelFigures none;
  none.Stats = p.Figures.Stats;
  window.SetStatsPanel(StatsPanel(none));
  window.SetImpacts(ImpactsViewOf({}, {}));
  window.SetSpectra(NoSpectraView("no run is loaded"));
}

void ShowRangeStats(App& app, double t0, double t1) {
  if (!app.Plots.Shown || !app.Shown.Any()) {
    return;
  }
  const std::pair range{t0, t1};
  if (app.Plots.StatsRange == range) {
    return;
  }
  app.Plots.StatsRange = range;
  // A newer range replaces the one under way; the panel says its figures are coming.
  app.Plots.Figures.Stats.clear();
  ShowPanel(app);
  // Runs compared each get their statistics of the same range, one after the other; each one's
  // impacts are sorted there too, so that another base is shown at once.
  app.Plots.StatsJob.Start(
      app.P.Jobs(),
      [runs = app.Shown.Stack.Runs, t0, t1](JobContext<NoNews>& job) {
        PlotsState::StatsOutcome out;
        for (const auto& run : runs) {
          RunStats s = ComputeRunStats(ReadRunSeries(run->History, t0, t1, &job.Cancel()));
          out.Highest.push_back(HighestImpacts(s.Impacts, s.Impacts.Peaks.size()));
          out.Stats.push_back(std::move(s));
        }
        return out;
      },
      {},
      [&app](PlotsState::StatsOutcome& out) {
        app.Plots.Figures.Stats = std::move(out.Stats);
        app.Plots.Figures.Highest = std::move(out.Highest);
        RunCommand(app, "PlotStats", [&app] {
          ShowPanel(app);
          ShowImpacts(app);
        });
      },
      [&app](std::exception_ptr error) {
        RunCommand(app, "PlotStats", [&] { std::rethrow_exception(error); });
      });
}

void ShowRangeSpectra(App& app, double t0, double t1) {
  if (!app.Plots.Shown || !app.Shown.Any() || !app.P.Plots().Visible()) {
    return;
  }
  const std::pair range{t0, t1};
  if (app.Plots.SpectraRange == range) {
    return;
  }
  app.Plots.SpectraRange = range;
  // A newer range replaces the one under way; the tab says its spectra are coming.
  app.Plots.Figures.SpectraComputing = true;
  app.P.Plots().SetSpectra(SpectraComputingView());
  ShowPanel(app);
  app.Plots.SpectraJob.Start(
      app.P.Jobs(),
      [run = app.Shown.Run(), t0, t1](JobContext<NoNews>& job) {
        PlotsState::SpectraOutcome out;
        try {
          // What the computation reports (a gap in the steps, the sea's own notes) is said on
          // the tab, not in a message box for every range.
          std::vector<std::string> reported;
          Messages messages;
          messages.AttachLog(&reported);
          out.Range = RunSpectraOf(*run, t0, t1, messages, &job.Cancel());
          out.Notes = SpectraNotes(out.Range, std::move(reported), run->History.Path.string());
        } catch (const Cancelled&) {
          throw;  // a newer range, or the window hidden: nothing is shown
        } catch (const std::exception& e) {
          // A value that is not a number, memory that runs out: the tab says so in place of
          // the spectra (the statistics' pass reports a bad file in a message box already).
          out.Range = RangeSpectra{};
          out.Notes.assign(1, e.what());
        }
        return out;
      },
      {},
      [&app, t0, t1](PlotsState::SpectraOutcome& out) {
        RangeFigures& f = app.Plots.Figures;
        const RangeSpectra& r = out.Range;
        f.SpectraComputing = false;
        f.Spectral = SpectralStatsOf(r);
        // Why the spectral figures are empty, beside the statistics of a range that has steps.
        f.SpectralNote = !r.Spectra && r.Steps > 0 && !out.Notes.empty()
                             ? "Spectral figures: " + out.Notes.front()
                             : std::string();
        RunCommand(app, "PlotSpectra", [&] {
          app.P.Plots().SetSpectra(SpectraViewOf(ShownName(app), t0, t1, r, out.Notes));
          ShowPanel(app);
        });
      },
      [&app](std::exception_ptr error) {
        RunCommand(app, "PlotSpectra", [&] { std::rethrow_exception(error); });
      });
}

}  // namespace

PlotRun PlotRunOf(const App& app, bool grown) {
  const RunsShown& shown = app.Shown;
  if (!shown.Comparing()) {
    return PlotRun{"Plots -- " + shown.Run()->Name, shown.Times(), &app.Plots.Curves.at(0), grown,
                   shown.Run()->Name};
  }
  PlotRun run;
  std::string names;
  for (std::size_t i = 0; i < shown.Stack.Size(); ++i) {
    const LoadedRun& r = *shown.Stack.Runs[i];
    names += (names.empty() ? "" : ", ") + r.Name;
    run.Compared.push_back(PlotLine{r.Name, r.History.StepTimes, &app.Plots.Curves.at(i)});
  }
  run.Title = "Plots -- " + names;
  run.Times = shown.Times();
  run.Grown = grown;
  run.Name = shown.Stack.Runs.front()->Name + "-compare";
  return run;
}

bool PlotsWanted(App& app) {
  auto& plots = app.P.Plots();
  return plots.Visible() || plots.RememberedOpen();
}

void PlotsFollowShown(App& app, ShownChange& change) {
  if (!change.Grown) {
    ClosePlots(app);
    SetUpPlots(app, std::move(change.Curves));
    return;
  }
  if (!app.Plots.Shown) {
    return;
  }
  std::optional<RunCurves>& curves = change.Curves.front();
  if (!curves) {
    // The window shows the old steps only until its curves come again.
    ClosePlots(app);
    SetUpPlots(app, {});
    return;
  }
  app.Plots.Curves.clear();
  app.Plots.Curves.push_back(std::move(*curves));
  app.P.Plots().SetRun(PlotRunOf(app, /*grown=*/true));
  // The range's figures are computed again with the new steps.
  app.Plots.StatsRange.reset();
  app.Plots.SpectraRange.reset();
  PlotCursorFollows(app, StepCause::Followed);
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
  if (app.Plots.Shown) {
    app.P.Plots().SetCursor(app.Steps.CurrentJT);
  }
}

void SeekToTime(App& app, double t) {
  if (!app.Plots.Shown || !app.Shown.Any()) {
    return;
  }
  MoveToStep(app, StepAtOrBefore(app.Shown.Times(), t));
}

void ShowRange(App& app, double t0, double t1) {
  // The statistics are asked for first: where jobs wait for a worker, theirs does not wait for
  // the spectra.
  ShowRangeStats(app, t0, t1);
  ShowRangeSpectra(app, t0, t1);
}

void CancelRangeJobs(App& app) {
  app.Plots.StatsJob.Cancel();
  app.Plots.SpectraJob.Cancel();
}

void SeekToImpact(App& app, std::int64_t jt) {
  if (!app.Plots.Shown || !app.Shown.Any()) {
    return;
  }
  const std::vector<double>& times = app.Shown.Run()->History.StepTimes;
  if (jt < 0 || jt >= static_cast<std::int64_t>(times.size())) {
    return;
  }
  if (!app.Shown.Comparing()) {
    MoveToStep(app, jt);
    return;
  }
  // The impacts listed are the base's: its step's time on the time line of the runs compared.
  MoveToStep(app, StepOfFrame(app.Shown.Times(), times[static_cast<std::size_t>(jt)]));
}

void ChooseBase(App& app, std::size_t index) {
  if (!app.Shown.Comparing() || index >= app.Shown.Stack.Size() || index == app.Shown.Base) {
    return;
  }
  app.Shown.Base = index;
  app.P.Plots().SetBase(index);
  ShowRunCaption(app);
  // The differences are taken again against the new base; the statistics stay. The spectra, the
  // impacts and the peaks are the base's: its spectra are computed for the range in view.
  if (app.Plots.Figures.Stats.size() == app.Shown.Stack.Size()) {
    ShowPanel(app);
    ShowImpacts(app);
  }
  if (app.Plots.StatsRange) {
    app.Plots.SpectraRange.reset();
    ShowRangeSpectra(app, app.Plots.StatsRange->first, app.Plots.StatsRange->second);
  }
}

}  // namespace vrd
