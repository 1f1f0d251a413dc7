// The headless platform; see headless.h.
#include "platform/headless/headless.h"

#include <algorithm>
#include <utility>

namespace vrd::platform {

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
  return intervalMs > 0 ? intervalMs : 1;
}

// The next scripted answer of a dialog, taken from `answers`; cancelled (none) once they run
// out.
std::optional<std::string> NextAnswer(std::deque<std::optional<std::string>>& answers) {
  if (answers.empty()) {
    return std::nullopt;
  }
  auto answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

void HeadlessTimer::Start(int intervalMs) {
  active_ = true;
  interval_ = intervalMs;
  due_ = (now_ ? *now_ : 0) + Period(intervalMs);
}

void HeadlessTimer::SetInterval(int intervalMs) {
  interval_ = intervalMs;
  // Like a real timer, a new interval counts from the moment it is set.
  due_ = (now_ ? *now_ : 0) + Period(intervalMs);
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
  run_ = run;
  comparedNames.clear();
  comparedCurves.clear();
  for (const PlotLine& line : run.Compared) {
    comparedNames.push_back(line.Name);
    comparedCurves.push_back(line.Curves);
  }
  const bool shown = curves != nullptr || !run.Compared.empty();
  title = shown ? run.Title : std::string();
  steps = shown ? run.Times.size() : 0;
  cursorValues.clear();
  comparedCursorValues.clear();
}

void HeadlessPlotsWindow::SetComparedStats(const ComparedStats& s) {
  ++comparedSet;
  statsComputing = false;
  compared = s;
  stats = s.Stats.at(s.Base);
  listedImpacts = HighestImpacts(stats.Impacts, kListedImpacts);
}

void HeadlessPlotsWindow::SetStats(const RunStats& s) {
  ++statsSet;
  statsComputing = false;
  stats = s;
  listedImpacts = HighestImpacts(s.Impacts, kListedImpacts);
}

void HeadlessPlotsWindow::SetSpectra(const PlotSpectra& s) {
  ++spectraSet;
  spectraComputing = false;
  spectra = s;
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
  if (curves == nullptr) {
    return;
  }
  // The values beside the cursor: each curve's own sample of that step.
  for (const PlotCurve& c : *curves) {
    cursorValues.push_back(c.Pyramid.Values.at(static_cast<std::size_t>(jt)));
  }
}

void HeadlessVideoWindow::FreeFrame() {
  hasFrame = false;
  for (RecordingCanvas& f : frames) {
    f.ops.clear();
  }
}

vrd::Canvas& HeadlessVideoWindow::Frame(std::size_t panel) {
  return frames.at(panel);
}

void HeadlessVideoWindow::Present() {
  shownPanels.clear();
  for (const RecordingCanvas& f : frames) {
    shownPanels.push_back(f.ops);
  }
  shown = frames.front().ops;
  ++presents;
  if (onPresent) {
    onPresent();
  }
}

HeadlessPlatform::HeadlessPlatform() {
  timer.SetClock(&now_);
  exportTimer.SetClock(&now_);
  jobTimer.SetClock(&now_);
  followTimer.SetClock(&now_);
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

void HeadlessRunsWindow::ShowFolder(const std::string& f,
                                    const std::vector<std::filesystem::path>& files) {
  visible = true;
  folder = f;
  ++folders;
  rows.assign(files.size(), SeriesRow{});
  for (std::size_t i = 0; i < files.size(); ++i) {
    rows[i].File = files[i];
    rows[i].Name = files[i].stem().string();
  }
  filled.assign(files.size(), false);
  order.clear();
  done = 0;
  total = files.size();
  progressText.clear();
}

void HeadlessRunsWindow::SetRow(std::size_t index, const SeriesRow& row) {
  rows.at(index) = row;
  filled.at(index) = true;
  order.push_back(index);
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

ExportFn HeadlessPlatform::Exporter() {
  if (exporter) {
    return exporter;
  }
  return [](const std::vector<const LoadedRun*>&, const ExportOptions&, const std::atomic<bool>*,
            const ExportProgressFn&, std::vector<std::string>&) -> ExportResult {
    throw ExportError("this platform draws no pictures");
  };
}

void HeadlessWorkers::Run(std::function<void()> work, std::function<void()> done) {
  if (deferred) {
    pending_.push_back(Held{std::move(work), std::move(done)});
    return;
  }
  if (work) {
    work();
  }
  if (done) {
    done();
  }
}

void HeadlessWorkers::WaitForAll() {
  // Held jobs never started their work: there is nothing to wait for.
}

int HeadlessWorkers::RunPending() {
  int ran = 0;
  while (!pending_.empty()) {
    Held job = std::move(pending_.front());
    pending_.pop_front();
    if (job.Work && !job.Worked) {
      job.Work();
    }
    if (job.Done) {
      job.Done();
    }
    ++ran;
  }
  return ran;
}

int HeadlessWorkers::RunPendingWork() {
  int worked = 0;
  // By index: a work may start jobs of its own, which join the end of the queue.
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (!pending_[i].Worked) {
      pending_[i].Worked = true;
      if (pending_[i].Work) {
        std::function<void()> work = pending_[i].Work;
        work();
      }
      ++worked;
    }
  }
  return worked;
}

void HeadlessPlatform::Advance(std::int64_t ms) {
  const std::int64_t end = now_ + ms;
  for (;;) {
    // The timer due first fires first; on a tie the playback timer goes first.
    HeadlessTimer* due = nullptr;
    for (HeadlessTimer* t : {&timer, &exportTimer, &jobTimer, &followTimer}) {
      if (t->active_ && t->due_ <= end && (due == nullptr || t->due_ < due->due_)) {
        due = t;
      }
    }
    if (due == nullptr) {
      break;
    }
    // A handler that spent time may have moved the clock past this due time: never go back.
    now_ = std::max(now_, due->due_);
    due->due_ = now_ + Period(due->interval_);  // re-armed before its handler runs
    if (due->onTimeout) {
      due->onTimeout();
    }
  }
  // A handler may have advanced the clock itself (a nested modal loop): never go back.
  now_ = std::max(now_, end);
}

}  // namespace vrd::platform
