// The video window, frame drawing and playback; see video.h.
#include "viewer/video.h"

#include <string>

#include "files/errors.h"
#include "video/playback.h"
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

// The time and the values of step jt that its frame draws (position, height, pitch and the
// surface tilt when it applies) or prints (speed, acceleration) must be numbers: a NaN or an
// infinity in the file refuses the frame with the file's name and the value, never reaching
// the picture or its text line.
void RequireDrawable(const App& app, int jt, double T, const float* v, const Tilt& tilt) {
  RequireFiniteStepValue(app.History, jt, "T", T);
  for (const int k : {0, 2, 3, 6, 7}) {
    RequireFiniteStepValue(app.History, jt, "Values[" + std::to_string(k) + "]", v[k]);
  }
  RequireFiniteStepValue(app.History, jt, "Values[8]", tilt.m);
  RequireFiniteStepValue(app.History, jt, "Values[9]", tilt.x1);
  RequireFiniteStepValue(app.History, jt, "Values[10]", tilt.x2);
}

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
  float v[kValuesPerStep] = {};
  const double T = ReadStep(app.History, jt, v, app.messages);
  const Tilt tilt = ChooseTilt(v, kStillTiltLimit);
  RequireDrawable(app, jt, T, v, tilt);
  BuildFrame(app.MakeScene(), T, 0.0f, v[6], v[0], v[3], tilt, app.Video.List, app.messages);
  RenderFrame(app.Video.List, T, v[2], v[7], app.P.Video().Frame(), app.messages);
  app.P.Video().Present();
  app.State.PlaybackJT = jt;
  app.Video.LastFrameTime = T;
}

void RenderFrame(const DisplayList& list, double T, double accel, double speed,
                 platform::Canvas& canvas, Messages& messages) {
  canvas.Clear();
  const int n = std::min(list.Count, kDisplayListCapacity);
  int i = 0;
  while (i < n && list.Entries[static_cast<std::size_t>(i)].x != kListEnd) {
    const DisplayPoint opener = list.Entries[static_cast<std::size_t>(i++)];
    if (opener.x != kOpenMarker) {
      messages.Report("Disp Err 1");
    }
    if (opener.y != kOpenMarker) {
      canvas.SetPenColor(static_cast<std::uint32_t>(opener.y));
    }
    bool first = true;
    while (i < n && list.Entries[static_cast<std::size_t>(i)].x != kEndMarker) {
      const Pixel p = ToPixel(list.Entries[static_cast<std::size_t>(i++)]);
      if (first) {
        canvas.MoveTo(p.px, p.py);
        first = false;
      } else {
        canvas.LineTo(p.px, p.py);
      }
    }
    ++i;  // past the end marker
  }
  canvas.TextOut(250, 20, FrameText(T, accel, speed));
}

void GoClick(App& app) {
  if (!app.State.VideoReady) {
    return;
  }
  StartPlayback(app, app.State.CurrentJT);
}

void Stop1Click(App& app) {
  if (!app.State.VideoReady) {
    return;
  }
  StopPlayback(app);
  GoToStep(app, app.State.PlaybackJT);
  app.P.Main().SetTimeBarPosition(app.State.CurrentJT);
}

void StartPlayback(App& app, int jt) {
  if (!app.Video.Playing && jt < app.History.Header.LastStep) {
    float v[kValuesPerStep] = {};
    ReadStep(app.History, jt, v, app.messages);
    app.Video.Playing = true;
    DrawStep(app, jt);
    app.Video.TrackOffset = app.Video.TrackX[static_cast<std::size_t>(jt)] - v[6];
    app.P.PlaybackTimer().Start(kFirstTickMs);
  } else {
    StopPlayback(app);
  }
}

void StopPlayback(App& app) {
  app.P.PlaybackTimer().Stop();
  app.Video.Playing = false;
}

void Timer1Timer(App& app) {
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
  float v[kValuesPerStep] = {};
  const double T = ReadStep(app.History, next.JT, v, app.messages);
  const Tilt tilt = ChooseTilt(v, kPlaybackTiltLimit);
  RequireDrawable(app, next.JT, T, v, tilt);
  app.P.PlaybackTimer().SetInterval(next.IntervalMs);
  app.Video.LastFrameTime = T;
  const float s = CameraShift(v[6], app.Video.TrackX[static_cast<std::size_t>(next.JT)],
                              app.Video.TrackOffset, app.Boat.Length);
  BuildFrame(app.MakeScene(), T, s, v[6], v[0], v[3], tilt, app.Video.List, app.messages);
  RenderFrame(app.Video.List, T, v[2], v[7], app.P.Video().Frame(), app.messages);
}

}  // namespace vrd
