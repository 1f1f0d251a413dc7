// The headless platform: records every call the application makes, answers the dialogs from a
// script and fires the timer from a clock that the test advances. No display is needed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vrd::platform {

// One drawing call on a canvas.
struct CanvasOp {
  enum Kind { Clear, Pen, Move, Line, Text } kind = Clear;
  int x = 0;
  int y = 0;
  std::uint32_t color = 0;
  std::string text;
};

class RecordingCanvas : public vrd::Canvas {
 public:
  void Clear() override;
  void SetPenColor(std::uint32_t bgr) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;
  std::vector<CanvasOp> ops;  // since the last Clear
};

class HeadlessPlatform;

// A timer on the headless clock; the platform fires it as a test advances the clock.
class HeadlessTimer : public Timer {
 public:
  explicit HeadlessTimer(HeadlessPlatform& platform);
  ~HeadlessTimer() override;
  HeadlessTimer(const HeadlessTimer&) = delete;
  HeadlessTimer& operator=(const HeadlessTimer&) = delete;
  void Start(int intervalMs) override;
  void SetInterval(int intervalMs) override;
  void Stop() override;
  bool Active() const override { return active_; }
  int Interval() const { return interval_; }
  std::int64_t NextDue() const { return due_; }  // ms on the platform clock

 private:
  friend class HeadlessPlatform;
  HeadlessPlatform& platform_;
  bool active_ = false;
  int interval_ = 0;
  std::int64_t due_ = 0;
};

class HeadlessMainWindow : public MainWindow {
 public:
  void Show() override { visible = true; }
  void SetCaption(const std::string& text) override { caption = text; }
  std::string Caption() const override { return caption; }
  void SetLabel(LabelId id, const std::string& text) override { labels[id] = text; }
  std::string Label(LabelId id) const override;
  void SetTimeBarRange(int minimum, int maximum) override;
  void SetTimeBarPageStep(int step) override { pageStep = step; }
  void SetTimeBarPosition(int position) override { this->position = position; }
  void SetCaseText(const std::string& text) override { caseText = text; }
  void SetStatus(const std::string& text) override { status = text; }
  void SetProgressText(const std::string& text) override { progress = text; }
  void EnableMenuItem(MenuItem item, bool enabled) override { menu[item] = enabled; }
  void SetChecked(Command command, bool on) override { checked[command] = on; }
  void SetRecentRuns(const std::vector<RecentRun>& runs) override { recent = runs; }
  // The user chooses a menu item.
  void Choose(Command command) {
    if (onCommand) {
      onCommand(command);
    }
  }

  // A file is dropped on the window.
  void Drop(const std::string& path) {
    if (onOpenFile) {
      onOpenFile(path);
    }
  }
  // The user opens File > Open Recent and chooses entry `index`; a greyed-out entry does nothing.
  void ChooseRecent(std::size_t index) {
    if (onRecentMenuShown) {
      onRecentMenuShown();
    }
    if (index < recent.size() && recent[index].Available && onOpenFile) {
      onOpenFile(recent[index].Path);
    }
  }

  bool visible = false;
  std::string caption = "PTHView2";
  std::map<LabelId, std::string> labels;
  int minimum = 0, maximum = 100, pageStep = 10, position = 0;
  std::string caseText;
  std::string status;    // the status bar's text
  std::string progress;  // the status bar's progress of background work
  std::map<MenuItem, bool> menu{{MenuItem::Go, true}, {MenuItem::Stop, true}};
  std::map<Command, bool> checked;  // check marks of checkable commands
  std::vector<RecentRun> recent;    // File > Open Recent as shown
};

class HeadlessVideoWindow : public VideoWindow {
 public:
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  bool Visible() const override { return visible; }
  void SetPanels(std::size_t count) override { frames.resize(std::max<std::size_t>(count, 1)); }
  void CreateFrame() override { hasFrame = true; }
  vrd::Canvas& Frame(std::size_t panel) override;
  void Present() override;
  // The user clicks the window's close button.
  void Close() {
    visible = false;
    if (onClose) {
      onClose();
    }
  }

