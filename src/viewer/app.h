// The viewer's one owner object: every record of the open run, the viewer state shared by the
// main window and the video, and the platform the application talks to. A test makes a fresh
// App on the headless platform; the program makes one on the Qt platform.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/run_plots.h"
#include "core/messages.h"
#include "files/history.h"
#include "files/records.h"
#include "hull/hull.h"
#include "platform/platform.h"
#include "sea/sea.h"
#include "video/frame.h"
#include "video/track.h"

namespace vrd {

// The current step, the range the time bar covers and the flags that the main window and the
// video share.
struct ViewerState {
  std::int32_t CurrentJT = 0;   // the current step; the time bar follows it
  std::int32_t LowJT = 0;       // first step covered by the time bar
  std::int32_t HighJT = 0;      // last step covered by the time bar (LastStep)
  std::int32_t Stride = 0;      // page step of the time bar is 20 x Stride
  double CurrentTime = 0;       // s, time of CurrentJT as shown in TimeLbl
  std::int32_t PlaybackJT = 0;  // the step the video drew or prepared last
  std::int32_t ShownJT = 0;     // the step whose frame the video window shows
  bool VideoReady = false;      // the video window is set up
  float TimeMultiplier = 1.0f;  // > 0; larger is slower
};

// The video window's own state.
struct VideoState {
  TrackInputs TrackPass;         // the smoothing's inputs from the open's pass, until set-up
  std::vector<float> TrackX;     // ft, smoothed track per step (while the video is set up)
  Frame Current;                 // the frame last built (drawn, or prepared for the next tick)
  double LastFrameTime = 0;      // s, time of the step last drawn or prepared
  bool Playing = false;          // the playback timer runs
  float TrackOffset = 0;         // ft, TrackX minus position at the step playback started
  bool FrameInProgress = false;  // a frame is being built (a message box may be open in it)
};

struct ExportJob;

struct App {
  explicit App(platform::Platform& platform);
  ~App();  // cancels a running export and waits for it
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  platform::Platform& P;
  Messages messages;  // shown through P.ShowMessage, counted per command

  RunParams Run{};
  BoatRecord Boat{};
  bool BoatLoaded = false;  // a boat file has been read since start
  std::string SplineNameText;
  SplineTables Tables{};
  HullModel Hull{};
  StationTable Stations{};
  SeaModel Sea{};
  TimeHistory History;
  ViewerState State;
  VideoState Video;
  RunCurves Curves;         // the plots' curves of the open run, once the plots have shown it
  bool PlotsShown = false;  // the plots window holds Curves and the run's step times
  // The time range (s) whose statistics the plots window shows, while it shows any.
  std::optional<std::pair<double, double>> StatsRange;
  std::string RunFile;                        // the run file chosen last (File > Reload opens it)
  std::string RunBaseText;                    // the chosen run file's path without its extension
  std::set<std::string> InternalErrorsShown;  // each program error is shown once
  std::unique_ptr<ExportJob> Export;          // the export running or last finished
  platform::ExportChoice LastExport;          // the export dialog's last answer
  std::string LastExportRun;                  // the run it was given for

  Scene MakeScene() const;
  // The camera of the running playback: following the smoothed track from where it started.
  Camera PlaybackCamera() const;
};

}  // namespace vrd
