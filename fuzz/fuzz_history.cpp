// Fuzz target: the time-history reader (open, step times, single steps, block passes), the
// smoothed track, and the frames of the sample boat drawn from the fuzzed steps: the first,
// a middle and the last step, then a few seconds of playback.
#include <cstddef>
#include <cstdint>

#include "harness.h"
#include "viewer/playback_control.h"
#include "viewer/time_nav.h"

using namespace vrd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  scratch.Write("H.PTS", fuzz::AsText(data, size));
  static const fuzz::SampleScene sample = fuzz::MakeSampleScene();

  platform::HeadlessPlatform platform;
  App app(platform);
  app.Run = sample.Run;
  app.Boat = sample.Boat;
  app.BoatLoaded = true;
  app.Hull = sample.Hull;
  app.Stations = sample.Stations;
  app.Sea = sample.Sea;
  platform.timer.onTimeout = [&] {
    fuzz::ViewerCommand(app, platform, [&] { PlaybackTick(app); });
  };

  const std::string base = (scratch.Folder() / "H").string();
  fuzz::ViewerCommand(app, platform, [&] {
    // As the viewer opens it: one pass for the step times and the track's inputs.
    if (OpenHistory(app.History, base, app.messages,
                    {TrackFiller(app.Video.TrackPass, kTrackWindow)}) != OpenResult::Opened) {
      return;
    }
    ResetStepRange(app);
    ShowStepRange(app);
    SetUpVideo(app);
    DrawStep(app, app.State.CurrentJT);
  });
  if (!app.State.VideoReady) {
    return 0;
  }
  const int last = app.History.Header.LastStep;
  for (const int jt : {0, last / 2, last}) {
    fuzz::ViewerCommand(app, platform, [&] { SeekToStep(app, jt); });
  }
  fuzz::ViewerCommand(app, platform, [&] { SeekToStep(app, 0); });
  fuzz::ViewerCommand(app, platform, [&] { Go(app); });
  platform.Advance(1500);
  fuzz::ViewerCommand(app, platform, [&] { Stop(app); });
  return 0;
}