  // A file is dropped on the window.
  void Drop(const std::string& path) {
    if (onOpenFile) {
      onOpenFile(path);
    }
  }

  bool visible = false;
  bool hasFrame = false;
  std::function<void()> onPresent;      // a test's hook: what presenting a frame costs, say
  std::vector<RecordingCanvas> frames;  // the frame bitmaps, a panel each (one for a run alone)
  std::vector<CanvasOp> shown;          // what the window shows in its top (or only) panel
  std::vector<std::vector<CanvasOp>> shownPanels;  // what it shows in every panel, top to bottom
  int presents = 0;

  HeadlessVideoWindow() : frames(1) {}
};

class HeadlessProgressWindow : public ProgressWindow {
 public:
  void Show(const std::string& t) override {
    visible = true;
    title = t;
    ++shows;
  }
  void SetProgress(std::int64_t d, std::int64_t t, const std::string& line) override {
    done = d;
    total = t;
    text = line;
  }
  void Hide() override { visible = false; }
  bool Visible() const override { return visible; }
  // The user clicks Cancel.
  void Cancel() {
    if (onCancel) {
      onCancel();
    }
  }

  bool visible = false;
  int shows = 0;
  std::string title;
  std::string text;
  std::int64_t done = 0;
  std::int64_t total = 0;
};

// The plots window: records the run it shows, every cursor move and the panel, impacts and
// spectra it was given; a test clicks at a time, in the list of impacts, chooses a base.
class HeadlessPlotsWindow : public PlotsWindow {
 public:
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  bool Visible() const override { return visible; }
  void SetRun(const PlotRun& run) override;
  void SetCursor(std::int64_t jt) override;
  void SetPlaying(bool on) override { playing = on; }
  bool RememberedOpen() const override { return storedOpen; }
  void RememberOpen(bool open) override { storedOpen = open; }
  void SetBase(std::size_t index) override { base = index; }
  void SetStatsPanel(const DisplayTable& p) override {
    panel = p;
    ++panelsSet;
  }
  void SetImpacts(const ImpactsView& v) override { impacts = v; }
  void SetSpectra(const SpectraView& v) override {
    spectra = v;
    ++spectraSet;
  }
  // The user zooms or pans the plots to show t0..t1.
  void ShowRange(double t0, double t1) {
    if (onViewChanged) {
      onViewChanged(t0, t1);
    }
  }
  // The user clicks row `row` of the list of the highest impacts.
  void ChooseImpact(std::size_t row) {
    if (onSeekStep && row < impacts.Steps.size()) {
      onSeekStep(impacts.Steps[row]);
    }
  }
  // The user asks to export the range in view.
  void ExportRange(double t0, double t1) {
    if (onExportRange) {
      onExportRange(t0, t1);
    }
  }
  // The user clicks (or drags to) the time `t` in a plot.
  void Click(double t) {
    if (onSeekTime) {
      onSeekTime(t);
    }
  }
  // The user clicks the window's close button.
  void Close() {
    visible = false;
    if (onClose) {
      onClose();
    }
  }
  // The user chooses run `index` of those compared as the base.
  void ChooseBase(std::size_t index) {
    if (onBaseChosen) {
      onBaseChosen(index);
    }
  }
  // The panel's cell in the row whose first cell is `label` (under the group heading `group`
  // when given) and the column titled `column` ("Value" for a run alone); empty when there is
  // none.
  std::string PanelCell(const std::string& label, const std::string& column,
                        const std::string& group = {}) const;
  // The panel says its figures are coming.
  bool PanelComputing() const;
  // The spectra tab shows spectra (not "computing", not "no spectrum").
  bool ShowsSpectra() const { return spectra.Spectra.has_value(); }

