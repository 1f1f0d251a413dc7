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
#include "run/stack.h"
#include "video/frame.h"

namespace vrd {

// The current step, the range the time bar covers and the flags that the main window and the
// video share. Steps are those of the time line of the runs shown (RunStack): the run's own, or
// the union of the step times of the runs compared.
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

// The video window's own state. Its frames are stacks: one panel for a run alone, a panel per
// run compared.
struct VideoState {
  StackFrame Current;    // the frames last built (drawn, or prepared for the next tick)
  StackFrame OnScreen;   // the frames the window shows
  bool Playing = false;  // the playback timer runs
  // The playback's cameras, one per run, each following its run's smoothed track.
  std::vector<Camera> Following;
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

// An open under way: the run (or the runs to compare) is loaded by a worker while what is shown
// so far stays, and is put in its place on the user's thread once loaded. The worker writes
// Reading, Done and Total as it reads, and the outcome before its `done` runs; Cancel stops it.
struct OpenJob {
  std::vector<std::string> Files;  // the run file being opened, or the runs to compare
  std::atomic<bool> Cancel{false};
  std::atomic<std::size_t> Reading{0};  // the index in Files of the run being read
  std::atomic<std::int64_t> Done{0};    // steps read of that run
  std::atomic<std::int64_t> Total{0};   // steps to read of that run
  bool WithCurves = false;              // the plots' curves ride along the pass
  bool Grow = false;  // the run shown, grown: it takes its place keeping the step and playback
  // The outcome, written by the worker before its `done` runs on the user's thread: the runs
  // (and their time line) and their curves, one per file.
  MessageRecord Messages;
  RunStack Stack;
  std::vector<std::optional<RunCurves>> Curves;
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

  // The run shown, or none; with runs compared, the base. Only read once loaded: an export may
  // hold it beside the viewer.
  std::shared_ptr<const LoadedRun> Run;
  // What the video, the time bar and the plots show: the run alone, or the runs compared (each in
  // a panel of its own, top to bottom, in the order chosen), on one time line.
  RunStack Shown;
  std::size_t Base = 0;  // the index in Shown.Runs of Run: the base the others are compared with
  ViewerState State;
  VideoState Video;
  // Told, in order, whenever the current step has changed (the labels, the plots' cursor, the
  // video): time navigation announces a change and knows nothing of who listens.
  std::vector<std::function<void(App& app, StepCause cause)>> StepListeners;

  std::shared_ptr<OpenJob> Opening;  // the open under way, if any
  bool Following = false;            // File > Follow: the run shown grows with its history
  std::string Watched;               // the history file watched while following

  // The plots' curves of each run shown (Shown.Runs), once built.
  std::vector<RunCurves> Curves;
  bool PlotsShown = false;          // the plots window holds Curves and the run's step times
  bool CurvesComing = false;        // a worker builds the curves of the run shown
  std::shared_ptr<StatsJob> Stats;  // the statistics under way, if any
  // With runs compared: the statistics of each over the range shown, as they came (none until
  // then), kept so that another base can be chosen without computing them again.
  platform::ComparedStats Compared;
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
  // The run file chosen last, or the runs compared last (File > Reload opens them again).
  std::vector<std::string> RunFiles;
  std::set<std::string> InternalErrorsShown;  // each program error is shown once
  std::unique_ptr<ExportJob> Export;          // the export running or last finished
  platform::ExportChoice LastExport;          // the export dialog's last answer
  std::string LastExportRun;                  // the runs it was given for (ExportedKey)
  platform::CaseBookChoice LastCaseBook;      // the case book dialog's last answer
  bool CaseBookRunning = false;               // the companion is writing a case book

  // Lets a run go (the one shown before another): a large run is freed on a worker, so that the
  // user's thread never waits for it.
  void ReleaseRun(std::shared_ptr<const LoadedRun> run);
  // Lets the runs shown go (before others are shown), as ReleaseRun does: Run and Shown are
  // empty afterwards.
  void ReleaseShown();

  // Runs are compared (several shown at once).
  bool Comparing() const { return Shown.Size() > 1; }
  // The history of the run shown (the base when comparing), and the step times of the time line
  // shown with its last step; only while a run is shown.
  const TimeHistory& History() const { return Run->History; }
  const std::vector<double>& Times() const { return Shown.Times(); }
  int LastStep() const { return Shown.LastStep(); }
};

}  // namespace vrd
