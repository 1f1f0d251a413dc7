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

// Draws step jt with a still camera and shows it (showing the video window again if the user
// closed it); PlaybackJT, ShownJT and LastFrameTime follow it.
void DrawStep(App& app, int jt);
void ShowVideo(App& app);
// The video window changed size: the frame last built is drawn again on its new canvas.
void VideoResized(App& app);

// The menu commands Go (start, or stop while playing; from the first step when the current one
// is the last; File > Open when no run is loaded) and Stop (stop and make the step on screen
// current).
void Go(App& app);
void Stop(App& app);
// Makes the step whose frame is on screen current: labels and time bar.
void FollowShownStep(App& app);
// The user closed the video window: the playback stops there.
void VideoClosed(App& app);

void StartPlayback(App& app, int jt);
void StopPlayback(App& app);
// A tick of the playback timer: shows the frame prepared at the previous tick and prepares the
// next one at least 40 ms of display time later, or ends the run at its last step.
void PlaybackTick(App& app);

}  // namespace vrd
