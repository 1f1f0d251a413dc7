// Playback control: setting up and closing the video window, drawing one step on it, and the
// playback that the Go and Stop commands start and end and the timer drives.
#pragma once

#include "viewer/app.h"

namespace vrd {

// Smoothing window of the track the camera follows, s.
inline constexpr float kTrackWindow = 8.0f;
// Delay of the first tick after Go, ms.
inline constexpr int kFirstTickMs = 300;

void SetUpVideo(App& app);
void CloseVideo(App& app);

// Draws step jt with a still camera and shows it; PlaybackJT and LastFrameTime follow it.
void DrawStep(App& app, int jt);

// The menu commands Go (start, or stop while playing) and Stop (stop and make the step last
// played current).
void Go(App& app);
void Stop(App& app);

void StartPlayback(App& app, int jt);
void StopPlayback(App& app);
// A tick of the playback timer: shows the frame prepared at the previous tick and prepares the
// next one at least 40 ms of display time later, or ends the run at its last step.
void PlaybackTick(App& app);

}  // namespace vrd
