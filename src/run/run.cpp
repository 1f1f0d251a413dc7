// Loading a run; see run.h.
#include "run/run.h"

#include <algorithm>
#include <system_error>

#include "core/errors.h"
#include "core/text.h"

#include "core/regular_file.h"
#include "files/case_text.h"
#include "files/data_files.h"
#include "files/names.h"
#include "video/track.h"

namespace vrd {

namespace {

// The steps a pass has read, summed over its parts, reported to `progress`.
StepFiller ProgressFiller(const LoadControl& control, std::atomic<std::int64_t>& done,
                          std::int64_t& total) {
  return StepFiller{[&total](const TimeHistory&, std::int64_t first, std::int64_t last, int) {
                      total = last - first + 1;
                    },
                    [&control, &done, &total](int, const StepBlock& b) {
                      if (control.Cancel != nullptr && control.Cancel->load()) {
                        throw LoadCancelled();
                      }
                      const std::int64_t now = done += static_cast<std::int64_t>(b.Count);
                      if (control.Progress) {
                        control.Progress(now, total);
                      }
                    }};
}

void StopIfCancelled(const LoadControl& control) {
  if (control.Cancel != nullptr && control.Cancel->load()) {
    throw LoadCancelled();
  }
}

}  // namespace

std::string LoadFailure(const std::exception& e, const std::filesystem::path& vrd,
                        const std::vector<std::string>& log) {
  if (dynamic_cast<const RunNotLoaded*>(&e) != nullptr) {
    const std::string kind = e.what();
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
      if (it->compare(0, kind.size(), kind) == 0) {
        return MessageLine(*it);
      }
    }
    return kind + ": " + vrd.string();
  }
  if (dynamic_cast<const OldHistoryFormat*>(&e) != nullptr) {
    return std::string(kOldFormat) + ": " + FullPath(ResolvePath(RunBase(vrd.string()) + ".PTS"));
  }
  if (dynamic_cast<const InOutError*>(&e) != nullptr) {
    return MessageLine(e.what());
  }
  return MessageLine(vrd.string() + ": " + e.what());
}

std::vector<std::filesystem::path> RunFilesIn(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    throw InOutError("Not a folder", folder.string());
  }
  std::vector<fs::path> runs;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (Upper(it->path().extension().string()) == ".VRD" && it->is_regular_file(typeEc)) {
      runs.push_back(it->path());
    }
  }
  if (ec) {
    throw InOutError("Cannot list the folder (" + ec.message() + ")", folder.string());
  }
  std::sort(runs.begin(), runs.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });
  return runs;
}

LoadedRun LoadRun(const std::filesystem::path& vrd, Messages& messages,
                  const LoadControl& control) {
  LoadedRun run;
  run.File = vrd;
  run.Base = RunBase(vrd.string());
  run.Name = std::filesystem::path(run.Base).filename().string();
  const std::filesystem::path folder = std::filesystem::path(run.Base).parent_path();

  ReadRunFile(ResolvePath(run.Base + ".VRD"), run.Params);

  // Any folder stored in the run file is ignored: the boat is looked up beside the run. A name
  // that exists but is not a regular file (a FIFO, a folder) is refused by the reader with an
  // error that names it.
  const std::string boatName = FileNameOnly(BoatFileName(run.Params));
  run.BoatPath = ResolveName(folder, boatName);
  std::error_code ec;
  if (boatName.empty() || !std::filesystem::exists(run.BoatPath, ec)) {
    messages.Report(kBoatNotFound, std::string(kBoatNotFound) + "\n" +
                                       (boatName.empty() ? "(the run names no boat file)"
                                                         : FullPath(run.BoatPath)));
    throw RunNotLoaded(kBoatNotFound);
  }
  BoatRecord boat{};
  ReadBoatFile(run.BoatPath, boat);
  run.BoatAsRead = boat;
  run.SplineName = SplineName(boat);
  StopIfCancelled(control);

  // One pass over the history: the step times, the smoothed track's inputs, the caller's
  // fillers, and the progress (which also looks for a cancel at every block).
  TrackInputs track;
  std::atomic<std::int64_t> done{0};
  std::int64_t total = 0;
  std::vector<StepFiller> fillers{TrackFiller(track, kTrackWindow)};
  fillers.insert(fillers.end(), control.Fillers.begin(), control.Fillers.end());
  fillers.push_back(ProgressFiller(control, done, total));
  switch (OpenHistory(run.History, run.Base, messages, fillers)) {
    case OpenResult::Opened:
      break;
    case OpenResult::NoFile: {
      // The description is read even so, as its message belongs to the same open.
      ReadCaseText(run.Base, messages);
      messages.Report(kMissingPth,
                      std::string(kMissingPth) + "\n" + FullPath(ResolvePath(run.Base + ".PTS")));
      throw RunNotLoaded(kMissingPth);
    }
    case OpenResult::OldFormat:
      throw OldHistoryFormat(kOldFormat);
  }
  // The first step is read once more for its index check, as every step shown is.
  float values[kValuesPerStep] = {};
  ReadStep(run.History, 0, values, messages);

  // The description only describes the run: without it the run still loads.
  CaseText text = ReadCaseText(run.Base, messages);
  run.CaseText = std::move(text.Text);
  run.HasCaseText = text.Read;

  run.Scene = PrepareScene(
      run.Params, boat,
      SplineSource{folder, FileNameOnly(run.SplineName), BoatFileName(run.Params)}, messages);
  StopIfCancelled(control);
  run.TrackX = FinishTrack(kTrackWindow, run.History, std::move(track), messages);
  return run;
}

}  // namespace vrd
