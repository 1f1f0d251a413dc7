// What the application needs of a desktop platform: modal messages, the cursor, the main
// window's caption, labels, time bar, text boxes and menu items, the video window with its frame,
// the plots and runs windows, timers, workers, and the dialogs. The windows are given values
// ready to show (texts, tables); what to show is decided by the viewer. Two back ends: Qt (what
// users see) and headless (records every call, driven by tests with a clock they advance).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/run_plots.h"
#include "analysis/spectra.h"
#include "analysis/stats.h"
#include "core/table.h"
#include "video/canvas.h"

namespace vrd::platform {

enum class Cursor { Normal, Busy };

// The six labels of the main window, by what they show (their widgets keep their object names
// TLowLbl, AtLO, TimeLbl, At_T, THiLbl and AtHI).
enum class LabelId {
  FirstTime,    // "Low _T =" and the first step's time
  CurrentTime,  // "_T =" and the current step's time
  LastTime,     // "Hi _T =" and the last step's time
  FirstStep,    // "at _JT=" and the first step's index
  CurrentStep,  // "at _JT=" and the current step's index
  LastStep,     // "at _JT=" and the last step's index
};

// Menu commands that can be enabled and disabled.
enum class MenuItem { Go, Stop };

// The commands of the main window's menus, one per menu item.
enum class Command {
  Open,          // File > Open
  ExportVideo,   // File > Export Video...
  Reload,        // File > Reload (F5)
  Quit,          // File > Quit
  Go,            // Go
  Stop,          // Stop
  VideoTimeAdj,  // VideoTimeAdj: the time multiplier's dialog
  Plots,         // Plots: shows or hides the plots window
  PlayStop,      // Playback > Play / Stop (Space)
  StepBack,      // Playback > Step Back (Left)
  StepForward,   // Playback > Step Forward (Right)
  PageBack,      // Playback > Page Back (Page Up)
  PageForward,   // Playback > Page Forward (Page Down)
  FirstStep,     // Playback > First Step (Home)
  LastStep,      // Playback > Last Step (End)
  Faster,        // Playback > Faster (+): half the multiplier
  Slower,        // Playback > Slower (-): twice the multiplier
  CancelOpen,    // File > Cancel Opening (Esc): stops an open that is reading its run
  Follow,        // File > Follow: the run shown grows as its history is written (checkable)
  CaseBook,      // File > Case Book...: the case book of a folder of runs
  OpenFolder,    // File > Open Folder... (Ctrl+Shift+O): the runs window of a folder
};

// Each command with the object name of its menu item (the name the window layout and the tests
// find it by), in the order of the enumeration.
struct CommandName {
  Command Id;
  std::string_view ObjectName;
};
inline constexpr std::array kCommandNames{
    CommandName{Command::Open, "Open2"},
    CommandName{Command::ExportVideo, "ExportVideo1"},
    CommandName{Command::Reload, "Reload1"},
    CommandName{Command::Quit, "Quit1"},
    CommandName{Command::Go, "Go"},
    CommandName{Command::Stop, "Stop1"},
    CommandName{Command::VideoTimeAdj, "VideoTimeAdj1"},
    CommandName{Command::Plots, "Plots1"},
    CommandName{Command::PlayStop, "PlayStop1"},
    CommandName{Command::StepBack, "StepBack1"},
    CommandName{Command::StepForward, "StepForward1"},
    CommandName{Command::PageBack, "PageBack1"},
    CommandName{Command::PageForward, "PageForward1"},
    CommandName{Command::FirstStep, "FirstStep1"},
    CommandName{Command::LastStep, "LastStep1"},
    CommandName{Command::Faster, "Faster1"},
    CommandName{Command::Slower, "Slower1"},
    CommandName{Command::CancelOpen, "CancelOpen1"},
    CommandName{Command::Follow, "Follow1"},
    CommandName{Command::CaseBook, "CaseBook1"},
    CommandName{Command::OpenFolder, "OpenFolder1"},
};

constexpr bool InEnumerationOrder(const decltype(kCommandNames)& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (static_cast<std::size_t>(names[i].Id) != i) {
      return false;
    }
  }
  return true;
}
static_assert(InEnumerationOrder(kCommandNames), "kCommandNames must list every command in order");

// The object name of a command's menu item.
constexpr std::string_view ObjectNameOf(Command c) {
  return kCommandNames[static_cast<std::size_t>(c)].ObjectName;
}
// An entry of File > Open Recent: a run file's full path, greyed out when it is missing.
struct RecentRun {
  std::string Path;
  bool Available = true;
  bool operator==(const RecentRun&) const = default;
};

