// The main window's commands; see commands.h.
#include "viewer/commands.h"

#include "viewer/case_book_command.h"
#include "viewer/export_video.h"
#include "viewer/follow.h"
#include "viewer/labels.h"
#include "viewer/multiplier.h"
#include "viewer/open.h"
#include "viewer/playback_control.h"
#include "viewer/plots.h"
#include "viewer/run_command.h"
#include "viewer/runs_table.h"
#include "viewer/status.h"
#include "viewer/time_nav.h"

namespace vrd {

using platform::Command;
using platform::Cursor;

// Binds the platform's events to the functions that do the work. ConnectCommands fills the
// listener lists and hands each window and timer a callback, which passes its work to RunCommand
// under a name of its own; menu commands take the same way through this table. The functions after
// it are the small commands kept here: play or open, the time multiplier, and quitting. They hold
// no state of their own and work on the records in App.
const std::array<MenuCommand, platform::kCommandNames.size()> kMenuCommands{{
    {Command::Open, OpenRun},
    {Command::ExportVideo, ExportVideo},
    {Command::Reload, ReloadRun},
    {Command::Quit, Quit},
    {Command::Go, PlayOrOpen},
    {Command::Stop, Stop},
    {Command::VideoTimeAdj, AskMultiplier},
    {Command::Plots, TogglePlots},
    {Command::PlayStop, PlayOrOpen},
    {Command::StepBack, StepBack},
    {Command::StepForward, StepForward},
    {Command::PageBack, PageBack},
    {Command::PageForward, PageForward},
    {Command::FirstStep, FirstStep},
    {Command::LastStep, LastStep},
    {Command::Faster, PlayFaster},
    {Command::Slower, PlaySlower},
    {Command::CancelOpen, CancelOpen},
    {Command::Follow, ToggleFollow},
    {Command::CaseBook, MakeCaseBook},
    {Command::OpenFolder, OpenFolder},
}};

// Replaces both listener lists whole, so a listener added earlier is lost. The callbacks hold app
// by reference, so app must stay alive as long as the windows and timers can call them.
void ConnectCommands(App& app) {
  app.StepListeners = {
      [](App& a, StepCause) {
        ShowCurrentLabels(a);
        ShowStatus(a);
      },
      PlotCursorFollows,
      VideoFollowsStep,
  };
  app.ShownListeners = {FollowShown, PlotsFollowShown};
  auto& main = app.P.Main();
  main.onCommand = [&app](Command id) {
    // The row is found by the command's value alone; Id is not compared. A row out of the enum's
    // order would run another command, and a row too few would leave a null Run at the end of the
    // array.
    const MenuCommand& c = kMenuCommands[static_cast<std::size_t>(id)];
    RunCommand(app, platform::ObjectNameOf(id), [&app, &c] { c.Run(app); });
  };
  main.onTimeBarScroll = [&app](int pos) {
    RunCommand(app, "TimeBar", [&app, pos] { SeekToStep(app, pos); });
  };
  app.P.Video().onClose = [&app] { RunCommand(app, "VideoClosed", [&app] { VideoClosed(app); }); };
  app.P.Video().onResized = [&app] {
    RunCommand(app, "VideoResized", [&app] { VideoResized(app); });
  };
  app.P.Plots().onClose = [&app] { RunCommand(app, "PlotsClosed", [&app] { PlotsClosed(app); }); };
  app.P.Plots().onSeekTime = [&app](double t) {
    RunCommand(app, "PlotSeek", [&app, t] { SeekToTime(app, t); });
  };
  app.P.Plots().onViewChanged = [&app](double t0, double t1) {
    RunCommand(app, "PlotView", [&app, t0, t1] { ShowRange(app, t0, t1); });
  };
  app.P.Plots().onExportRange = [&app](double t0, double t1) {
    // The range in view is passed on, so the export dialog opens with it as two times; the menu's
    // ExportVideo passes none.
    RunCommand(app, "PlotExport", [&app, t0, t1] { ExportRangeVideo(app, std::pair{t0, t1}); });
  };
  app.P.Plots().onSeekStep = [&app](std::int64_t jt) {
    RunCommand(app, "ImpactSeek", [&app, jt] { SeekToImpact(app, jt); });
  };
  app.P.Plots().onBaseChosen = [&app](std::size_t index) {
    RunCommand(app, "ChooseBase", [&app, index] { ChooseBase(app, index); });
  };
  // A recent run chosen, or a file dropped on either window, opens as File > Open would.
  const auto openFile = [&app](const std::string& path) {
    // The path is captured by reference, so the command has to run before this callback returns;
    // putting it off would need a copy.
    RunCommand(app, "OpenRunFile", [&app, &path] { OpenRunFile(app, path); });
  };
  main.onOpenFile = openFile;
  app.P.Video().onOpenFile = openFile;
  auto& runs = app.P.Runs();
  runs.onOpenRun = [&app](const std::string& path) {
    RunCommand(app, "OpenListedRun", [&app, &path] { OpenListedRun(app, path); });
  };
  runs.onCompare = [&app](const std::vector<std::string>& files) {
    RunCommand(app, "CompareRuns", [&app, &files] { CompareListedRuns(app, files); });
  };
  runs.onSaveCsv = [&app] { RunCommand(app, "SaveRunsCsv", [&app] { SaveSeriesCsv(app); }); };
  runs.onClose = [&app] { RunCommand(app, "RunsClosed", [&app] { RunsClosed(app); }); };
  main.onRecentMenuShown = [&app] {
    RunCommand(app, "ShowRecentRuns", [&app] { ShowRecentRuns(app); });
  };
  // The recent runs and the status are shown once here, as no event has filled them yet.
  ShowRecentRuns(app);
  ShowStatus(app);
  // The App constructor made the timers; this only says what a tick does and starts neither.
  app.Video.Timer->onTimeout = [&app] {
    RunCommand(app, "PlaybackTick", [&app] { PlaybackTick(app); });
  };
  app.Follow.Timer->onTimeout = [&app] {
    RunCommand(app, "FollowTick", [&app] { LookAtHistory(app); });
  };
}

// With no run shown the command ends after the open is asked for: playing then takes a second Go.
void PlayOrOpen(App& app) {
  if (!app.Shown.Any()) {
    OpenRun(app);  // nothing to play yet
    return;
  }
  Go(app);
}

// A cancelled dialog changes nothing. Text that does not parse and a number out of range get the
// same message, and the old multiplier stays.
void AskMultiplier(App& app) {
  const auto text = app.P.AskMultiplier(MultiplierText(app.Video.TimeMultiplier));
  if (!text) {
    return;
  }
  const auto value = ParseMultiplier(*text);
  if (value && MultiplierInRange(*value)) {
    SetMultiplier(app, *value);
  } else {
    app.messages.Report(kMultiplierError,
                        std::string(kMultiplierError) + "\n" + kMultiplierAllowed);
  }
}

void PlayFaster(App& app) {
  // Halving and doubling a single are exact, so + then - gives the multiplier back.
  const auto m = static_cast<float>(double{app.Video.TimeMultiplier} / 2);
  // A step past the limit is dropped, not cut to the limit. Going 1, 0.5, 0.25 and back retraces
  // the same values; a cut value would double to something else.
  if (m >= kFastestMultiplier) {
    SetMultiplier(app, m);
  }
}

void PlaySlower(App& app) {
  const auto m = static_cast<float>(double{app.Video.TimeMultiplier} * 2);
  // The limit itself can be reached, as equality passes; beyond it the key does nothing.
  if (m <= kSlowestMultiplier) {
    SetMultiplier(app, m);
  }
}

// The platform is asked to end last, after the playback, the jobs named here and the follow timer
// have been told to stop.
void Quit(App& app) {
  StopPlayback(app);
  // The jobs under way stop (the platform waits for their workers before the program ends: a
  // cache entry of the runs table is renamed into place whole or not at all, and an export leaves
  // nothing behind).
  CancelOpen(app);
  CancelRangeJobs(app);
  CancelRunsTable(app);
  // Does nothing when no export runs, so no test is needed here; otherwise it also hides the
  // progress window.
  CancelExport(app);
  app.Follow.Timer->Stop();
  app.P.Quit();
}

}  // namespace vrd
