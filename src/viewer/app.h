// The viewer's owner object: the platform it talks to and a plain record per feature (the runs
// shown, the steps of the time bar, the video and its playback, the plots and their jobs, the runs
// table, the export, the case book, the file followed, the open under way). Each feature's
// functions change their own record; what others follow (the current step, the runs shown) is
// announced to listeners. A test makes a fresh App on the headless platform; the program makes
// one on the Qt platform.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/run_plots.h"
#include "analysis/run_spectra.h"
#include "analysis/series.h"
#include "core/messages.h"
#include "export/export.h"
#include "platform/platform.h"
#include "run/run.h"
#include "run/stack.h"
#include "video/frame.h"
#include "viewer/jobs.h"

namespace vrd {

// What the viewer uses beside its platform: what draws an export's frames (pictures need Qt),
// and the command-line companion that writes a case book in a process of its own (drawing its
// pages needs the thread that draws the windows).
struct AppTools {
  ExportFn Exporter;                // unset: an export fails with a message
  std::filesystem::path Companion;  // vrdtool
};

// The runs shown: a run alone, or runs compared (each in a panel of its own, top to bottom, in
// the order chosen) on one time line, one of them the base the others are compared with.
struct RunsShown {
  RunStack Stack;
  std::size_t Base = 0;            // the index in Stack.Runs of the base
  std::vector<std::string> Files;  // the run files chosen last (File > Reload opens them again)

