// The headless platform; see headless.h.
#include "platform/headless/headless.h"

#include <algorithm>
#include <utility>

namespace vrd::platform {

// Replaces the whole recording with one Clear entry, so the operations of earlier pictures do not
// pile up in ops.
void RecordingCanvas::Clear() {
  ops.assign(1, CanvasOp{CanvasOp::Clear, 0, 0, 0, {}});
}
void RecordingCanvas::SetPenColor(std::uint32_t bgr) {
  ops.push_back(CanvasOp{CanvasOp::Pen, 0, 0, bgr, {}});
}
void RecordingCanvas::MoveTo(int x, int y) {
  ops.push_back(CanvasOp{CanvasOp::Move, x, y, 0, {}});
}
void RecordingCanvas::LineTo(int x, int y) {
  ops.push_back(CanvasOp{CanvasOp::Line, x, y, 0, {}});
}
void RecordingCanvas::TextOut(int x, int y, const std::string& text) {
  ops.push_back(CanvasOp{CanvasOp::Text, x, y, 0, text});
}

namespace {

// A timer of interval 0 (or less) fires whenever the event loop is idle, which on the headless
// clock is once per millisecond: the clock must move on between two of its ticks.
std::int64_t Period(int intervalMs) {
  // A period of 0 would leave due_ at the current time, and the loop in Advance would pick the
  // same timer without end.
  return intervalMs > 0 ? intervalMs : 1;
}

// The next scripted answer of a dialog, taken from `answers`; cancelled (none) once they run
// out.
std::optional<std::string> NextAnswer(std::deque<std::optional<std::string>>& answers) {
  if (answers.empty()) {
    return std::nullopt;
  }
  // An entry that is itself empty scripts a cancel at that place in the sequence and is used up
  // like any other answer.
  auto answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

HeadlessTimer::HeadlessTimer(HeadlessPlatform& platform) : platform_(platform) {
  // The list holds plain addresses in order of creation, which is the order Advance uses to settle
  // ties. The destructor takes the address out again, so the platform must outlive its timers.
  platform_.timers_.push_back(this);
}

HeadlessTimer::~HeadlessTimer() {
  std::erase(platform_.timers_, this);
}

void HeadlessTimer::Start(int intervalMs) {
  active_ = true;
  interval_ = intervalMs;
  // Starting a running timer again drops the rest of its current wait.
  due_ = platform_.now_ + Period(intervalMs);
}

// Leaves active_ alone: a stopped timer stays stopped, and a later Start works out its own due
// time. A timer started at 0 and set to 100 at time 50 is next due at 150.
void HeadlessTimer::SetInterval(int intervalMs) {
  interval_ = intervalMs;
  // Like a real timer, a new interval counts from the moment it is set.
  due_ = platform_.now_ + Period(intervalMs);
}

void HeadlessTimer::Stop() {
  active_ = false;
}

std::string HeadlessMainWindow::Label(LabelId id) const {
  const auto it = labels.find(id);
  return it == labels.end() ? std::string() : it->second;
}

void HeadlessMainWindow::SetTimeBarRange(int min, int max) {
  minimum = min;
  maximum = max;
}

void HeadlessPlotsWindow::SetRun(const PlotRun& run) {
  ++runsSet;
  curves = run.Curves;
  // SetCursor needs the run again to find the matching step of each compared run.
  run_ = run;
  comparedNames.clear();
  comparedCurves.clear();
  for (const PlotLine& line : run.Compared) {
    comparedNames.push_back(line.Name);
    comparedCurves.push_back(line.Curves);
  }
  // A run with neither curves of its own nor compared ones counts as an empty plot, without title
  // or steps.
  const bool shown = curves != nullptr || !run.Compared.empty();
  title = shown ? run.Title : std::string();
  steps = shown ? run.Times.size() : 0;
  cursorValues.clear();
  comparedCursorValues.clear();
}

std::string HeadlessPlotsWindow::PanelCell(const std::string& label, const std::string& column,
                                           const std::string& group) const {
  // The column count stands for "not found". The search has no break, so of two columns with the
  // same title the later one is taken, whereas for rows the first match wins.
  std::size_t at = panel.Columns.size();
  for (std::size_t k = 0; k < panel.Columns.size(); ++k) {
    if (panel.Columns[k].Title == column) {
      at = k;
    }
  }
  std::string heading;
  for (const TableRow& row : panel.Rows) {
    // Rows belong to the nearest heading above them, so the heading is carried along. An empty
    // group accepts the label under any heading, and a matching row too short for the column is
    // passed over.
    if (row.Type == TableRow::Kind::Heading) {
      heading = row.Cells.front();
    } else if (row.Type == TableRow::Kind::Cells && !row.Cells.empty() &&
               row.Cells.front() == label && (group.empty() || group == heading) &&
               at < row.Cells.size()) {
      return row.Cells[at];
    }
  }
  return {};
}

bool HeadlessPlotsWindow::PanelComputing() const {
  return panel.Rows.size() == 1 && panel.Rows.front().Type == TableRow::Kind::Note &&
         panel.Rows.front().Cells.front().starts_with("computing");
}

void HeadlessPlotsWindow::SetCursor(std::int64_t jt) {
  cursorMoves.push_back(jt);
  cursorValues.clear();
  comparedCursorValues.clear();
  const std::vector<std::int64_t> at = CursorSteps(run_, jt);
  for (std::size_t i = 0; i < comparedCurves.size() && i < at.size(); ++i) {
    std::vector<double> values;
    for (const PlotCurve& c : *comparedCurves[i]) {
      values.push_back(c.Pyramid.Values.at(static_cast<std::size_t>(at[i])));
    }
    comparedCursorValues.push_back(std::move(values));
  }
  // With only compared runs there are no curves here, but their values have been collected above.
  if (curves == nullptr) {
    return;
  }
  // The values beside the cursor: each curve's own sample of that step.
  for (const PlotCurve& c : *curves) {
    cursorValues.push_back(c.Pyramid.Values.at(static_cast<std::size_t>(jt)));
  }
}

vrd::Canvas& HeadlessVideoWindow::Frame(std::size_t panel) {
  return frames.at(panel);
}

void HeadlessVideoWindow::Present() {
  shownPanels.clear();
  for (const RecordingCanvas& f : frames) {
    // The operations are copied, so drawing the next picture does not change what counts as shown.
    shownPanels.push_back(f.ops);
  }
  shown = frames.front().ops;
  ++presents;
  // Called last, so that the handler already finds the new picture and count.
  if (onPresent) {
    onPresent();
  }
}

std::unique_ptr<Timer> HeadlessPlatform::NewTimer() {
  return std::make_unique<HeadlessTimer>(*this);
}

void HeadlessPlatform::ShowMessage(const std::string& text) {
  messages.push_back(text);
  if (onMessage) {
    onMessage(text);
  }
}

std::optional<std::string> HeadlessPlatform::AskRunFile() {
  ++runFilesAsked;
  return NextAnswer(runFiles);
}

std::optional<std::string> HeadlessPlatform::AskFolder() {
  return NextAnswer(folders);
}

std::optional<std::string> HeadlessPlatform::AskCsvFile(const std::string& initial) {
  csvShown.push_back(initial);
  return NextAnswer(csvFiles);
}

void HeadlessRunsWindow::ShowFolder(const std::string& f, const std::vector<RunsColumn>& c,
                                    const std::vector<RunsRow>& r) {
  visible = true;
  folder = f;
  ++folders;
  columns = c;
  rows = r;
  order.clear();
  done = 0;
  total = r.size();
  progressText.clear();
}

void HeadlessRunsWindow::SetRow(std::size_t index, const RunsRow& row) {
  // The checked access comes first: an index outside the table throws before it gets into order.
  rows.at(index) = row;
  order.push_back(index);
}

std::string HeadlessRunsWindow::Cell(std::size_t index, const std::string& title) const {
  for (std::size_t k = 0; k < columns.size(); ++k) {
    // Only the first line of a heading is compared: "Speed\nkn" is found as "Speed". Without a
    // line break, find gives npos and substr keeps the whole title.
    if (columns[k].Title.substr(0, columns[k].Title.find('\n')) == title) {
      return rows.at(index).Cells.at(k);
    }
  }
  return {};
}

std::optional<std::string> HeadlessPlatform::AskMultiplier(const std::string& initial) {
  multiplierShown.push_back(initial);
  return NextAnswer(multipliers);
}

std::optional<ExportChoice> HeadlessPlatform::AskExport(const ExportChoice& initial) {
  exportShown.push_back(initial);
  if (exportAnswers.empty()) {
    return std::nullopt;
  }
  auto answer = exportAnswers.front();
  exportAnswers.pop_front();
  return answer;
}

std::optional<CaseBookChoice> HeadlessPlatform::AskCaseBook(const CaseBookChoice& initial) {
  caseBookShown.push_back(initial);
  if (caseBookAnswers.empty()) {
    return std::nullopt;
  }
  auto answer = caseBookAnswers.front();
  caseBookAnswers.pop_front();
  return answer;
}

void HeadlessWorkers::Start(std::function<void()> work) {
  if (deferred) {
    work_.push_back(std::move(work));
    return;
  }
  // When not deferred, the work has finished, along with whatever it posted, before Start returns.
  work();
}

void HeadlessWorkers::Post(std::function<void()> task) {
  if (deferred) {
    posted_.push_back(std::move(task));
    return;
  }
  task();
}

void HeadlessWorkers::WaitForAll() {
  // Held work never started: there is nothing to wait for.
}

void HeadlessWorkers::RunPosted() {
  while (!posted_.empty()) {
    // Taken off the queue before it runs, so a task that calls RunPosted itself does not run
    // twice. Tasks it posts are run by this same loop.
    std::function<void()> task = std::move(posted_.front());
    posted_.pop_front();
    task();
  }
}

int HeadlessWorkers::RunPending() {
  int ran = 0;
  // Tasks posted earlier go first, and those of each piece of work run before the next piece
  // starts. Only work is counted, including work queued meanwhile.
  RunPosted();
  while (!work_.empty()) {
    std::function<void()> work = std::move(work_.front());
    work_.pop_front();
    work();
    ++ran;
    RunPosted();
  }
  return ran;
}

// Leaves posted tasks in their queue, so the state between finished work and its delivered results
// can be observed.
int HeadlessWorkers::RunPendingWork() {
  int ran = 0;
  while (!work_.empty()) {
    std::function<void()> work = std::move(work_.front());
    work_.pop_front();
    work();
    ++ran;
  }
  return ran;
}

void HeadlessPlatform::Advance(std::int64_t ms) {
  // With a 40 ms timer started at 0, Advance(100) fires it at 40 and 80 and ends at 100 with the
  // next tick due at 120.
  const std::int64_t end = now_ + ms;
  for (;;) {
    // The timer due first fires first; on a tie the one made first.
    HeadlessTimer* due = nullptr;
    for (HeadlessTimer* t : timers_) {
      if (t->active_ && t->due_ <= end && (due == nullptr || t->due_ < due->due_)) {
        due = t;
      }
    }
    if (due == nullptr) {
      break;
    }
    // A handler that spent time may have moved the clock past this due time: never go back.
    now_ = std::max(now_, due->due_);
    // Counting from now_ means late ticks are not made up: a 10 ms timer due at 20 but reached at
    // 35 is next due at 45. Re-arming first lets a Stop or SetInterval in the handler stand, and
    // keeps a nested Advance from firing the same tick again.
    due->due_ = now_ + Period(due->interval_);  // re-armed before its handler runs
    if (due->onTimeout) {
      due->onTimeout();
    }
  }
  // A handler may have advanced the clock itself (a nested modal loop): never go back.
  now_ = std::max(now_, end);
}

}  // namespace vrd::platform
