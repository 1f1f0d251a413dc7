// The viewer's user thread while it works on a 10,000,000-step run (offscreen Qt, the real
// windows): a 10 ms heartbeat timer on that thread records every gap between its beats while
// the viewer opens the run, shows the plots, zooms ten times, exports ten seconds of video as
// pictures and shows the spectra of the whole run. A second session fills the runs window of a
// folder of 24 runs of 200,001 steps (no cache), compares three of them with the plots shown and
// plays them for two seconds. Per stage the longest gap and the 99th percentile; the benchmark's
// time is the longest gap of the whole session (target: at most 50 ms, the median of 5
// sessions).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_common.h"
#include "export/qt/exporter.h"
#include "smoke_support.h"
#include "support/fixtures.h"
#include "viewer/app.h"
#include "viewer/commands.h"
#include "viewer/time_nav.h"

namespace {

constexpr int kSteps = 10000000;  // 0.01 s apart: 100,000 s
constexpr int kBeatMs = 10;       // the heartbeat's interval
constexpr double kExportSeconds = 10;

// The run, written once into the scratch folder (its history is 640 MB; removed at exit).
const std::filesystem::path& LongRun() {
  static const std::filesystem::path kVrd = [] {
    const auto dir = vrd::bench::Scratch("heartbeat");
    std::filesystem::create_directories(dir);
    auto vrd = vrd::test::WriteRunFiles(dir, "LONG", vrd::test::SampleRunInWaves(),
                                        vrd::test::SampleBoat(), vrd::test::SteadySteps(2, 0.01));
    vrd::bench::WriteHistory(dir / "LONG.PTS", kSteps, [](double t, float* values) {
      values[0] = static_cast<float>(0.5 * std::sin(t));
      values[2] = static_cast<float>(3.0 * std::sin(7 * t));
      values[3] = static_cast<float>(0.05 * std::sin(0.9 * t));
      values[6] = static_cast<float>(20 * t - 16 * std::cos(t / 8));
      values[7] = static_cast<float>(20 + 2 * std::sin(t / 8));
      values[8] = 2000.0f;
    });
    return vrd;
  }();
  return kVrd;
}

constexpr int kSeriesRuns = 24;
constexpr int kSeriesSteps = 200001;  // 0.01 s apart: 2,000 s

// The folder of runs, written once into the scratch folder (their histories are 13 MB each):
// each run heaves, pitches and slams by its own amount.
const std::filesystem::path& SeriesFolder() {
  static const std::filesystem::path kFolder = [] {
    auto dir = vrd::bench::Scratch("series");
    std::filesystem::create_directories(dir);
    for (int i = 0; i < kSeriesRuns; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "S%02d", i);
      vrd::test::WriteRunFiles(dir, name, vrd::test::SampleRunInWaves(), vrd::test::SampleBoat(),
                               vrd::test::SteadySteps(2, 0.01));
      const double a = 0.6 + 0.05 * i;
      vrd::bench::WriteHistory(dir / (std::string(name) + ".PTS"), kSeriesSteps,
                               [a](double t, float* values) {
                                 values[0] = static_cast<float>(a * 0.5 * std::sin(t));
                                 values[2] = static_cast<float>(a * 3.0 * std::sin(7 * t));
                                 values[3] = static_cast<float>(a * 0.05 * std::sin(0.9 * t));
                                 values[6] = static_cast<float>(20 * t - 16 * std::cos(t / 8));
                                 values[7] = static_cast<float>(20 + 2 * std::sin(t / 8));
                                 values[8] = 2000.0f;
                               });
    }
    return dir;
  }();
  return kFolder;
}

// The Qt platform with the open and export dialogs answered.
class BenchPlatform : public vrd::test::ScriptedPlatform {
 public:
  vrd::platform::ExportChoice exportChoice;
  std::optional<vrd::platform::ExportChoice> AskExport(
      const vrd::platform::ExportChoice&) override {
    return exportChoice;
  }
};

