// Fuzz target: the whole Open of the headless viewer on a fuzzed run, then the first, a middle
// and the last step drawn, a second and a half of playback, and a good run opened after it.
// The input holds the run file, the boat file, the time history and the offset table, in
// that order, separated by kPartSeparator; missing parts are missing files.
#include <cstddef>
#include <cstdint>

#include "files/data_files.h"
#include "files/names.h"
#include "harness.h"
#include "support/fixtures.h"
#include "viewer/open.h"
#include "viewer/playback_control.h"
#include "viewer/time_nav.h"

using namespace vrd;

namespace {

// A small good run in a folder of its own, written once: after any fuzzed run it must open.
std::filesystem::path GoodRun() {
  static const std::filesystem::path vrd = [] {
    const auto folder = fuzz::Scratch::Get().Folder().parent_path() /
                        (fuzz::Scratch::Get().Folder().filename().string() + "-good");
    std::filesystem::create_directories(folder);
    return test::WriteRunFiles(folder, "GOOD", test::SampleRun(), test::SampleBoat(),
                               test::SteadySteps(12, 0.1));
  }();
  return vrd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size));
  const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string_view(); };

  // The boat and the table go under the names their referrers give, when those can be files.
  scratch.Write("R.TXT", "A fuzzed case.\n");
  if (parts.size() > 1) {
    RunParams run{};
    if (fuzz::OurErrorsOnly([&] { ReadRunFile(scratch.Write("R.VRD", part(0)), run); })) {
      const std::string boatName = FileNameOnly(BoatFileName(run));
      if (fuzz::CreatableName(boatName)) {
        const auto boatPath = scratch.Write(boatName, part(1));
        BoatRecord boat{};
        if (parts.size() > 3 && fuzz::OurErrorsOnly([&] { ReadBoatFile(boatPath, boat); })) {
          const std::string tableName = FileNameOnly(SplineName(boat));
          if (fuzz::CreatableName(tableName)) {
            scratch.Write(tableName, part(3));
          }
        }
      }
    }
  }
  if (parts.size() > 2) {
    scratch.Write("R.PTS", part(2));
  }
  scratch.Write("R.VRD", part(0));

  platform::HeadlessPlatform platform;
  App app(platform);
  app.Video.Timer->onTimeout = [&] {
    fuzz::ViewerCommand(app, platform, [&] { PlaybackTick(app); });
  };
  platform.runFiles.push_back((scratch.Folder() / "R.VRD").string());
  fuzz::ViewerCommand(app, platform, [&] { OpenRun(app); });
  if (platform.terminated) {
    return 0;  // "OLD PTH FILE FORMAT, MUST CONVERT" ends the program
  }
  if (app.Video.Ready) {
    const int last = app.Shown.Run()->LastStep();
    for (const int jt : {0, last / 2, last}) {
      fuzz::ViewerCommand(app, platform, [&] { SeekToStep(app, jt); });
    }
    fuzz::ViewerCommand(app, platform, [&] { SeekToStep(app, 0); });
    fuzz::ViewerCommand(app, platform, [&] { Go(app); });
    platform.Advance(1500);
    fuzz::ViewerCommand(app, platform, [&] { Stop(app); });
  }

  // The viewer keeps running: a good run opens and shows its first frame.
  platform.messages.clear();
  platform.runFiles.push_back(GoodRun().string());
  fuzz::ViewerCommand(app, platform, [&] { OpenRun(app); });
  if (!app.Video.Ready || !platform.messages.empty()) {
    fuzz::Fail("a good run does not open after the fuzzed one" +
               (platform.messages.empty() ? std::string() : ": " + platform.messages.front()));
  }
  return 0;
}