  bool visible = false;
  bool storedOpen = false;  // the user's settings
  bool playing = false;     // the playback runs, as the window was told
  std::string title;        // the run's title; empty with no run
  std::size_t steps = 0;    // steps of the run shown
  const RunCurves* curves = nullptr;
  std::vector<std::int64_t> cursorMoves;  // every cursor position set, in order
  std::vector<double> cursorValues;       // the curves' values at the last cursor position
  // With runs compared: their names, curves, and each one's values at the last cursor position
  // (its curves' values at the step it shows there).
  std::vector<std::string> comparedNames;
  std::vector<const RunCurves*> comparedCurves;
  std::vector<std::vector<double>> comparedCursorValues;
  std::size_t base = 0;  // the base chosen, as shown in "Base:"
  int runsSet = 0;       // SetRun calls (each one redraws the curves)
  DisplayTable panel;    // the statistics panel as shown
  int panelsSet = 0;     // SetStatsPanel calls
  ImpactsView impacts;   // the impacts as listed, marked and counted
  SpectraView spectra;   // the Spectra tab as shown
  int spectraSet = 0;    // SetSpectra calls

 private:
  PlotRun run_;  // the run (or runs) shown: the window keeps its times until the next SetRun
};

// The runs window: records the rows as they come and the progress; a test sorts the table,
// opens a row's run, saves and closes.
class HeadlessRunsWindow : public RunsWindow {
 public:
  void ShowFolder(const std::string& folder, const std::vector<RunsColumn>& columns,
                  const std::vector<RunsRow>& rows) override;
  void SetRow(std::size_t index, const RunsRow& row) override;
  void SetProgress(std::size_t d, std::size_t t, const std::string& line) override {
    done = d;
    total = t;
    progressText = d < t ? line : std::string();
  }
  void Hide() override { visible = false; }
  bool Visible() const override { return visible; }
  std::optional<RunsSort> Sort() const override { return sort; }
  // The user double-clicks row `index` (or presses Enter on it).
  void Activate(std::size_t index) {
    if (onOpenRun && index < rows.size()) {
      onOpenRun(rows[index].File);
    }
  }
  // The user selects the rows `indices` (in the order shown) and clicks "Compare".
  void Compare(const std::vector<std::size_t>& indices) {
    std::vector<std::string> files;
    files.reserve(indices.size());
    for (const std::size_t i : indices) {
      files.push_back(rows.at(i).File);
    }
    if (onCompare) {
      onCompare(files);
    }
  }
  // The user clicks "Save CSV...".
  void SaveCsv() {
    if (onSaveCsv) {
      onSaveCsv();
    }
  }
  // The user clicks the window's close button.
  void Close() {
    visible = false;
    if (onClose) {
      onClose();
    }
  }
  // The cell of row `index` under the column titled `title` (its first line: without the unit).
  std::string Cell(std::size_t index, const std::string& title) const;

  bool visible = false;
  std::string folder;               // the folder shown
  int folders = 0;                  // ShowFolder calls
  std::vector<RunsColumn> columns;  // as shown
  std::vector<RunsRow> rows;        // a row per run: its name until its figures come
  std::vector<std::size_t> order;   // the rows' indices in the order they came
  std::size_t done = 0;             // the progress bar: rows come, of total
  std::size_t total = 0;
  std::string progressText;      // the bar's text; empty once every row has come
  std::optional<RunsSort> sort;  // as the user sorted the table
};

// The workers on the headless platform: by default work and what it posts run at once, inside
// the call that starts or posts them, so that a test sees the viewer as it is once the work is
// shown. A test that sets `deferred` holds them until it runs them (RunPending), to see the viewer
// while the work is under way, or cancelled.
class HeadlessWorkers : public Workers {
 public:
  void Start(std::function<void()> work) override;
  void Post(std::function<void()> task) override;
  void WaitForAll() override;
  // Runs the held work, each piece followed by what was posted meanwhile (its news and its end on
  // the user's thread), in the order started, and what those start in turn. Returns how many
  // pieces of work ran.
  int RunPending();
  // Runs the held work only: what it posts stays held for RunPending, as on a real platform
  // where it waits for the user's thread. Returns how many pieces of work ran.
  int RunPendingWork();

  bool deferred = false;
  // Pieces of work and posted tasks held.
  std::size_t Pending() const { return work_.size() + posted_.size(); }

 private:
  std::deque<std::function<void()>> work_;
  std::deque<std::function<void()>> posted_;
  void RunPosted();
};

