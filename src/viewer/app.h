// The viewer's one owner object: the run shown, the viewer state shared by the main window and
// the video, and the platform the application talks to. A test makes a fresh App on the
// headless platform; the program makes one on the Qt platform.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/run_plots.h"
#include "analysis/series.h"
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
  Frame OnScreen;                // the frame the window shows
  bool Playing = false;          // the playback timer runs
  Camera Following;              // the playback's camera, following the run's smoothed track
  bool FrameInProgress = false;  // a frame is being built (a message box may be open in it)
  // The playback's pace: the run time AnchorT (s) was shown at AnchorMs on the platform's clock,
  // and run time T is due at AnchorMs + 1000 M (T - AnchorT), so that the time spent drawing
  // never adds up. Set at the first tick, again when the step or the multiplier changes.
  bool Anchored = false;
  std::int64_t AnchorMs = 0;  // ms
  double AnchorT = 0;         // s
};

// What made the current step change: the user moved it (the time bar, a key, a click in a plot:
// its frame is drawn), or it follows the frame the playback shows (already drawn).
enum class StepCause { Moved, Followed };

struct App;
struct ExportJob;

// An open under way: the run is loaded by a worker while the run shown so far stays, and is put
// in its place on the user's thread once loaded. The worker writes Done and Total as it reads,
// and the outcome before its `done` runs; Cancel stops it.
struct OpenJob {
  std::string File;  // the run file being opened
  std::atomic<bool> Cancel{false};
  std::atomic<std::int64_t> Done{0};   // steps read
  std::atomic<std::int64_t> Total{0};  // steps to read
  bool WithCurves = false;             // the plots' curves ride along the pass
  bool Grow = false;  // the run shown, grown: it takes its place keeping the step and playback
  // The outcome, written by the worker before its `done` runs on the user's thread.
  MessageRecord Messages;
  std::shared_ptr<const LoadedRun> Run;
  std::optional<RunCurves> Curves;
  std::exception_ptr Error;
  // What the open does once the run is shown (a reload goes back to the time it showed).
  std::function<void(App&)> Then;
};

// The statistics of a range under way on a worker: a newer range cancels the older.
struct StatsJob {
  std::atomic<bool> Cancel{false};
};

// The spectra of a range under way on a worker, a job of their own beside the statistics': a
// newer range cancels the older.
struct SpectraJob {
  std::atomic<bool> Cancel{false};
};

// The runs table of a folder under way: a worker computes the rows (ComputeSeries) and hands
// each over as it is made; the job timer takes them to the runs window. Cancel stops it.
struct SeriesJob {
  std::vector<std::filesystem::path> Files;  // the folder's runs, in name order
  std::atomic<bool> Cancel{false};
  std::mutex Lock;  // guards Ready, which the worker fills and the user's thread empties
  std::vector<std::pair<std::size_t, SeriesRow>> Ready;  // rows made, not yet shown
  std::exception_ptr Error;  // what stopped the worker, written before its `done` runs
};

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

  std::shared_ptr<OpenJob> Opening;  // the open under way, if any
  bool Following = false;            // File > Follow: the run shown grows with its history
  std::string Watched;               // the history file watched while following

  std::optional<RunCurves> Curves;  // the plots' curves of the run shown, once built
  bool PlotsShown = false;          // the plots window holds Curves and the run's step times
  bool CurvesComing = false;        // a worker builds the curves of the run shown
  std::shared_ptr<StatsJob> Stats;  // the statistics under way, if any
  // The time range (s) whose statistics the plots window shows, while it shows any.
  std::optional<std::pair<double, double>> StatsRange;
  std::shared_ptr<SpectraJob> Spectra;  // the spectra under way, if any
  // The time range (s) whose spectra the plots window shows or is waiting for.
  std::optional<std::pair<double, double>> SpectraRange;
  std::shared_ptr<SeriesJob> Series;  // the runs table under way, if any
  std::string SeriesFolder;           // the folder the runs window shows
  std::vector<SeriesRow> SeriesRows;  // its rows (a file and a name until the row has come)
  std::size_t SeriesShown = 0;        // rows come
  bool SeriesCache = true;  // rows of unchanged runs are read from, and written to, the cache
  std::string RunFile;      // the run file chosen last (File > Reload opens it)
  std::set<std::string> InternalErrorsShown;  // each program error is shown once
  std::unique_ptr<ExportJob> Export;          // the export running or last finished
  platform::ExportChoice LastExport;          // the export dialog's last answer
  std::string LastExportRun;                  // the run it was given for
  platform::CaseBookChoice LastCaseBook;      // the case book dialog's last answer
  bool CaseBookRunning = false;               // the companion is writing a case book

  // Lets a run go (the one shown before another): a large run is freed on a worker, so that the
  // user's thread never waits for it.
  void ReleaseRun(std::shared_ptr<const LoadedRun> run);

  // The run's history and its step times; only while a run is shown.
  const TimeHistory& History() const { return Run->History; }
  const std::vector<double>& Times() const { return Run->History.StepTimes; }
};

}  // namespace vrd
