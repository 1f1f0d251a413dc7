// Playback control: setting up and closing the video window, drawing one step on it, and the
// playback that the Go and Stop commands start and end and the timer drives.
#pragma once

#include "viewer/app.h"

namespace vrd {

// Delay of the first tick after Go, ms.
inline constexpr int kFirstTickMs = 300;
// While a followed run's playback waits at its last step, it looks for new steps this often, ms.
inline constexpr int kFollowWaitMs = 100;

// The video window for the runs shown: its frame bitmaps, the window shown, Go and Stop enabled.
void SetUpVideo(App& app);

// Draws step jt with a still camera and shows it (showing the video window again if the user
// closed it).
void DrawStep(App& app, int jt);
void ShowVideo(App& app);
// A listener of the current step: a step the user moved to is drawn.
void VideoFollowsStep(App& app, StepCause cause);
// The video window changed size: the frame on screen is drawn again on its new canvas.
void VideoResized(App& app);

// The menu commands Go (start, or stop while playing; from the first step when the current one
// is the last) and Stop (stop and make the step on screen current). Both need a run shown.
void Go(App& app);
void Stop(App& app);
// A new time multiplier (> 0): the playback, when it runs, goes on at its pace.
void SetMultiplier(App& app, float multiplier);
// The user closed the video window: the playback stops there.
void VideoClosed(App& app);

void StartPlayback(App& app, int jt);
void StopPlayback(App& app);
// A tick of the playback timer: shows the frame prepared at the previous tick and prepares the
// next one at least 40 ms of display time later, or ends the run at its last step.
void PlaybackTick(App& app);

}  // namespace vrd
