// Playback control; see playback_control.h.
#include "viewer/playback_control.h"

#include "core/errors.h"
#include "video/playback.h"
#include "video/render.h"
#include "viewer/time_nav.h"

namespace vrd {

using platform::Cursor;
using platform::MenuItem;

namespace {

// Marks a frame as being built. A message box opened while a frame is built runs a nested
// event loop in which timer ticks arrive; a tick that finds a frame in progress does nothing.
class FrameGuard {
 public:
  explicit FrameGuard(VideoState& v) : v_(v) { v_.FrameInProgress = true; }
  ~FrameGuard() { v_.FrameInProgress = false; }
  FrameGuard(const FrameGuard&) = delete;
  FrameGuard& operator=(const FrameGuard&) = delete;

 private:
  VideoState& v_;
};

}  // namespace

void SetUpVideo(App& app) {
  app.P.SetCursor(Cursor::Busy);
  auto& video = app.P.Video();
  video.CreateFrame();
  app.Video.TrackX = SmoothTrack(kTrackWindow, app.History, app.messages);
  app.State.VideoReady = true;
  video.Show();
  app.P.SetCursor(Cursor::Normal);
  app.P.Main().EnableMenuItem(MenuItem::Go, true);
  app.P.Main().EnableMenuItem(MenuItem::Stop, true);
}

void CloseVideo(App& app) {
  StopPlayback(app);
  auto& video = app.P.Video();
  video.FreeFrame();
  app.P.Main().EnableMenuItem(MenuItem::Go, false);
  app.P.Main().EnableMenuItem(MenuItem::Stop, false);
  video.Hide();
  app.State.VideoReady = false;
  app.Video.TrackX = {};
}

void DrawStep(App& app, int jt) {
  if (app.Video.FrameInProgress) {
    return;
  }
  FrameGuard guard(app.Video);
  app.Video.Current =
      PrepareFrame(app.MakeScene(), app.History, jt, Camera{}, TiltRule::Still, app.messages);
  RenderFrame(app.Video.Current, app.P.Video().Frame(), app.messages);
  app.P.Video().Present();
  app.State.PlaybackJT = jt;
  app.Video.LastFrameTime = app.Video.Current.T;
}

void Go(App& app) {
  if (!app.State.VideoReady) {
    return;
  }
  StartPlayback(app, app.State.CurrentJT);
}

void Stop(App& app) {
  if (!app.State.VideoReady) {
    return;
  }
  StopPlayback(app);
  GoToStep(app, app.State.PlaybackJT);
  app.P.Main().SetTimeBarPosition(app.State.CurrentJT);
}

void StartPlayback(App& app, int jt) {
  if (!app.Video.Playing && jt < app.History.Header.LastStep) {
    if (app.Video.FrameInProgress) {
      return;  // a message box of the frame being built is open; its step is not drawn yet
    }
    app.Video.Playing = true;
    DrawStep(app, jt);
    // TrackOffset = TrackX[jt] - Values[6]: the camera starts where the still frame stood.
    app.Video.TrackOffset = ToSingle(
        static_cast<double>(app.Video.TrackX[static_cast<std::size_t>(jt)]) - app.Video.Current.X);
    app.P.PlaybackTimer().Start(kFirstTickMs);
  } else {
    StopPlayback(app);
  }
}

void StopPlayback(App& app) {
  app.P.PlaybackTimer().Stop();
  app.Video.Playing = false;
}

void PlaybackTick(App& app) {
  if (!app.Video.Playing || app.Video.FrameInProgress) {
    return;
  }
  FrameGuard guard(app.Video);
  app.P.Video().Present();  // the frame prepared at the previous tick
  const int last = app.History.Header.LastStep;
  const StepChoice next = ChooseNextStep(app.State.PlaybackJT, last, app.History.StepTimes,
                                         app.Video.LastFrameTime, app.State.TimeMultiplier);
  if (next.AtEnd) {
    StopPlayback(app);
    app.State.PlaybackJT = last;
    GoToStep(app, last);
    app.P.Main().SetTimeBarPosition(last);
    return;
  }
  app.State.PlaybackJT = next.JT;
  Frame frame = PrepareFrame(app.MakeScene(), app.History, next.JT, app.PlaybackCamera(),
                             TiltRule::Playback, app.messages);
  app.P.PlaybackTimer().SetInterval(next.IntervalMs);
  app.Video.LastFrameTime = frame.T;
  app.Video.Current = std::move(frame);
  RenderFrame(app.Video.Current, app.P.Video().Frame(), app.messages);
}

}  // namespace vrd