  bool Any() const { return !Stack.Empty(); }
  bool Comparing() const { return Stack.Size() > 1; }
  // The run shown, or the base of the runs compared; only while a run is shown.
  const std::shared_ptr<const LoadedRun>& Run() const { return Stack.Runs.at(Base); }
  // The step times of the time line shown and its last step; only while a run is shown.
  const std::vector<double>& Times() const { return Stack.Times(); }
  int LastStep() const { return Stack.LastStep(); }
};

// The current step and the range the time bar covers, in steps of the time line shown.
struct StepRange {
  std::int32_t CurrentJT = 0;  // the current step; the time bar follows it
  std::int32_t LowJT = 0;      // first step covered by the time bar
  std::int32_t HighJT = 0;     // last step covered by the time bar (the last step)
  std::int32_t Stride = 0;     // page step of the time bar is 20 x Stride
  double CurrentTime = 0;      // s, time of CurrentJT as shown in the labels
};

// The video window and its playback. Its frames are stacks: one panel for a run alone, a panel
// per run compared.
struct VideoState {
  bool Ready = false;           // the video window is set up for the runs shown
  float TimeMultiplier = 1.0f;  // > 0; larger is slower
  StackFrame Current;           // the frames last built (drawn, or prepared for the next tick)
  StackFrame OnScreen;          // the frames the window shows
  bool Playing = false;         // the playback timer runs
  // The playback's cameras, one per run, each following its run's smoothed track.
  std::vector<Camera> Cameras;
  bool FrameInProgress = false;  // a frame is being built (a message box may be open in it)
  // The playback's pace: the run time AnchorT (s) was shown at AnchorMs on the platform's clock,
  // and run time T is due at AnchorMs + 1000 M (T - AnchorT), so that the time spent drawing
  // never adds up. Set at the first tick, again when the step or the multiplier changes.
  bool Anchored = false;
  std::int64_t AnchorMs = 0;               // ms
  double AnchorT = 0;                      // s
  std::unique_ptr<platform::Timer> Timer;  // the playback's ticks
};

// What the open's worker reports of its reading.
struct OpenProgress {
  std::size_t Reading = 0;  // the index of the run being read among the files
  std::int64_t Done = 0;    // its steps read
  std::int64_t Total = 0;   // its steps to read
};

// What an open loads: the runs (and their time line), each one's plots' curves when the plots
// want them, and the messages the load raised.
struct OpenedRuns {
  MessageRecord Messages;
  RunStack Stack;
  std::vector<std::optional<RunCurves>> Curves;
  std::exception_ptr Error;  // why the runs could not be loaded (after their messages)
};

// An open under way: the run (or the runs to compare) is loaded by a worker while what is shown
// so far stays, and is put in its place on the user's thread once loaded.
struct OpenState {
  JobSlot<OpenedRuns, OpenProgress> Job;
  std::vector<std::string> Files;  // the run files being opened
};

// The statistics and spectra of the range in view, as the plots window shows them.
struct RangeFigures {
  std::vector<RunStats> Stats;               // each run's, once they came (empty until then)
  std::vector<std::vector<Impact>> Highest;  // each run's impacts, the highest first
  bool SpectraComputing = false;             // the base's spectra are on their way
  SpectralStats Spectral;                    // the spectral figures of the base's spectra
  std::string SpectralNote;                  // why the spectral figures are empty
};

// The plots window's side: the curves of the runs shown, the range in view and its figures.
struct PlotsState {
  bool Shown = false;             // the window holds the curves and the step times shown
  std::vector<RunCurves> Curves;  // of each run shown, once built
  JobSlot<std::vector<RunCurves>> CurvesJob;
  // The time range (s) whose statistics the window shows, while it shows any; and whose spectra
  // it shows or waits for.
  std::optional<std::pair<double, double>> StatsRange;
  std::optional<std::pair<double, double>> SpectraRange;
  RangeFigures Figures;
  struct StatsOutcome {
    std::vector<RunStats> Stats;
    std::vector<std::vector<Impact>> Highest;
  };
  JobSlot<StatsOutcome> StatsJob;
  struct SpectraOutcome {
    RangeSpectra Range;
    std::vector<std::string> Notes;  // why there is no spectrum, or what was reported on the way
  };
  JobSlot<SpectraOutcome> SpectraJob;
};

// The runs window's side: the folder shown and its rows as they come.
struct RunsTableState {
  std::string Folder;           // the folder the window shows
  std::vector<SeriesRow> Rows;  // its rows (a file and a name until the row has come)
  std::vector<bool> Came;       // whether each row has come
  std::size_t Done = 0;         // rows come
  bool Cache = true;            // rows of unchanged runs are read from, and written to, the cache
  struct Row {
    std::size_t Index;
    SeriesRow Value;
  };
  JobSlot<bool, Row> Job;
};

// What an export reports as it goes.
struct ExportProgress {
  std::int64_t Done = 0;
  std::int64_t Total = 0;
};
// How an export ended.
struct ExportOutcome {
  ExportResult Result;
  std::vector<std::string> Log;  // what the frames reported
};

struct ExportState {
  JobSlot<ExportOutcome, ExportProgress> Job;
  ExportFormat Format = ExportFormat::Png;  // of the export running
  platform::ExportChoice LastChoice;        // the export dialog's last answer
  std::string LastRuns;                     // the runs it was given for (ExportedKey)
};

struct CaseBookState {
  struct Outcome {
    bool Ok = false;
    std::string Error;
  };
  JobSlot<Outcome> Job;                 // the companion writing a book
  platform::CaseBookChoice LastChoice;  // the dialog's last answer
};

// File > Follow: the run shown grows with its history.
struct FollowState {
  bool On = false;
  std::string Watched;                     // the history file watched
  std::unique_ptr<platform::Timer> Timer;  // looks at the file every second
};

// What changed in the runs shown: other runs (a run opened, runs compared), or the run shown,
// grown by the steps written since it was loaded (a run followed as it is computed).
struct ShownChange {
  bool Grown = false;
  // The plots' curves the open's passes gathered, one per run shown, if they gathered any.
  std::vector<std::optional<RunCurves>> Curves;
};

// What made the current step change: the user moved it (the time bar, a key, a click in a plot:
// its frame is drawn), or it follows the frame the playback shows (already drawn).
enum class StepCause { Moved, Followed };

struct App {
  App(platform::Platform& platform, AppTools tools = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  platform::Platform& P;
  AppTools Tools;
  Messages messages;  // shown through P.ShowMessage, counted per command

  RunsShown Shown;
  StepRange Steps;
  VideoState Video;
  OpenState Opening;
  PlotsState Plots;
  RunsTableState Table;
  ExportState Export;
  CaseBookState CaseBook;
  FollowState Follow;

  // Told, in order, whenever the current step has changed (the labels and status, the plots'
  // cursor, the video), and whenever other runs are shown or the run shown has grown (the plots,
  // the file followed): the feature that changes them announces it and knows nothing of who
  // listens.
  std::vector<std::function<void(App& app, StepCause cause)>> StepListeners;
  std::vector<std::function<void(App& app, ShownChange& change)>> ShownListeners;

  std::set<std::string> InternalErrorsShown;  // each program error is shown once

  // Lets a run go (the one shown before another): a large run is freed on a worker, so that the
  // user's thread never waits for it.
  void ReleaseRun(std::shared_ptr<const LoadedRun> run);
  // Lets runs shown before go, as ReleaseRun does.
  void ReleaseStack(RunStack stack);
};

}  // namespace vrd
