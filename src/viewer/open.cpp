// The Open command; see open.h.
#include "viewer/open.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <utility>

#include "analysis/run_inputs.h"
#include "core/regular_file.h"
#include "core/text.h"
#include "viewer/follow.h"
#include "viewer/labels.h"
#include "viewer/playback_control.h"
#include "viewer/plots.h"
#include "viewer/run_command.h"
#include "viewer/runs_table.h"
#include "viewer/status.h"
#include "viewer/time_nav.h"

namespace vrd {

using platform::Cursor;

bool IsRunFileName(const std::string& path) {
  return Upper(std::filesystem::path(path).extension().string()) == ".VRD";
}

void ShowNoRun(App& app) {
  app.P.Main().SetCaption(kNoRunCaption);
  ShowNoRunLabels(app);
  app.P.Main().SetCaseText("");
}

void OpenRun(App& app) {
  // The file is asked for first: Cancel, or a name that is not a run file, leaves the run
  // that is shown as it was.
  const auto chosen = app.P.AskRunFile();
  if (!chosen) {
    return;
  }
  OpenRunFile(app, *chosen);
}

void OpenRunFile(App& app, const std::string& file) {
  if (!IsRunFileName(file)) {
    app.messages.Report(kNotRunFile, FullPath(file) + "\n" + kNotRunFile);
    return;
  }
  OpenChosenRun(app, file);
}

int StepAtTime(const std::vector<double>& times, int jt, double t) {
  if (jt >= 0 && static_cast<std::size_t>(jt) < times.size() &&
      times[static_cast<std::size_t>(jt)] == t) {
    return jt;
  }
  // The times need not rise, so every step is looked at: a few milliseconds at ten million.
  int best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < times.size(); ++i) {
    const double distance = std::abs(times[i] - t);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void ReloadRun(App& app) {
  if (app.RunFiles.empty()) {
    return;  // no run has been chosen yet
  }
  std::function<void(App&)> then;
  if (app.Run) {
    // Back to the step shown: the same step while it keeps its time, else the nearest.
    const int jt = app.State.CurrentJT;
    const double t = app.Times()[static_cast<std::size_t>(jt)];
    then = [jt, t](App& a) { SeekToStep(a, StepAtTime(a.Times(), jt, t)); };
  }
  OpenChosenRuns(app, app.RunFiles, std::move(then));
}

namespace {

// Shows how far the open has read, in the status bar ("Opening R2.VRD (2 of 3): 40 %").
void ShowOpenProgress(App& app) {
  const OpenJob& job = *app.Opening;
  const std::int64_t total = job.Total.load();
  const std::size_t reading = std::min(job.Reading.load(), job.Files.size() - 1);
  const std::string name = std::filesystem::path(job.Files[reading]).filename().string();
  const std::string of = job.Files.size() > 1 ? " (" + std::to_string(reading + 1) + " of " +
                                                    std::to_string(job.Files.size()) + ")"
                                              : std::string();
  const std::string part =
      total > 0 ? ": " + std::to_string(job.Done.load() * 100 / total) + " %" : std::string();
  app.P.Main().SetProgressText("Opening " + name + of + part + " (Esc cancels)");
}

// On the user's thread, once the worker is done: the messages the load raised, then the run
// put in place, or the reason it was not.
void FinishOpen(App& app, const std::shared_ptr<OpenJob>& job) {
  if (app.Opening != job) {
    return;  // cancelled, or replaced by a newer open: nothing of it is shown
  }
  app.Opening.reset();
  app.P.Main().SetProgressText("");
  // A run that grows says once, when it is opened, that it holds fewer steps than promised.
  job->Messages.ReplayInto(app.messages, job->Grow ? kShortHistory : std::string_view());
  if (job->Error) {
    try {
      std::rethrow_exception(job->Error);
    } catch (const RunNotLoaded&) {
      return;  // its message said why; the run shown stays
    } catch (const LoadCancelled&) {
      return;
    } catch (const OldHistoryFormat&) {
      app.P.Terminate();
      return;
    }
    // Any other error is shown by the command around this, and the run shown stays.
  }
  const std::shared_ptr<const LoadedRun> first = job->Stack.Runs.front();
  if (job->Grow && app.Run && !app.Comparing() && first->LastStep() >= app.Run->LastStep()) {
    GrowRun(app, first, std::move(job->Curves.front()));
    return;
  }
  if (job->Files.size() > 1) {
    ShowComparison(app, std::move(job->Stack), std::move(job->Curves));
  } else {
    ShowRun(app, first, std::move(job->Curves.front()));
    RememberRun(app, FullPath(job->Files.front()));
  }
  if (job->Then) {
    job->Then(app);
  }
}

}  // namespace

void OpenChosenRun(App& app, const std::string& file, std::function<void(App&)> then, bool grow) {
  OpenChosenRuns(app, {file}, std::move(then), grow);
}

void OpenChosenRuns(App& app, const std::vector<std::string>& files, std::function<void(App&)> then,
                    bool grow) {
  app.RunFiles = files;
  // A newer open replaces one still under way.
  CancelOpen(app);
  auto job = std::make_shared<OpenJob>();
  job->Files = files;
  job->Grow = grow && files.size() == 1;
  job->WithCurves = PlotsWanted(app);
  job->Then = std::move(then);
  app.Opening = job;
  ShowOpenProgress(app);
  app.P.JobTimer().Start(kJobPollMs);
  // The run shown stays until the new one has loaded: an open that fails leaves it in place.
  app.P.Jobs().Run(
      [job] {
        try {
          Messages messages(&job->Messages);
          LoadControl control;
          control.Cancel = &job->Cancel;
          control.Progress = [&job](std::int64_t done, std::int64_t total) {
            job->Total.store(total);
            job->Done.store(done);
          };
          std::vector<std::shared_ptr<const LoadedRun>> runs;
          for (std::size_t i = 0; i < job->Files.size(); ++i) {
            if (job->Cancel.load()) {
              throw LoadCancelled();
            }
            job->Total.store(0);
            job->Done.store(0);
            job->Reading.store(i);
            RunInputs inputs;
            runs.push_back(std::make_shared<const LoadedRun>(LoadRun(
                job->Files[i], RunParts{.Curves = job->WithCurves}, inputs, messages, control)));
            job->Curves.push_back(std::move(inputs.Curves));
          }
          // The union of the runs' step times is made here too, off the user's thread.
          job->Stack = StackOf(std::move(runs));
        } catch (...) {
          job->Error = std::current_exception();
        }
      },
      [&app, job] { RunCommand(app, "Open", [&app, &job] { FinishOpen(app, job); }); });
}

void CancelOpen(App& app) {
  if (app.Opening) {
    app.Opening->Cancel.store(true);
    app.Opening.reset();
    app.P.Main().SetProgressText("");
  }
}

void PollJobs(App& app) {
  const bool series = PollSeries(app);
  if (app.Opening) {
    ShowOpenProgress(app);
  } else if (!series) {
    app.P.JobTimer().Stop();
  }
}

namespace {

// Puts `stack` in place of what is shown: the runs shown before are let go, the time bar covers
// the new time line at its first step, the captions, labels and case text are the new ones', the
// video shows its first frames and the plots (when wanted) the curves.
void ShowStack(App& app, RunStack stack, std::vector<std::optional<RunCurves>> curves) {
  StopPlayback(app);
  // The plots hold the old runs' step times: they let go first.
  ClosePlots(app);
  app.ReleaseShown();
  app.Shown = std::move(stack);
  app.Base = 0;
  app.Run = app.Shown.Runs.front();
  ResetStepRange(app);
  ShowRunCaption(app);
  ShowStepRange(app);
  ShowCurrentLabels(app);
  app.P.Main().SetCaseText(ShownCaseText(app));
  SetUpVideo(app);
  DrawStep(app, app.State.CurrentJT);
  SetUpPlots(app, std::move(curves));
  ShowStatus(app);
}

}  // namespace

void ShowRunCaption(App& app) {
  if (!app.Comparing()) {
    app.P.Main().SetCaption("Current Run Name = " + app.Run->Base);
    return;
  }
  std::string names;
  for (const auto& run : app.Shown.Runs) {
    names += (names.empty() ? "" : ", ") + run->Name;
  }
  app.P.Main().SetCaption("Comparing " + names + " (base " + app.Run->Name + ")");
}

std::string ShownCaseText(const App& app) {
  if (!app.Comparing()) {
    return app.Run->CaseText;
  }
  // Each run's case under its name, in the order of the panels; a case that begins with its
  // run's name ("D02SINE: 32 ft sport boat ...") names it already.
  std::string text;
  for (const auto& run : app.Shown.Runs) {
    std::string own = run->CaseText;
    while (!own.empty() && (own.back() == '\n' || own.back() == '\r')) {
      own.pop_back();
    }
    const bool named = Upper(own.substr(0, run->Name.size() + 1)) == Upper(run->Name + ":");
    text += (text.empty() ? "" : "\n\n") + (named ? own : run->Name + ":\n" + own);
  }
  return text;
}

void ShowRun(App& app, std::shared_ptr<const LoadedRun> run, std::optional<RunCurves> curves) {
  std::vector<std::optional<RunCurves>> each;
  each.push_back(std::move(curves));
  ShowStack(app, StackOf(std::move(run)), std::move(each));
}

void ShowComparison(App& app, RunStack stack, std::vector<std::optional<RunCurves>> curves) {
  // Following a run as it is computed is for a run alone.
  if (app.Following) {
    ToggleFollow(app);
  }
  ShowStack(app, std::move(stack), std::move(curves));
}

void GrowRun(App& app, std::shared_ptr<const LoadedRun> run, std::optional<RunCurves> curves) {
  // The run before stays alive to the end: the plots compare the new steps with its range.
  const std::shared_ptr<const LoadedRun> before = std::exchange(app.Run, run);
  app.Shown = StackOf(std::move(run));
  ViewerState& s = app.State;
  const bool atLast = s.CurrentJT == s.HighJT;
  // The camera follows the new run's track (the same for the steps before, smoothed again near
  // the old end).
  for (Camera& camera : app.Video.Following) {
    if (camera.TrackX != nullptr) {
      camera.TrackX = &app.Run->TrackX;
    }
  }
  s.HighJT = app.Run->LastStep();
  s.Stride = StrideFor(s.HighJT);
  SetUpTimeBar(app);
  ShowStepRange(app);
  if (atLast && !app.Video.Playing) {
    SetCurrentStep(app, s.HighJT, StepCause::Moved);  // the new last step, drawn
  } else {
    SetCurrentStep(app, s.CurrentJT, StepCause::Followed);
  }
  if (app.PlotsShown && curves) {
    app.Curves.clear();
    app.Curves.push_back(std::move(*curves));
    app.P.Plots().SetRun(PlotRunOf(app, /*grown=*/true));
    app.StatsRange.reset();  // the range's figures are computed again with the new steps
    app.SpectraRange.reset();
    PlotCursorFollows(app, StepCause::Followed);
  } else if (app.PlotsShown) {
    // The window shows the old steps only until its curves come again.
    ClosePlots(app);
    SetUpPlots(app, {});
  }
  app.ReleaseRun(before);
}

void RememberRun(App& app, const std::string& file) {
  std::vector<std::string> recent = app.P.LoadRecentRuns();
  std::erase(recent, file);
  recent.insert(recent.begin(), file);
  if (recent.size() > kRecentRuns) {
    recent.resize(kRecentRuns);
  }
  app.P.SaveRecentRuns(recent);
  ShowRecentRuns(app);
}

void ShowRecentRuns(App& app) {
  std::vector<platform::RecentRun> entries;
  for (const std::string& path : app.P.LoadRecentRuns()) {
    if (entries.size() == kRecentRuns) {
      break;  // settings edited by hand may hold more
    }
    // A run moved or deleted since is listed greyed out; a folder or a device of that name is
    // no run either.
    std::error_code ec;
    entries.push_back({path, std::filesystem::is_regular_file(path, ec)});
  }
  app.P.Main().SetRecentRuns(entries);
}

}  // namespace vrd
