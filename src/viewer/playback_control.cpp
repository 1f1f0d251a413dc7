// Playback control; see playback_control.h.
#include "viewer/playback_control.h"

#include "core/errors.h"
#include "video/playback.h"
#include "video/render.h"
#include "video/track.h"
#include "viewer/open.h"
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
  // The open's pass over the history has gathered the smoothing's inputs.
  app.Video.TrackX =
      FinishTrack(kTrackWindow, app.History, std::move(app.Video.TrackPass), app.messages);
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
  app.Video.TrackPass = {};
}

void DrawStep(App& app, int jt) {
  if (app.Video.FrameInProgress) {
    return;
  }
  FrameGuard guard(app.Video);
  app.Video.Current =
      PrepareFrame(app.MakeScene(), app.History, jt, Camera{}, TiltRule::Still, app.messages);
  RenderFrame(app.Video.Current, app.P.Video().Frame(), app.messages);
  ShowVideo(app);
  app.P.Video().Present();
  app.State.PlaybackJT = jt;
  app.State.ShownJT = jt;
  app.Video.LastFrameTime = app.Video.Current.T;
}

void VideoResized(App& app) {
  // A frame being built renders into the new canvas when it is done.
  if (!app.State.VideoReady || app.Video.FrameInProgress) {
    return;
  }
  FrameGuard guard(app.Video);
  // The frame last built, drawn at the new size: while stopped it is the one on screen; during
  // playback it is the one the next tick shows.
  RenderFrame(app.Video.Current, app.P.Video().Frame(), app.messages);
  if (!app.Video.Playing) {
    app.P.Video().Present();
  }
}

void ShowVideo(App& app) {
  // The user may have closed the window; drawing a step or Go brings it back.
  if (!app.P.Video().Visible()) {
    app.P.Video().Show();
  }
}

void Go(App& app) {
  if (!app.State.VideoReady) {
    // Nothing to play yet: Go asks for a run as File > Open does.
    OpenRun(app);
    return;
  }
  if (app.Video.Playing) {
    Stop(app);  // Go while playing stops, as Stop does
    return;
  }
  if (app.State.CurrentJT >= app.History.Header.LastStep) {
    // At the end of the run Go plays it again from its first step.
    app.State.CurrentJT = app.State.LowJT;
    ShowCurrentLabels(app);
    app.P.Main().SetTimeBarPosition(app.State.CurrentJT);
  }
  StartPlayback(app, app.State.CurrentJT);
}

void Stop(App& app) {
  if (!app.State.VideoReady) {
    return;
  }
  StopPlayback(app);
  FollowShownStep(app);
}

void FollowShownStep(App& app) {
  // The step on screen becomes current, not the one prepared for the next tick.
  GoToStep(app, app.State.ShownJT);
  ShowCurrentLabels(app);
  app.P.Main().SetTimeBarPosition(app.State.CurrentJT);
}

void VideoClosed(App& app) {
  if (app.Video.Playing) {
    Stop(app);
  }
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
  app.State.ShownJT = app.Video.Current.JT;
  // The time bar and the labels follow the frame on screen (setting the bar raises no scroll
  // event), so that a click on the bar moves on from where the picture is.
  app.State.CurrentJT = app.State.ShownJT;
  ShowCurrentLabels(app);
  app.P.Main().SetTimeBarPosition(app.State.CurrentJT);
  const int last = app.History.Header.LastStep;
  const StepChoice next = ChooseNextStep(app.State.PlaybackJT, last, app.History.StepTimes,
                                         app.Video.LastFrameTime, app.State.TimeMultiplier);
  if (next.AtEnd) {
    // The last step has just been shown.
    StopPlayback(app);
    app.State.PlaybackJT = last;
    FollowShownStep(app);
    return;
  }
  app.State.PlaybackJT = next.JT;
  app.Video.Current = PrepareFrame(app.MakeScene(), app.History, next.JT, app.PlaybackCamera(),
                                   TiltRule::Playback, app.messages);
  app.P.PlaybackTimer().SetInterval(next.IntervalMs);
  app.Video.LastFrameTime = app.Video.Current.T;
  RenderFrame(app.Video.Current, app.P.Video().Frame(), app.messages);
}

}  // namespace vrd
