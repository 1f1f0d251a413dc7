// The Open command; see open.h.
#include "viewer/open.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "analysis/run_inputs.h"
#include "core/regular_file.h"
#include "core/text.h"
#include "viewer/labels.h"
#include "viewer/playback_control.h"
#include "viewer/plots.h"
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
  if (app.RunFile.empty()) {
    return;  // no run has been chosen yet
  }
  const auto before = app.Run;
  const int jt = app.State.CurrentJT;
  const double t = before ? app.Times()[static_cast<std::size_t>(jt)] : 0.0;
  OpenChosenRun(app, app.RunFile);
  if (!before || app.Run == before) {
    return;  // nothing was shown, or the run did not load again
  }
  SeekToStep(app, StepAtTime(app.Times(), jt, t));
}

void OpenChosenRun(App& app, const std::string& file) {
  app.RunFile = file;
  app.P.SetCursor(Cursor::Busy);
  // The run shown stays until the new one has loaded: an open that fails leaves it in place.
  RunInputs inputs;
  std::shared_ptr<const LoadedRun> run;
  try {
    run = std::make_shared<const LoadedRun>(
        LoadRun(file, RunParts{.Curves = PlotsWanted(app)}, inputs, app.messages));
  } catch (const RunNotLoaded&) {
    app.P.SetCursor(Cursor::Normal);
    return;  // its message said why
  } catch (const OldHistoryFormat&) {
    app.P.Terminate();
    return;
  }
  app.P.SetCursor(Cursor::Normal);
  ShowRun(app, std::move(run), std::move(inputs.Curves));
  RememberRun(app, FullPath(file));
}

void ShowRun(App& app, std::shared_ptr<const LoadedRun> run, std::optional<RunCurves> curves) {
  StopPlayback(app);
  // The plots hold the old run's step times: they let go first.
  ClosePlots(app);
  app.Run = std::move(run);
  ResetStepRange(app);
  auto& main = app.P.Main();
  main.SetCaption("Current Run Name = " + app.Run->Base);
  ShowStepRange(app);
  ShowCurrentLabels(app);
  main.SetCaseText(app.Run->CaseText);
  SetUpVideo(app);
  DrawStep(app, app.State.CurrentJT);
  SetUpPlots(app, std::move(curves));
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