// A timer on the user's thread firing every kBeatMs; the gaps between its beats, in ms, kept
// per stage.
class Heartbeat {
 public:
  Heartbeat() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kBeatMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
      gaps_[stage_].push_back(now - last_);
      last_ = now;
    });
  }
  void Start(const std::string& stage) {
    stage_ = stage;
    clock_.start();
    last_ = 0;
    timer_.start();
  }
  // From the next beat on, the gaps count for `stage`.
  void Stage(const std::string& stage) { stage_ = stage; }
  void Stop() { timer_.stop(); }
  const std::map<std::string, std::vector<double>>& Gaps() const { return gaps_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  double last_ = 0;  // ms
  std::string stage_;
  std::map<std::string, std::vector<double>> gaps_;
};

double Longest(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

// The 99th percentile by the nearest rank: the smallest gap at or above 99 % of the gaps.
double Percentile99(std::vector<double> v) {
  if (v.empty()) {
    return 0.0;
  }
  std::sort(v.begin(), v.end());
  const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(v.size())));
  return v[std::max<std::size_t>(rank, 1) - 1];
}

// Runs the event loop until `done` holds; false after `timeoutMs`.
template <typename Done>
bool PumpUntil(Done done, int timeoutMs = 120000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The export dialog's answer: PNG pictures at 25 fps in real time from the current step to the
// end, into the folder `folder`.
vrd::platform::ExportChoice PicturesFromCurrentStep(std::string folder) {
  // Strings moved in rather than assigned from literals: GCC 12 at -O3 warns (falsely,
  // -Wrestrict) of a string assigned from a literal once this is inlined.
  vrd::platform::ExportChoice c;
  c.Format = std::string("png");
  c.Range = vrd::platform::ExportRange::FromCurrentStep;
  c.Fps = std::string("25");
  c.Multiplier = std::string("1");
  c.File = std::move(folder);
  return c;
}

// The last stage of a session: the viewer ends (its runs let go, its windows closed).
void CloseSession(Heartbeat& beat, std::unique_ptr<vrd::App>& app) {
  beat.Stage("close");
  app.reset();
  vrd::test::Wait(100);
  beat.Stop();
}

// One session of a user: open, plots, ten zooms, ten seconds exported. The gaps per stage go to
// `beat`; false (with the reason) when a stage did not finish.
bool Session(Heartbeat& beat, std::string& failure) {
  // Every session is a new user's: a window left open by the session before would be shown at
  // the open, and the Plots command would then close it.
  QSettings().clear();
  QTemporaryDir out;
  BenchPlatform platform;
  platform.runFile = LongRun().string();
  platform.exportChoice = PicturesFromCurrentStep((out.path() + "/frames").toStdString());
  auto app = std::make_unique<vrd::App>(platform, vrd::AppTools{vrd::ExportRuns, {}});
  vrd::ConnectCommands(*app);
  platform.Main().Show();
  vrd::test::Wait(200);

  beat.Start("open");
  platform.MainQt().Action(vrd::platform::Command::Open)->trigger();
  if (!PumpUntil([&] { return !app->Opening.Job.Running() && app->Video.Ready; })) {
    failure = "the run did not open";
    return false;
  }
  vrd::test::Wait(100);

  beat.Stage("plots");
  platform.MainQt().Action(vrd::platform::Command::Plots)->trigger();
  if (!PumpUntil([&] { return platform.PlotsQt().isVisible(); }) ||
      !vrd::test::WaitForJobs(*app, 120000)) {
    failure = "the plots did not show";
    return false;
  }
  vrd::test::Wait(100);

  beat.Stage("zoom");
  for (int i = 0; i < 10; ++i) {
    platform.PlotsQt().ZoomView(0.5);
    platform.PlotsQt().FlushView();  // the statistics of the range, as when the view settles
    vrd::test::Wait(50);
    if (!vrd::test::WaitForJobs(*app, 120000)) {
      failure = "the statistics of a zoomed range did not come";
      return false;
    }
  }
  vrd::test::Wait(100);

  // Ten seconds from the step that lies ten seconds before the end.
  beat.Stage("export");
  const auto& times = app->Shown.Times();
  const auto from = std::lower_bound(times.begin(), times.end(), times.back() - kExportSeconds);
  vrd::SeekToStep(*app, static_cast<int>(from - times.begin()));
  platform.MainQt().Action(vrd::platform::Command::ExportVideo)->trigger();
  if (!app->Export.Job.Running()) {
    failure = "the export did not start";
    return false;
  }
  // The finished job is taken from the app, which says what was written.
  if (!PumpUntil([&] { return !app->Export.Job.Running(); })) {
    failure = "the export did not finish";
    return false;
  }
  if (platform.messages.empty() || platform.messages.back().rfind("Exported ", 0) != 0) {
    failure = "the export failed: " + (platform.messages.empty() ? "" : platform.messages.back());
    return false;
  }
  vrd::test::Wait(100);

  // The Spectra tab over the whole run: the spectra of ten million steps come from a worker.
  beat.Stage("spectra");
  platform.PlotsQt().Tabs()->setCurrentIndex(2);
  platform.PlotsQt().ShowWholeRun();
  platform.PlotsQt().FlushView();
  vrd::test::Wait(50);
  if (!vrd::test::WaitForJobs(*app, 300000)) {
    failure = "the spectra of the whole run did not come";
    return false;
  }
  vrd::test::Wait(100);

  CloseSession(beat, app);
  return true;
}

// Runs `session` once per iteration: per stage its longest gap and 99th percentile as counters,
// the longest gap of the session as the iteration's time.
template <typename Session>
void Sessions(benchmark::State& state, Session session) {
  for (auto _ : state) {
    Heartbeat beat;
    std::string failure;
    if (!session(beat, failure)) {
      state.SkipWithError(failure.c_str());
      return;
    }
    double worst = 0;
    for (const auto& [stage, gaps] : beat.Gaps()) {
      state.counters[stage + "_longest_ms"] = Longest(gaps);
      state.counters[stage + "_p99_ms"] = Percentile99(gaps);
      worst = std::max(worst, Longest(gaps));
    }
    state.counters["longest_ms"] = worst;
    state.SetIterationTime(worst / 1000);
  }
}

void BM_Heartbeat10M(benchmark::State& state) {
  LongRun();
  Sessions(state, Session);
}

BENCHMARK(BM_Heartbeat10M)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

// A session with a design series: the runs window of the folder filled without the cache (every
// row computed on the workers), three runs compared with the plots shown, two seconds played.
bool SeriesSession(Heartbeat& beat, std::string& failure) {
  QSettings().clear();
  BenchPlatform platform;
  platform.folder = SeriesFolder().string();
  auto app = std::make_unique<vrd::App>(platform);
  app->Table.Cache = false;
  vrd::ConnectCommands(*app);
  platform.Main().Show();
  vrd::test::Wait(200);

  beat.Start("runs");
  platform.MainQt().Action(vrd::platform::Command::OpenFolder)->trigger();
  if (!PumpUntil([&] { return !app->Table.Job.Running() && app->Table.Done == kSeriesRuns; })) {
    failure = "the runs' rows did not come";
    return false;
  }
  vrd::test::Wait(100);

  beat.Stage("compare");
  auto& runs = platform.RunsQt();
  for (int r : {0, 11, 23}) {
    runs.Table()->selectionModel()->select(runs.Table()->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  platform.MainQt().Action(vrd::platform::Command::Plots)->trigger();
  runs.CompareButton()->click();
  if (!PumpUntil([&] { return !app->Opening.Job.Running() && app->Shown.Comparing(); }) ||
      !vrd::test::WaitForJobs(*app, 120000)) {
    failure = "the runs compared did not show";
    return false;
  }
  vrd::test::Wait(100);

  beat.Stage("play");
  platform.MainQt().Action(vrd::platform::Command::Go)->trigger();
  vrd::test::Wait(2000);
  platform.MainQt().Action(vrd::platform::Command::Stop)->trigger();
  if (!vrd::test::WaitForJobs(*app, 120000)) {
    failure = "the statistics after the playback did not come";
    return false;
  }
  vrd::test::Wait(100);

  CloseSession(beat, app);
  return true;
}

void BM_HeartbeatSeries(benchmark::State& state) {
  SeriesFolder();
  Sessions(state, SeriesSession);
}

BENCHMARK(BM_HeartbeatSeries)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The windows' remembered places go to a folder of this run, not the user's.
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QApplication app(argc, argv);
  QApplication::setOrganizationName("VRDView2Bench");
  QApplication::setApplicationName("VRDView2Heartbeat");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
