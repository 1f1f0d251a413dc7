// Playback control; see playback_control.h.
#include "viewer/playback_control.h"

#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "video/playback.h"
#include "video/render.h"
#include "viewer/status.h"
#include "viewer/time_nav.h"

namespace vrd {

using platform::Cursor;
using platform::MenuItem;

namespace {

// Lateness (ms) past which a playback frame restarts the pace instead of catching up.
constexpr double kResyncMs = 500;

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

// Draws the frames of `frame` onto the video window's canvases, a panel per run (each with its
// run's name when runs are compared).
void RenderShown(App& app, const StackFrame& frame) {
  for (std::size_t i = 0; i < frame.Panels.size(); ++i) {
    const std::string name = app.Shown.Comparing() ? app.Shown.Stack.Runs[i]->Name : std::string();
    RenderPanel(frame.Panels[i], name, app.P.Video().Frame(i), app.messages);
  }
}

}  // namespace

void SetUpVideo(App& app) {
  auto& video = app.P.Video();
  video.SetPanels(app.Shown.Stack.Size());
  video.CreateFrame();
  // A new video: the playback's state starts afresh, its multiplier and timer stay.
  VideoState& v = app.Video;
  v.Ready = true;
  v.Current = {};
  v.OnScreen = {};
  v.Playing = false;
  v.Cameras.clear();
  v.FrameInProgress = false;
  v.Anchored = false;
  video.Show();
  app.P.Main().EnableMenuItem(MenuItem::Go, true);
  app.P.Main().EnableMenuItem(MenuItem::Stop, true);
}

void DrawStep(App& app, int jt) {
  if (app.Video.FrameInProgress) {
    return;
  }
  FrameGuard guard(app.Video);
  app.Video.Current = PrepareStack(app.Shown.Stack, jt, {}, TiltRule::Still, app.messages);
  RenderShown(app, app.Video.Current);
  ShowVideo(app);
  app.P.Video().Present();
  app.Video.OnScreen = app.Video.Current;
  // A step drawn during playback is where the playback goes on from, at its own pace.
  app.Video.Anchored = false;
}

void VideoFollowsStep(App& app, StepCause cause) {
  if (cause == StepCause::Moved && app.Video.Ready) {
    DrawStep(app, app.Steps.CurrentJT);
  }
}

void VideoResized(App& app) {
  // A frame being built renders into the new canvas when it is done.
  if (!app.Video.Ready || app.Video.FrameInProgress) {
    return;
  }
  FrameGuard guard(app.Video);
  // During playback the canvas holds the frame the next tick shows: that one is drawn at the new
  // size. Stopped, the window shows the frame on screen, which is not the one prepared last when
  // the playback stopped between two ticks.
  if (app.Video.Playing) {
    RenderShown(app, app.Video.Current);
    return;
  }
  RenderShown(app, app.Video.OnScreen);
  app.P.Video().Present();
}

void ShowVideo(App& app) {
  // The user may have closed the window; drawing a step or Go brings it back.
  if (!app.P.Video().Visible()) {
    app.P.Video().Show();
  }
}

void Go(App& app) {
  if (!app.Video.Ready) {
    return;
  }
  if (app.Video.Playing) {
    Stop(app);  // Go while playing stops, as Stop does
    return;
  }
  if (app.Steps.CurrentJT >= app.Shown.LastStep()) {
    // At the end of the run Go plays it again from its first step.
    SetCurrentStep(app, app.Steps.LowJT, StepCause::Followed);
  }
  StartPlayback(app, app.Steps.CurrentJT);
}

void Stop(App& app) {
  if (!app.Video.Ready) {
    return;
  }
  StopPlayback(app);
  FollowShownStep(app);
}

void SetMultiplier(App& app, float multiplier) {
  app.Video.TimeMultiplier = multiplier;
  // The playback goes on at the new pace from the frame it shows next.
  app.Video.Anchored = false;
  ShowStatus(app);
}

void VideoClosed(App& app) {
  if (app.Video.Playing) {
    Stop(app);
  }
}

void StartPlayback(App& app, int jt) {
  if (!app.Video.Playing && jt < app.Shown.LastStep()) {
    if (app.Video.FrameInProgress) {
      return;  // a message box of the frame being built is open; its step is not drawn yet
    }
    app.Video.Playing = true;
    app.P.Plots().SetPlaying(true);
    ShowStatus(app);
    DrawStep(app, jt);
    app.Video.Cameras = FollowStack(app.Shown.Stack, app.Video.Current);
    app.Video.Timer->Start(kFirstTickMs);
  } else {
    StopPlayback(app);
  }
}

void StopPlayback(App& app) {
  app.Video.Timer->Stop();
  app.Video.Playing = false;
  app.P.Plots().SetPlaying(false);
  ShowStatus(app);
}

void PlaybackTick(App& app) {
  if (!app.Video.Playing || app.Video.FrameInProgress) {
    return;
  }
  FrameGuard guard(app.Video);
  app.P.Video().Present();  // the frame prepared at the previous tick
  VideoState& v = app.Video;
  v.OnScreen = v.Current;
  // The time bar, the labels and the plots' cursor follow the frame on screen, so that a click
  // on the bar moves on from where the picture is.
  SetCurrentStep(app, v.OnScreen.JT, StepCause::Followed);
  // Each frame is due when its run time comes, counted from the anchor: drawing time never adds
  // up, and a frame that is late skips the steps whose time has passed.
  const std::int64_t now = app.P.NowMs();
  const double m = v.TimeMultiplier;
  // A frame shown far later than it was due (a message box was open, the machine slept) starts
  // the pace again from itself rather than jumping over the run time that passed meanwhile.
  if (v.Anchored &&
      static_cast<double>(now - v.AnchorMs) - 1000.0 * m * (v.Current.T - v.AnchorT) > kResyncMs) {
    v.Anchored = false;
  }
  if (!v.Anchored) {
    v.Anchored = true;
    v.AnchorMs = now;
    v.AnchorT = v.Current.T;
  }
  const double runTimeNow = v.AnchorT + static_cast<double>(now - v.AnchorMs) / (1000.0 * m);
  auto next = NextStackFrame(app.Shown.Stack, v.Current, v.Cameras, v.TimeMultiplier, app.messages,
                             runTimeNow);
  if (!next && app.Follow.On) {
    // The last step held has been shown: the playback waits there for the steps still being
    // written (Stop ends it), looking again at every tick.
    v.Timer->SetInterval(kFollowWaitMs);
    return;
  }
  if (!next) {
    // The last step has just been shown.
    StopPlayback(app);
    FollowShownStep(app);
    return;
  }
  v.Current = std::move(*next);
  const double due = static_cast<double>(v.AnchorMs) + 1000.0 * m * (v.Current.T - v.AnchorT);
  const double wait = std::nearbyint(due - static_cast<double>(now));
  v.Timer->SetInterval(wait >= 1 ? (wait < INT_MAX ? static_cast<int>(wait) : INT_MAX) : 1);
  RenderShown(app, app.Video.Current);
}

}  // namespace vrd
