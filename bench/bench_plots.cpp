// The plots window (offscreen): redrawing the four plots of a whole run of 1,000,000 steps (the
// reference) and of 10,000,000 steps, separately and paired, a zoomed redraw, and a cursor move
// (only the cursor's layer is drawn again).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "analysis/run_plots.h"
#include "core/large_array.h"
#include "platform/qt/qt_plots.h"
#include "qcustomplot.h"

namespace {

struct Run {
  std::vector<double> times;
  vrd::RunCurves curves;
};

// A run of 10,000 s in `steps` steps with four wavy curves and a spike, built in memory: the
// same curves over the same time at every length, so that the plots look the same and only the
// number of steps behind each pixel column differs (a longer run at the same step would show
// ten times the waves in every column, and longer numbers on the time axis, which cost the
// drawing more whatever the pyramid does).
constexpr double kRunSeconds = 10000;

const Run& MakeRun(std::int64_t steps) {
  static std::map<std::int64_t, std::unique_ptr<Run>> runs;
  auto& r = runs[steps];
  if (!r) {
    r = std::make_unique<Run>();
    vrd::ResizeLarge(r->times, static_cast<std::size_t>(steps));  // as the viewer's StepTimes
    vrd::RunCurvesBuilder builder(steps);
    float v[vrd::kValuesPerStep] = {};
    for (std::int64_t j = 0; j < steps; ++j) {
      const double t = kRunSeconds * static_cast<double>(j) / static_cast<double>(steps);
      r->times[static_cast<std::size_t>(j)] = t;
      v[0] = static_cast<float>(0.5 * std::sin(t));
      v[2] = static_cast<float>(j == steps / 3 ? 100.0 : 3.0 * std::sin(7 * t));
      v[3] = static_cast<float>(0.05 * std::sin(0.9 * t));
      v[7] = static_cast<float>(20 + std::sin(0.1 * t));
      builder.Add(v);
    }
    r->curves = builder.Finish();
  }
  return *r;
}

// The windows, made in main() after the application and closed before it ends: the second
// shows the other run of the paired benchmark.
vrd::platform::QtPlotsWindow* gWindow = nullptr;
vrd::platform::QtPlotsWindow* gSecondWindow = nullptr;

vrd::platform::QtPlotsWindow& Window() {
  return *gWindow;
}

void Show(const Run& run, vrd::platform::QtPlotsWindow& w = Window()) {
  w.SetRun(vrd::PlotRun{"Plots -- bench", run.times, &run.curves});
  QApplication::processEvents();
}

void Redraw(benchmark::State& state, std::int64_t steps) {
  const Run& run = MakeRun(steps);
  Show(run);
  auto& w = Window();
  for (auto _ : state) {
    w.ShowWholeRun();  // reduces the four curves for the whole run and replots
  }
  state.counters["points_per_curve"] = static_cast<double>(w.Plot()->graph(0)->data()->size());
}

void BM_RedrawWholeRun1M_Reference(benchmark::State& state) {
  Redraw(state, 1000000);
}
void BM_RedrawWholeRun10M(benchmark::State& state) {
  Redraw(state, 10000000);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The two whole-run redraws one after the other in every iteration (in turn first), each in a
// window of its own: both meet the same load of this shared machine, which drifts over the
// seconds between two separately run benchmarks by more than the difference measured. Reports
// the median of each and of their ratio, pair by pair.
void BM_RedrawWholeRun10MOver1M_Paired(benchmark::State& state) {
  const Run& small = MakeRun(1000000);
  const Run& large = MakeRun(10000000);
  Show(small);
  Show(large, *gSecondWindow);
  const auto timed = [](vrd::platform::QtPlotsWindow* w) {
    const auto start = std::chrono::steady_clock::now();
    w->ShowWholeRun();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  std::vector<double> ms1;
  std::vector<double> ms10;
  std::vector<double> ratio;
  for (auto _ : state) {
    double a = 0;
    double b = 0;
    if (ratio.size() % 2 == 0) {
      a = timed(gWindow);
      b = timed(gSecondWindow);
    } else {
      b = timed(gSecondWindow);
      a = timed(gWindow);
    }
    state.SetIterationTime((a + b) / 1000);
    ms1.push_back(a);
    ms10.push_back(b);
    ratio.push_back(b / a);
  }
  state.counters["ms_1M"] = Median(ms1);
  state.counters["ms_10M"] = Median(ms10);
  state.counters["ratio_10M_1M"] = Median(ratio);
}

// A tenth of the 10,000,000-step run in view.
void BM_RedrawZoomed10M(benchmark::State& state) {
  const Run& run = MakeRun(10000000);
  Show(run);
  auto& w = Window();
  for (auto _ : state) {
    w.SetView(0.4 * kRunSeconds, 0.5 * kRunSeconds);
  }
}

void BM_CursorMove10M(benchmark::State& state) {
  const Run& run = MakeRun(10000000);
  Show(run);
  auto& w = Window();
  std::int64_t jt = 0;
  for (auto _ : state) {
    jt = (jt + 99991) % 10000000;
    w.SetCursor(jt);
  }
}

// The reduction alone (no drawing): four curves of a whole run to 700 pixel columns.
void Reduce(benchmark::State& state, std::int64_t steps) {
  const Run& run = MakeRun(steps);
  vrd::ReducedCurve out;
  for (auto _ : state) {
    const auto begin = vrd::ColumnSteps(run.times, run.times.front(), run.times.back(), 700);
    for (const auto& c : run.curves) {
      vrd::ReduceToColumns(c.Pyramid, run.times, begin, run.times.front(), run.times.back(), out);
      benchmark::DoNotOptimize(out.V.data());
    }
  }
}
void BM_ReduceWholeRun1M(benchmark::State& state) {
  Reduce(state, 1000000);
}
void BM_ReduceWholeRun10M(benchmark::State& state) {
  Reduce(state, 10000000);
}

BENCHMARK(BM_ReduceWholeRun1M)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_ReduceWholeRun10M)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_RedrawWholeRun1M_Reference)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_RedrawWholeRun10M)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_RedrawWholeRun10MOver1M_Paired)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7);
BENCHMARK(BM_RedrawZoomed10M)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_CursorMove10M)->Unit(benchmark::kMillisecond)->Repetitions(7);

// A plots window of the size the benchmarks measure, shown (offscreen) and laid out.
std::unique_ptr<vrd::platform::QtPlotsWindow> ShownWindow() {
  auto w = std::make_unique<vrd::platform::QtPlotsWindow>();
  w->resize(760, 620);
  w->show();
  QApplication::processEvents();
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  auto window = ShownWindow();
  gWindow = window.get();
  auto second = ShownWindow();
  gSecondWindow = second.get();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gWindow = nullptr;
  gSecondWindow = nullptr;
  second.reset();
  window.reset();
  return 0;
}