// A repeating timer on the user-interface thread (Platform::NewTimer makes one).
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void Start(int intervalMs) = 0;  // (re)starts with this interval
  virtual void SetInterval(int intervalMs) = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
  std::function<void()> onTimeout;
};

class MainWindow {
 public:
  virtual ~MainWindow() = default;
  virtual void Show() = 0;
  virtual void SetCaption(const std::string& text) = 0;
  virtual std::string Caption() const = 0;
  virtual void SetLabel(LabelId id, const std::string& text) = 0;
  virtual std::string Label(LabelId id) const = 0;
  // Setting the time bar never raises onTimeBarScroll.
  virtual void SetTimeBarRange(int minimum, int maximum) = 0;
  virtual void SetTimeBarPageStep(int step) = 0;
  virtual void SetTimeBarPosition(int position) = 0;
  virtual void SetCaseText(const std::string& text) = 0;  // Memo1, the case description
  // The status bar: what the viewer is doing and the state it shows, and on its right the
  // progress of work done in the background (empty: none).
  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetProgressText(const std::string& text) = 0;
  virtual void EnableMenuItem(MenuItem item, bool enabled) = 0;
  // The check mark of a checkable command's menu item (Follow).
  virtual void SetChecked(Command command, bool checked) = 0;
  // The entries of File > Open Recent, newest first.
  virtual void SetRecentRuns(const std::vector<RecentRun>& runs) = 0;

  // A menu command the user chose (the viewer's command table maps each to what it does).
  std::function<void(Command command)> onCommand;
  std::function<void(int position)> onTimeBarScroll;
  // A file to open: a recent run chosen, or a file dropped on the window.
  std::function<void(const std::string& path)> onOpenFile;
  // File > Open Recent is about to open: its entries can be checked again.
  std::function<void()> onRecentMenuShown;
};

// The video window and its off-screen frame: one panel for a run alone, a panel per run compared,
// stacked top to bottom, each a frame of its own.
class VideoWindow {
 public:
  virtual ~VideoWindow() = default;
  virtual void Show() = 0;  // not modal, above the main window
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  // How many panels the next CreateFrame makes (1 at first); the window takes their shape.
  virtual void SetPanels(std::size_t count) = 0;
  // The frame bitmaps, one per panel: created when the video is set up for the runs shown.
  virtual void CreateFrame() = 0;
  // Panel `panel`'s canvas (0 the top one); only once CreateFrame has made it.
  virtual vrd::Canvas& Frame(std::size_t panel) = 0;
  // Copies the frames onto the window (what a tick or DrawStep shows).
  virtual void Present() = 0;

  // The user closed the window (its close button); it is hidden.
  std::function<void()> onClose;
  // A file dropped on the window.
  std::function<void(const std::string& path)> onOpenFile;
  // The window changed size: every Frame(i) is now a new, empty canvas of the new size, to be
  // drawn again (until then the window shows the last frames scaled).
  std::function<void()> onResized;
};

// The fields of the export dialog, as the user left them.
enum class ExportRange {
  WholeRun,         // from the first step to the last
  FromCurrentStep,  // from the current step to the last
  PlotsView,        // the range the plots window shows (PlotsView)
  Times,            // From .. To as typed
};
struct ExportChoice {
  std::string Format = "mp4";  // "mp4", "webm", "gif" or "png" (a folder of pictures)
  ExportRange Range = ExportRange::WholeRun;
  std::string From;  // s, as typed: the range's start and end for ExportRange::Times
  std::string To;    // s
  // The range the plots window shows (s), offered as a choice when there is one.
  std::optional<std::pair<double, double>> PlotsView;
  std::string Fps = "25";  // frames per second, as typed
  std::string Multiplier;  // the time multiplier, as typed
  int Scale = 1;           // the picture is 620 x 300 times this
  std::size_t Panels = 1;  // runs stacked in each picture (compared); the dialog shows the size
  bool Caption = false;    // the run's name and the step's time written on every frame
  std::string File;        // the output file (or folder, for pictures)
};

// The case book's dialog: the folder of runs, the PDF to write, and what its cover says.
struct CaseBookChoice {
  std::string Folder;
  std::string Out;  // the PDF; Folder/Cases.pdf when empty
  std::string Title;
  std::string Project;
  std::string Client;
};

