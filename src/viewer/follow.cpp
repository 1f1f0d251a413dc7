// Following a run as it is computed; see follow.h.
#include "viewer/follow.h"

#include "viewer/open.h"
#include "viewer/run_command.h"

namespace vrd {

namespace {

// Watches the history of the run shown (once per run: the open of another run changes it).
void WatchRunShown(App& app) {
  const std::string path = app.Shown.Any() ? app.Shown.Run()->History.Path.string() : std::string();
  if (path == app.Follow.Watched) {
    return;
  }
  app.Follow.Watched = path;
  if (path.empty()) {
    app.P.StopWatching();
    return;
  }
  app.P.WatchFile(path, [&app] { RunCommand(app, "Follow", [&app] { LookAtHistory(app); }); });
}

}  // namespace

void ToggleFollow(App& app) {
  FollowState& f = app.Follow;
  if (!f.On && app.Shown.Comparing()) {
    app.P.ShowMessage(kFollowAlone);
    return;
  }
  f.On = !f.On;
  app.P.Main().SetChecked(platform::Command::Follow, f.On);
  if (!f.On) {
    app.P.StopWatching();
    f.Watched.clear();
    f.Timer->Stop();
    return;
  }
  f.Timer->Start(kFollowPollMs);
  LookAtHistory(app);
}

void LookAtHistory(App& app) {
  if (!app.Follow.On) {
    return;
  }
  WatchRunShown(app);
  if (!app.Shown.Any() || app.Opening.Job.Running() || app.Shown.Comparing()) {
    return;  // nothing shown yet, or an open under way: the next look will tell
  }
  switch (LookAgain(app.Shown.Run()->History)) {
    case HistoryChange::None:
      return;
    case HistoryChange::Grown:
      OpenChosenRuns(app, {app.Shown.Run()->File.string()}, {}, /*grow=*/true);
      return;
    case HistoryChange::Changed:
      ReloadRun(app);
      return;
  }
}

void FollowShown(App& app, ShownChange&) {
  // Following a run as it is computed is for a run alone.
  if (app.Follow.On && app.Shown.Comparing()) {
    ToggleFollow(app);
  }
}

}  // namespace vrd
