// The viewer's one owner object: the run shown, the viewer state shared by the main window and
// the video, and the platform the application talks to. A test makes a fresh App on the
// headless platform; the program makes one on the Qt platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/run_plots.h"
#include "core/messages.h"
#include "platform/platform.h"
#include "run/run.h"
#include "video/frame.h"

namespace vrd {

// The current step, the range the time bar covers and the flags that the main window and the
// video share.
struct ViewerState {
  std::int32_t CurrentJT = 0;   // the current step; the time bar follows it
  std::int32_t LowJT = 0;       // first step covered by the time bar
  std::int32_t HighJT = 0;      // last step covered by the time bar (LastStep)
  std::int32_t Stride = 0;      // page step of the time bar is 20 x Stride
  double CurrentTime = 0;       // s, time of CurrentJT as shown in the labels
  std::int32_t PlaybackJT = 0;  // the step the video drew or prepared last
  std::int32_t ShownJT = 0;     // the step whose frame the video window shows
  bool VideoReady = false;      // the video window is set up
  float TimeMultiplier = 1.0f;  // > 0; larger is slower
};

// The video window's own state.
struct VideoState {
  Frame Current;                 // the frame last built (drawn, or prepared for the next tick)
  bool Playing = false;          // the playback timer runs
  Camera Following;              // the playback's camera, following the run's smoothed track
  bool FrameInProgress = false;  // a frame is being built (a message box may be open in it)
};

// What made the current step change: the user moved it (the time bar, a key, a click in a plot:
// its frame is drawn), or it follows the frame the playback shows (already drawn).
enum class StepCause { Moved, Followed };

struct ExportJob;

struct App {
  explicit App(platform::Platform& platform);
  ~App();  // cancels a running export and waits for it
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  platform::Platform& P;
  Messages messages;  // shown through P.ShowMessage, counted per command

  // The run shown, or none. Only read once loaded: an export may hold it beside the viewer.
  std::shared_ptr<const LoadedRun> Run;
  ViewerState State;
  VideoState Video;
  // Told, in order, whenever the current step has changed (the labels, the plots' cursor, the
  // video): time navigation announces a change and knows nothing of who listens.
  std::vector<std::function<void(App& app, StepCause cause)>> StepListeners;

  std::optional<RunCurves> Curves;  // the plots' curves of the run shown, once built
  bool PlotsShown = false;          // the plots window holds Curves and the run's step times
  // The time range (s) whose statistics the plots window shows, while it shows any.
  std::optional<std::pair<double, double>> StatsRange;
  std::string RunFile;                        // the run file chosen last (File > Reload opens it)
  std::set<std::string> InternalErrorsShown;  // each program error is shown once
  std::unique_ptr<ExportJob> Export;          // the export running or last finished
  platform::ExportChoice LastExport;          // the export dialog's last answer
  std::string LastExportRun;                  // the run it was given for

  // The run's history and its step times; only while a run is shown.
  const TimeHistory& History() const { return Run->History; }
  const std::vector<double>& Times() const { return Run->History.StepTimes; }
};

}  // namespace vrd