class HeadlessPlatform : public Platform {
 public:
  HeadlessPlatform() = default;
  MainWindow& Main() override { return main; }
  VideoWindow& Video() override { return video; }
  PlotsWindow& Plots() override { return plots; }
  RunsWindow& Runs() override { return runs; }
  ProgressWindow& Progress() override { return progress; }
  Workers& Jobs() override { return workers; }
  std::unique_ptr<Timer> NewTimer() override;
  void WatchFile(const std::string& path, std::function<void()> changed) override {
    watched = path;
    onWatchedChange = std::move(changed);
  }
  void StopWatching() override {
    watched.clear();
    onWatchedChange = nullptr;
  }
  // The file system says the watched file changed.
  void WatchedFileChanged() {
    if (onWatchedChange) {
      onWatchedChange();
    }
  }
  void ShowMessage(const std::string& text) override;
  void SetCursor(Cursor c) override { cursor = c; }
  std::optional<std::string> AskRunFile() override;
  std::optional<std::string> AskFolder() override;
  std::optional<std::string> AskCsvFile(const std::string& initial) override;
  std::optional<std::string> AskMultiplier(const std::string& initial) override;
  std::optional<ExportChoice> AskExport(const ExportChoice& initial) override;
  std::optional<CaseBookChoice> AskCaseBook(const CaseBookChoice& initial) override;
  void ShowStartup() override { ++startupShown; }
  void Quit() override { quit = true; }
  void Terminate() override { terminated = true; }
  std::string ProgramDir() override { return programDir; }
  std::vector<std::string> LoadRecentRuns() override { return storedRecentRuns; }
  void SaveRecentRuns(const std::vector<std::string>& paths) override { storedRecentRuns = paths; }

  // Advances the clock by `ms`, firing the timers at every due time on the way (in order; on a
  // tie the one made first). A tick that shows a message runs the message's own handler first
  // (see onMessage).
  void Advance(std::int64_t ms);
  std::int64_t Now() const { return now_; }
  std::int64_t NowMs() override { return now_; }
  // Time spent inside a handler (drawing a frame, say): the clock moves on by `ms` at once.
  void Spend(std::int64_t ms) { now_ += ms; }
  // The headless timer behind `timer` (one this platform made).
  static const HeadlessTimer& Of(const Timer& timer) {
    return static_cast<const HeadlessTimer&>(timer);
  }

  HeadlessMainWindow main;
  HeadlessVideoWindow video;
  HeadlessPlotsWindow plots;
  HeadlessWorkers workers;
  HeadlessRunsWindow runs;
  std::string watched;  // the file watched, if any
  std::function<void()> onWatchedChange;
  Cursor cursor = Cursor::Normal;
  std::vector<std::string> messages;                          // every message shown, in order
  std::deque<std::optional<std::string>> runFiles;            // answers of the open dialog
  std::size_t runFilesAsked = 0;                              // times the open dialog was shown
  std::deque<std::optional<std::string>> folders;             // answers of the folder dialog
  std::deque<std::optional<std::string>> csvFiles;            // answers of the CSV save dialog
  std::vector<std::string> csvShown;                          // names the save dialog offered
  std::deque<std::optional<std::string>> multipliers;         // answers of the multiplier dialog
  std::vector<std::string> multiplierShown;                   // initial texts the dialog showed
  std::deque<std::optional<ExportChoice>> exportAnswers;      // answers of the export dialog
  std::deque<std::optional<CaseBookChoice>> caseBookAnswers;  // answers of the case book dialog
  std::vector<CaseBookChoice> caseBookShown;                  // what that dialog showed
  std::vector<ExportChoice> exportShown;                      // what the export dialog showed
  HeadlessProgressWindow progress;
  // Called while a message box is "open": a test can advance the clock here to play a nested
  // modal loop in which timer ticks arrive.
  std::function<void(const std::string&)> onMessage;
  int startupShown = 0;
  bool quit = false;
  bool terminated = false;
  std::string programDir = "./";
  std::vector<std::string> storedRecentRuns;  // the user's settings

 private:
  friend class HeadlessTimer;
  std::int64_t now_ = 0;
  std::vector<HeadlessTimer*> timers_;  // every timer made and not yet gone, in order made
};

}  // namespace vrd::platform
