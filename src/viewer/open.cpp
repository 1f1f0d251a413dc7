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
#include "viewer/labels.h"
#include "viewer/playback_control.h"
#include "viewer/plots.h"
#include "viewer/run_command.h"
#include "viewer/status.h"
#include "viewer/time_nav.h"

namespace vrd {

bool IsRunFileName(const std::string& path) {
  return Upper(std::filesystem::path(path).extension().string()) == ".VRD";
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
  OpenChosenRuns(app, {file});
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
  if (app.Shown.Files.empty()) {
    return;  // no run has been chosen yet
  }
  std::function<void(App&)> then;
  if (app.Shown.Any()) {
    // Back to the step shown: the same step while it keeps its time, else the nearest.
    const int jt = app.Steps.CurrentJT;
    const double t = app.Shown.Times()[static_cast<std::size_t>(jt)];
    then = [jt, t](App& a) { SeekToStep(a, StepAtTime(a.Shown.Times(), jt, t)); };
  }
  OpenChosenRuns(app, app.Shown.Files, std::move(then));
}

namespace {

// Shows how far the open has read, in the status bar ("Opening R2.VRD (2 of 3): 40 %").
void ShowOpenProgress(App& app, const OpenProgress& p) {
  const std::vector<std::string>& files = app.Opening.Files;
  const std::size_t reading = std::min(p.Reading, files.size() - 1);
  const std::string name = std::filesystem::path(files[reading]).filename().string();
  const std::string of = files.size() > 1 ? " (" + std::to_string(reading + 1) + " of " +
                                                std::to_string(files.size()) + ")"
                                          : std::string();
  const std::string part =
      p.Total > 0 ? ": " + std::to_string(p.Done * 100 / p.Total) + " %" : std::string();
  app.P.Main().SetProgressText("Opening " + name + of + part + " (Esc cancels)");
}

// The loaded run shown, grown by the steps written since it was loaded, put in its place: the
// time bar, the labels and the listeners take in the new steps; the current step stays where it
// was, or, when it was the last step, moves to the new last step; a playback goes on.
void GrowRun(App& app, std::shared_ptr<const LoadedRun> run, std::optional<RunCurves> curves) {
  // The run before stays alive to the end: the plots hold its step times until they are told.
  const std::shared_ptr<const LoadedRun> before = app.Shown.Run();
  const bool atLast = app.Steps.CurrentJT == app.Steps.HighJT;
  // The camera follows the new run's track (the same for the steps before, smoothed again near
  // the old end).
  for (Camera& camera : app.Video.Cameras) {
    if (camera.TrackX != nullptr) {
      camera.TrackX = &run->TrackX;
    }
  }
  app.Shown.Stack = StackOf(std::move(run));
  app.Shown.Base = 0;
  ExtendStepRange(app);
  ShowStepRange(app);
  ShownChange change;
  change.Grown = true;
  change.Curves.push_back(std::move(curves));
  const auto listeners = app.ShownListeners;
  for (const auto& listener : listeners) {
    listener(app, change);
  }
  if (atLast && !app.Video.Playing) {
    SetCurrentStep(app, app.Steps.HighJT, StepCause::Moved);  // the new last step, drawn
  } else {
    SetCurrentStep(app, app.Steps.CurrentJT, StepCause::Followed);
  }
  app.ReleaseRun(before);
}

// On the user's thread, once the worker is done: the messages the load raised, then the runs
// put in place, or the reason they were not.
void FinishOpen(App& app, const std::vector<std::string>& files, bool grow,
                const std::function<void(App&)>& then, OpenedRuns& opened) {
  app.P.Main().SetProgressText("");
  // A run that grows says once, when it is opened, that it holds fewer steps than promised.
  opened.Messages.ReplayInto(app.messages, grow ? kShortHistory : std::string_view());
  if (opened.Error) {
    try {
      std::rethrow_exception(opened.Error);
    } catch (const RunNotLoaded&) {
      return;  // its message said why; what is shown stays
    } catch (const OldHistoryFormat&) {
      app.P.Terminate();
      return;
    }
    // Any other error is shown by the command around this, and what is shown stays.
  }
  std::shared_ptr<const LoadedRun> first = opened.Stack.Runs.front();
  if (grow && app.Shown.Any() && !app.Shown.Comparing() &&
      first->LastStep() >= app.Shown.Run()->LastStep()) {
    GrowRun(app, std::move(first), std::move(opened.Curves.front()));
    return;
  }
  ShowRuns(app, std::move(opened.Stack), std::move(opened.Curves));
  if (files.size() == 1) {
    RememberRun(app, FullPath(files.front()));
  }
  if (then) {
    then(app);
  }
}

}  // namespace

void OpenChosenRuns(App& app, const std::vector<std::string>& files, std::function<void(App&)> then,
                    bool grow) {
  app.Shown.Files = files;
  app.Opening.Files = files;
  grow = grow && files.size() == 1;
  const bool withCurves = PlotsWanted(app);
  ShowOpenProgress(app, OpenProgress{});
  // What is shown stays until the new runs have loaded: an open that fails leaves it in place.
  app.Opening.Job.Start(
      app.P.Jobs(),
      [files, withCurves](JobContext<OpenProgress>& job) {
        OpenedRuns opened;
        try {
          Messages messages(&opened.Messages);
          LoadControl control;
          control.Cancel = &job.Cancel();
          std::size_t reading = 0;
          control.Progress = [&job, &reading](std::int64_t done, std::int64_t total) {
            job.Tell(OpenProgress{reading, done, total}, /*latestOnly=*/true);
          };
          std::vector<std::shared_ptr<const LoadedRun>> runs;
          for (; reading < files.size(); ++reading) {
            if (job.Cancelled()) {
              throw LoadCancelled();
            }
            job.Tell(OpenProgress{reading, 0, 0}, /*latestOnly=*/true);
            RunInputs inputs;
            runs.push_back(std::make_shared<const LoadedRun>(LoadRun(
                files[reading], RunParts{.Curves = withCurves}, inputs, messages, control)));
            opened.Curves.push_back(std::move(inputs.Curves));
          }
          // The union of the runs' step times is made here too, off the user's thread.
          opened.Stack = StackOf(std::move(runs));
        } catch (const Cancelled&) {
          throw;  // no longer wanted
        } catch (...) {
          // Shown after the messages that came before it.
          opened.Error = std::current_exception();
        }
        return opened;
      },
      [&app](std::vector<OpenProgress>& news) { ShowOpenProgress(app, news.back()); },
      [&app, files, grow, then = std::move(then)](OpenedRuns& opened) {
        RunCommand(app, "Open", [&] { FinishOpen(app, files, grow, then, opened); });
      },
      [&app](std::exception_ptr error) {
        app.P.Main().SetProgressText("");
        RunCommand(app, "Open", [&error] { std::rethrow_exception(error); });
      });
}

void CancelOpen(App& app) {
  if (app.Opening.Job.Running()) {
    app.Opening.Job.Cancel();
    app.P.Main().SetProgressText("");
  }
}

void ShowRuns(App& app, RunStack stack, std::vector<std::optional<RunCurves>> curves) {
  StopPlayback(app);
  // The runs shown before stay alive until every listener has let go of them.
  RunStack before = std::exchange(app.Shown.Stack, std::move(stack));
  app.Shown.Base = 0;
  ResetStepRange(app);
  ShowRunCaption(app);
  ShowStepRange(app);
  ShowCurrentLabels(app);
  app.P.Main().SetCaseText(ShownCaseText(app.Shown));
  SetUpVideo(app);
  ShownChange change{.Grown = false, .Curves = std::move(curves)};
  const auto listeners = app.ShownListeners;
  for (const auto& listener : listeners) {
    listener(app, change);
  }
  app.ReleaseStack(std::move(before));
  DrawStep(app, app.Steps.CurrentJT);
  ShowStatus(app);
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
