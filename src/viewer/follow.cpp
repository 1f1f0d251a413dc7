// Following a run as it is computed; see follow.h.
#include "viewer/follow.h"

#include "viewer/open.h"
#include "viewer/run_command.h"

namespace vrd {

namespace {

// Watches the history of the run shown (once per run: the open of another run changes it).
void WatchRunShown(App& app) {
  const std::string path = app.Run ? app.Run->History.Path.string() : std::string();
  if (path == app.Watched) {
    return;
  }
  app.Watched = path;
  if (path.empty()) {
    app.P.StopWatching();
    return;
  }
  app.P.WatchFile(path, [&app] { RunCommand(app, "Follow", [&app] { LookAtHistory(app); }); });
}

}  // namespace

void ToggleFollow(App& app) {
  if (!app.Following && app.Comparing()) {
    app.P.ShowMessage(kFollowAlone);
    return;
  }
  app.Following = !app.Following;
  app.P.Main().SetChecked(platform::Command::Follow, app.Following);
  if (!app.Following) {
    app.P.StopWatching();
    app.Watched.clear();
    app.P.FollowTimer().Stop();
    return;
  }
  app.P.FollowTimer().Start(kFollowPollMs);
  LookAtHistory(app);
}

void LookAtHistory(App& app) {
  if (!app.Following) {
    return;
  }
  WatchRunShown(app);
  if (!app.Run || app.Opening || app.Comparing()) {
    return;  // nothing shown yet, or an open under way: the next look will tell
  }
  switch (LookAgain(app.History())) {
    case HistoryChange::None:
      return;
    case HistoryChange::Grown:
      OpenChosenRun(app, app.Run->File.string(), {}, /*grow=*/true);
      return;
    case HistoryChange::Changed:
      ReloadRun(app);
      return;
  }
}

}  // namespace vrd
