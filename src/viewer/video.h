// The video: setting up and closing the video window, drawing one step, rendering a display
// list onto a canvas, and the playback driven by the timer and the Go and Stop commands.
#pragma once

#include "platform/platform.h"
#include "video/frame.h"
#include "viewer/app.h"

namespace vrd {

// Smoothing window of the track the camera follows, s.
inline constexpr float kTrackWindow = 8.0f;
// Delay of the first tick after Go, ms.
inline constexpr int kFirstTickMs = 300;
// Values[8] above these turns the surface tilt off: for a still frame, and during playback.
inline constexpr float kStillTiltLimit = 1000.0f;
inline constexpr float kPlaybackTiltLimit = 50.0f;

void SetUpVideo(App& app);
void CloseVideo(App& app);

// Draws step jt with no camera shift and shows it; PlaybackJT and LastFrameTime follow it.
void DrawStep(App& app, int jt);

// Draws a display list and the text line onto a canvas: white, the polylines in their pen
// colours, the text at (250, 20). A malformed list shows "Disp Err 1" and is drawn regardless.
void RenderFrame(const DisplayList& list, double T, double accel, double speed,
                 platform::Canvas& canvas, Messages& messages);

void GoClick(App& app);
void Stop1Click(App& app);
void StartPlayback(App& app, int jt);
void StopPlayback(App& app);
void Timer1Timer(App& app);

}  // namespace vrd