// A window that shows an export's progress without blocking the others; its Cancel button
// calls onCancel.
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  virtual void Show(const std::string& title) = 0;
  virtual void SetProgress(std::int64_t done, std::int64_t total, const std::string& text) = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  std::function<void()> onCancel;
};

// The impacts of the range in view as the plots window shows them: the list of the highest (a
// click on one goes to its step), the marks on the acceleration plot and the peaks' exceedance.
struct ImpactsView {
  std::string ListTitle;            // "Highest impacts (click to go there)"
  DisplayTable List;                // the highest impacts, the highest first: time (s), peak (g)
  std::vector<std::int64_t> Steps;  // the step of each row of List
  std::vector<Impact> Highest;      // every impact of the range, the highest first
  bool Marks = true;                // marked on the acceleration plot (not with runs compared)
  std::string PeaksTitle;           // the Peaks tab's title
};

// The spectra of the range in view as the Spectra tab shows them.
struct SpectraView {
  std::string Title;                  // "R1: spectra of 0.000 to 30.000 s"
  std::optional<RunSpectra> Spectra;  // none while they are computed, or when there are none
  std::vector<std::string> Lines;     // what is said with them, or why there are none
};

// The plots window: the run's curves on one time axis, with a cursor at the current step; the
// statistics of the time range in view beside them, its impacts marked on the acceleration
// plot and listed (the highest first), a "Peaks" tab with the impact peaks' exceedance
// beside the Rayleigh distribution of the same RMS, and a "Spectra" tab with the densities and
// the response to the wave of the range in view.
class PlotsWindow {
 public:
  virtual ~PlotsWindow() = default;
  virtual void Show() = 0;  // not modal, beside the main and the video window
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  // The run to plot (the whole run in view), or none (no curves): the window keeps `run.Times`
  // and the curves until the next SetRun, so they must live until then.
  virtual void SetRun(const PlotRun& run) = 0;
  // Moves the cursor to step `jt` of the run and shows the curves' values there. Only the
  // cursor is drawn again, never the curves.
  virtual void SetCursor(std::int64_t jt) = 0;
  // The playback runs (the view pages forward when the cursor reaches its right edge, as an
  // oscilloscope's does) or not.
  virtual void SetPlaying(bool playing) = 0;
  // Whether the window was open when the user last left it open or closed it (stored in the
  // user's settings), and storing that.
  virtual bool RememberedOpen() const = 0;
  virtual void RememberOpen(bool open) = 0;
  // With runs compared: run `index` (of those of SetRun) is the base, chosen in "Base:".
  virtual void SetBase(std::size_t index) = 0;
  // The statistics panel of the range in view; its impacts; its spectra.
  virtual void SetStatsPanel(const DisplayTable& panel) = 0;
  virtual void SetImpacts(const ImpactsView& impacts) = 0;
  virtual void SetSpectra(const SpectraView& spectra) = 0;

  // The time range in view is now t0..t1 (s): a zoom, a pan, the whole run on a new run. Told
  // once the view has settled, not for every step of a drag.
  std::function<void(double t0, double t1)> onViewChanged;
  // The user asked to export the range in view, t0..t1 (s).
  std::function<void(double t0, double t1)> onExportRange;
  // The user chose impact `jt` (its peak's step) in the list of impacts.
  std::function<void(std::int64_t jt)> onSeekStep;
  // The user clicked or dragged in a plot at the time `t` (s).
  std::function<void(double t)> onSeekTime;
  // With runs compared: the user chose run `index` (of those compared) as the base.
  std::function<void(std::size_t index)> onBaseChosen;
  // The user closed the window (its close button); it is hidden.
  std::function<void()> onClose;
};

// How the runs table is sorted: by a column (its index), ascending or descending.
struct RunsSort {
  std::size_t Column = 0;
  bool Descending = false;  // the largest figure (or the last name) first
};

// A column of the runs table.
struct RunsColumn {
  std::string Title;     // with its unit on a line of its own: "Length\n(ft)"
  bool Numeric = false;  // sorted by value, aligned right
};

// A row of the runs table as it is shown.
struct RunsRow {
  std::string File;                            // the run file
  std::vector<std::string> Cells;              // a text per column
  std::vector<std::optional<double>> Numbers;  // a number per numeric column, for sorting
  bool Came = false;  // its figures, or why it has none, are in (else: grey, "computing...")
  bool Ok = false;    // the run opened (else: in dark red, its message in place of its figures)
  std::string Tip;    // the run's file and what its load reported, under its name
};

