// The Open command and the preparation of the view; see open.h.
#include "viewer/open.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "core/errors.h"
#include "core/regular_file.h"
#include "core/text.h"
#include "files/data_files.h"
#include "files/names.h"
#include "viewer/playback_control.h"
#include "viewer/plots.h"
#include "viewer/time_nav.h"

namespace vrd {

using platform::Cursor;
using platform::LabelId;

namespace {

std::filesystem::path RunFolder(const App& app) {
  return std::filesystem::path(app.RunBaseText).parent_path();
}

}  // namespace

bool LoadBoatFile(App& app) {
  // Any folder stored in the run file is ignored: the boat is looked up beside the run.
  const std::string name = FileNameOnly(BoatFileName(app.Run));
  const auto path = ResolveName(RunFolder(app), name);
  // A name that exists but is not a regular file (a FIFO, a folder) is refused by the reader
  // with an error that names it.
  std::error_code ec;
  if (name.empty() || !std::filesystem::exists(path, ec)) {
    app.messages.Report(kBoatNotFound,
                        std::string(kBoatNotFound) + "\n" +
                            (name.empty() ? "(the run names no boat file)" : FullPath(path)));
    return false;
  }
  ReadBoatFile(path, app.Boat);
  app.BoatLoaded = true;
  app.SplineNameText = SplineName(app.Boat);
  return true;
}

bool IsRunFileName(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return ext == ".VRD";
}

void ShowNoRun(App& app) {
  auto& main = app.P.Main();
  main.SetCaption(kNoRunCaption);
  main.SetLabel(LabelId::TLowLbl, "");
  main.SetLabel(LabelId::AtLO, "");
  main.SetLabel(LabelId::TimeLbl, "_T = 0");
  main.SetLabel(LabelId::AtT, "at");
  main.SetLabel(LabelId::THiLbl, "");
  main.SetLabel(LabelId::AtHI, "");
  main.SetCaseText("");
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
  const bool shown = app.History.HistoryOpen && !app.History.StepTimes.empty();
  const int jt = app.State.CurrentJT;
  const double t = shown ? app.History.StepTimes[static_cast<std::size_t>(
                               std::clamp<std::int64_t>(jt, 0, app.History.Header.LastStep))]
                         : 0.0;
  OpenChosenRun(app, app.RunFile);
  if (!shown || !app.History.HistoryOpen) {
    return;
  }
  const int again = StepAtTime(app.History.StepTimes, jt, t);
  app.P.Main().SetTimeBarPosition(again);
  SeekToStep(app, again);
}

void OpenChosenRun(App& app, const std::string& file) {
  app.RunFile = file;

  if (app.State.VideoReady) {
    CloseVideo(app);
  }
  // The plots hold the history's step times: they let go first.
  ClosePlots(app);
  if (app.History.HistoryOpen) {
    CloseHistory(app.History);
  }
  // Until the new run has opened, nothing may name the run that was closed.
  ShowNoRun(app);
  app.RunBaseText = RunBase(file);
  app.P.SetCursor(Cursor::Busy);

  ReadRunFile(ResolvePath(app.RunBaseText + ".VRD"), app.Run);

  // A missing boat file keeps the boat read for the previous run; with none read since start
  // there is nothing to draw and the open ends here.
  if (!LoadBoatFile(app) && !app.BoatLoaded) {
    app.P.SetCursor(Cursor::Normal);
    return;
  }

  // One pass over the history fills the step times, the smoothed track's inputs and, when the
  // plots window will show the run, its curves. The track's inputs are kept only until the video
  // is set up, and let go however the open ends.
  app.Video.TrackPass = {};
  struct ReleaseTrackPass {
    VideoState& video;
    ~ReleaseTrackPass() { video.TrackPass = {}; }
  } release{app.Video};
  std::vector<StepFiller> fillers{TrackFiller(app.Video.TrackPass, kTrackWindow)};
  RunCurvesBuilder curves;
  const bool withCurves = PlotsWanted(app);
  if (withCurves) {
    fillers.push_back(curves.Filler());
  }
  switch (OpenHistory(app.History, app.RunBaseText, app.messages, fillers)) {
    case OpenResult::Opened:
      ResetStepRange(app);
      app.P.Main().SetCaption("PTHView -- " + app.History.HistoryBase);
      ShowStepRange(app);
      ShowCurrentLabels(app);
      app.P.SetCursor(Cursor::Normal);
      break;
    case OpenResult::NoFile:
      break;
    case OpenResult::OldFormat:
      app.P.Terminate();
      return;
  }

  // The case description only describes the run: without it the run still opens, and the case
  // box says that it is missing.
  const auto casePath = ResolvePath(app.RunBaseText + ".TXT");
  try {
    app.P.Main().SetCaseText(TextAsUtf8(ReadWholeFile(casePath)));
  } catch (const InOutError& e) {
    const std::string why = e.Fault() == kFileNotFound ? "" : " (" + e.Fault() + ")";
    const std::string full = FullPath(casePath);
    app.messages.Report("Cannot open file", "Cannot open file " + full + why);
    app.P.Main().SetCaseText("No case description: " + full + why);
  }

  if (app.History.HistoryBase.empty()) {
    app.messages.Report(kMissingPth, std::string(kMissingPth) + "\n" +
                                         FullPath(ResolvePath(app.RunBaseText + ".PTS")));
    ShowNoRun(app);
    app.P.SetCursor(Cursor::Normal);
    return;
  }
  app.P.SetCursor(Cursor::Normal);
  app.P.Main().SetCaption("Current Run Name = " + app.RunBaseText);
  PrepareView(app);
  SetUpPlots(app, withCurves ? &curves : nullptr);
  RememberRun(app, FullPath(file));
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

void PrepareView(App& app) {
  const SplineSource source{RunFolder(app), FileNameOnly(app.SplineNameText),
                            BoatFileName(app.Run)};
  PrepareHull(app.Boat, app.Tables, source, app.messages);
  SetUpSea(app.Run, app.Sea, app.messages);
  DeriveRunConstants(app.Boat, app.Run, app.Hull);
  FillStationTable(app.Boat, app.Tables, app.Stations, app.messages);
  SetUpVideo(app);
  DrawStep(app, app.State.CurrentJT);
}

}  // namespace vrd
