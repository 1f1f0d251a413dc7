// Fuzz target: the time-history reader (open, step times, single steps, block passes), the
// smoothed track, and the frames of the sample boat drawn from the fuzzed steps: the run loaded
// as the viewer loads it, then the first, a middle and the last step, and a few seconds of
// playback.
#include <cstddef>
#include <cstdint>

#include "files/data_files.h"
#include "harness.h"
#include "support/fixtures.h"
#include "viewer/open.h"
#include "viewer/playback_control.h"
#include "viewer/time_nav.h"

using namespace vrd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  // The sample run and boat around the fuzzed history (a sinusoidal sea, so that the time of a
  // frame matters).
  static const fuzz::SampleScene sample = fuzz::MakeSampleScene();
  WriteRunFile(scratch.Folder() / "H.VRD", sample.Run);
  WriteBoatFile(scratch.Folder() / "SAMPLE.BOT", test::SampleBoat());
  scratch.Write("H.TXT", "A fuzzed history.\n");
  scratch.Write("H.PTS", fuzz::AsText(data, size));

  platform::HeadlessPlatform platform;
  App app(platform);
  ConnectCommands(app);
  app.Video.Timer->onTimeout = [&] {
    fuzz::ViewerCommand(app, platform, [&] { PlaybackTick(app); });
  };
  fuzz::ViewerCommand(app, platform,
                      [&] { OpenRunFile(app, (scratch.Folder() / "H.VRD").string()); });
  if (!app.Video.Ready) {
    return 0;
  }
  const int last = app.Shown.Run()->LastStep();
  for (const int jt : {0, last / 2, last}) {
    fuzz::ViewerCommand(app, platform, [&] { SeekToStep(app, jt); });
  }
  fuzz::ViewerCommand(app, platform, [&] { SeekToStep(app, 0); });
  fuzz::ViewerCommand(app, platform, [&] { Go(app); });
  platform.Advance(1500);
  fuzz::ViewerCommand(app, platform, [&] { Stop(app); });
  return 0;
}
