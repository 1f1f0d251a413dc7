// The Open command and the preparation of the view; see open.h.
#include "viewer/open.h"

#include <filesystem>

#include "core/errors.h"
#include "files/data_files.h"
#include "files/names.h"
#include "viewer/playback_control.h"
#include "viewer/time_nav.h"

namespace vrd {

using platform::Cursor;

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
    app.messages.Report("Boat File Not Found!");
    return false;
  }
  ReadBoatFile(path, app.Boat);
  app.BoatLoaded = true;
  app.SplineNameText = SplineName(app.Boat);
  return true;
}

void OpenRun(App& app) {
  if (app.State.VideoReady) {
    CloseVideo(app);
  }
  if (app.History.HistoryOpen) {
    CloseHistory(app.History);
  }

  const auto chosen = app.P.AskRunFile();
  if (!chosen) {
    return;
  }
  app.RunBaseText = RunBase(*chosen);
  app.P.SetCursor(Cursor::Busy);

  ReadRunFile(ResolvePath(app.RunBaseText + ".VRD"), app.Run);

  // A missing boat file keeps the boat read for the previous run; with none read since start
  // there is nothing to draw and the open ends here.
  if (!LoadBoatFile(app) && !app.BoatLoaded) {
    app.P.SetCursor(Cursor::Normal);
    return;
  }

  switch (OpenHistory(app.History, app.RunBaseText, app.messages)) {
    case OpenResult::Opened:
      ResetStepRange(app);
      app.P.Main().SetCaption("PTHView -- " + app.History.HistoryBase);
      ShowStepRange(app);
      app.P.SetCursor(Cursor::Normal);
      break;
    case OpenResult::NoFile:
      break;
    case OpenResult::OldFormat:
      app.P.Terminate();
      return;
  }

  const auto casePath = ResolvePath(app.RunBaseText + ".TXT");
  app.P.Main().SetCaseText("");
  std::string caseText;
  try {
    caseText = ReadWholeFile(casePath);
  } catch (const InOutError& e) {
    const std::string why = e.Fault() == kFileNotFound ? "" : " (" + e.Fault() + ")";
    app.messages.Report("Cannot open file", "Cannot open file " + casePath.string() + why);
    app.P.SetCursor(Cursor::Normal);
    return;
  }
  app.P.Main().SetCaseText(caseText);

  if (app.History.HistoryBase.empty()) {
    app.messages.Report("Missing PTH file");
    app.P.SetCursor(Cursor::Normal);
    return;
  }
  app.P.SetCursor(Cursor::Normal);
  app.P.Main().SetCaption("Current Run Name = " + app.RunBaseText);
  PrepareView(app);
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