// The runs window: a table of the runs of a folder, one row per run (units in the headers),
// sortable by any column, and a filter box that shows the rows holding its text. The rows are
// listed at once and filled as their figures come, with a progress bar while they are computed.
// It answers at once whatever the work behind it.
class RunsWindow {
 public:
  virtual ~RunsWindow() = default;
  // Shows the window (raised) for the runs of `folder`: the columns and a row per run, in this
  // order, none with its figures yet; the rows shown before go.
  virtual void ShowFolder(const std::string& folder, const std::vector<RunsColumn>& columns,
                          const std::vector<RunsRow>& rows) = 0;
  // Row `index` has come (its figures, or why the run could not be opened).
  virtual void SetRow(std::size_t index, const RunsRow& row) = 0;
  // How many of the runs have their row ("3 of 12 runs"); the bar goes once done == total.
  virtual void SetProgress(std::size_t done, std::size_t total, const std::string& text) = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  // How the user sorted the table; nothing while it is in the runs' name order.
  virtual std::optional<RunsSort> Sort() const = 0;

  // The user asked to open a run (a double click or Enter on its row): its run file.
  std::function<void(const std::string& file)> onOpenRun;
  // The user asked to compare the runs of the rows selected ("Compare"): their run files, in the
  // order the table shows them (the first is the base).
  std::function<void(const std::vector<std::string>& files)> onCompare;
  // The user asked to save the table as CSV ("Save CSV...").
  std::function<void()> onSaveCsv;
  // The user closed the window (its close button); it is hidden.
  std::function<void()> onClose;
};

// Work off the user's thread, and work handed back to it.
class Workers {
 public:
  virtual ~Workers() = default;
  // Runs `work` on a worker thread (the user's thread goes on at once).
  virtual void Start(std::function<void()> work) = 0;
  // Runs `task` on the user's thread from its event loop (never inside another handler), in the
  // order posted. Safe to call from any thread.
  virtual void Post(std::function<void()> task) = 0;
  // Waits until the work of everything started has ended (at quit; what it posts is dropped).
  virtual void WaitForAll() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual MainWindow& Main() = 0;
  virtual VideoWindow& Video() = 0;
  virtual PlotsWindow& Plots() = 0;
  virtual RunsWindow& Runs() = 0;
  // The export's progress window.
  virtual ProgressWindow& Progress() = 0;
  virtual Workers& Jobs() = 0;
  // A new timer, stopped.
  virtual std::unique_ptr<Timer> NewTimer() = 0;
  // Tells `changed` (on the user's thread) when the file at `path` may have changed, as the
  // file system notifies it; one file at a time, until StopWatching.
  virtual void WatchFile(const std::string& path, std::function<void()> changed) = 0;
  virtual void StopWatching() = 0;
  // The platform's clock, ms: a steady clock that the playback paces its frames by.
  virtual std::int64_t NowMs() = 0;
  // A modal message with an OK button; returns when the user has closed it.
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void SetCursor(Cursor cursor) = 0;
  // The open dialog "Open Run File": the chosen run file, or nothing when cancelled.
  virtual std::optional<std::string> AskRunFile() = 0;
  // The folder dialog "Open Folder": the chosen folder, or nothing when cancelled.
  virtual std::optional<std::string> AskFolder() = 0;
  // The save dialog for a CSV file, offering `initial`: the chosen file, or nothing when
  // cancelled.
  virtual std::optional<std::string> AskCsvFile(const std::string& initial) = 0;
  // The multiplier dialog with `initial` in its edit box: the text on OK, nothing otherwise.
  virtual std::optional<std::string> AskMultiplier(const std::string& initial) = 0;
  // The export dialog with `initial` in its fields: the fields on OK, nothing otherwise.
  virtual std::optional<ExportChoice> AskExport(const ExportChoice& initial) = 0;
  // The case book dialog with `initial` in its fields: the fields on OK, nothing otherwise.
  virtual std::optional<CaseBookChoice> AskCaseBook(const CaseBookChoice& initial) = 0;
  // The start-up dialog, modal; returns when dismissed.
  virtual void ShowStartup() = 0;
  // Closes the main window, which ends the program after the current handler.
  virtual void Quit() = 0;
  // Ends the program at once (a file format the viewer cannot read).
  virtual void Terminate() = 0;
  // The folder that holds the program file, ending with a separator.
  virtual std::string ProgramDir() = 0;
  // The run files opened last, newest first, as stored in the user's settings.
  virtual std::vector<std::string> LoadRecentRuns() = 0;
  virtual void SaveRecentRuns(const std::vector<std::string>& paths) = 0;
};

}  // namespace vrd::platform
