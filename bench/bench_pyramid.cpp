// The plots' min/max pyramids of a 1,000,000-step run next to the open of the same file: built
// in the open's own pass (what the viewer does when the plots window shows the run it opens),
// in a pass of their own (the window shown later), and from samples already in memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/run_plots.h"
#include "bench_common.h"
#include "files/history.h"

namespace {

using vrd::bench::kLongSteps;
using vrd::bench::LongHistoryBase;

// The reference: the open of the same file (step times loaded).
void BM_OpenHistory_Reference(benchmark::State& state) {
  vrd::bench::OpenReference(state, LongHistoryBase());
}

// The open with the four curves riding along its pass, pyramids finished.
void BM_OpenHistoryWithCurves(benchmark::State& state) {
  vrd::Messages messages;
  const std::string base = LongHistoryBase();
  for (auto _ : state) {
    vrd::TimeHistory h;
    vrd::RunCurvesBuilder builder;
    if (vrd::OpenHistory(h, base, messages, {builder.Filler()}) != vrd::OpenResult::Opened) {
      state.SkipWithError("open");
    }
    vrd::RunCurves curves = builder.Finish();
    benchmark::DoNotOptimize(curves[0].Pyramid.Values.data());
    vrd::CloseHistory(h);
  }
}

// The plots window shown after the open: a pass of the curves' own over every step.
void BM_BuildRunCurves(benchmark::State& state) {
  vrd::Messages messages;
  vrd::TimeHistory h;
  if (vrd::OpenHistory(h, LongHistoryBase(), messages) != vrd::OpenResult::Opened) {
    state.SkipWithError("open");
    return;
  }
  for (auto _ : state) {
    vrd::RunCurves curves = vrd::BuildRunCurves(h);
    benchmark::DoNotOptimize(curves[0].Pyramid.Values.data());
  }
}

// The four pyramids from values in memory: the cost a pass that is already reading the steps
// adds.
void BM_PyramidsFromMemory(benchmark::State& state) {
  std::vector<float> values(static_cast<std::size_t>(kLongSteps) * 12);
  for (std::size_t j = 0; j < static_cast<std::size_t>(kLongSteps); ++j) {
    const double t = 0.01 * static_cast<double>(j);
    values[j * 12 + 0] = static_cast<float>(std::sin(t));
    values[j * 12 + 2] = static_cast<float>(std::sin(7 * t));
    values[j * 12 + 3] = static_cast<float>(std::sin(0.9 * t));
    values[j * 12 + 7] = 20.0f;
  }
  for (auto _ : state) {
    vrd::RunCurvesBuilder builder(kLongSteps);
    for (std::size_t j = 0; j < static_cast<std::size_t>(kLongSteps); ++j) {
      builder.Add(&values[j * 12]);
    }
    vrd::RunCurves curves = builder.Finish();
    benchmark::DoNotOptimize(curves[0].Pyramid.Values.data());
  }
}

BENCHMARK(BM_OpenHistory_Reference)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_OpenHistoryWithCurves)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_BuildRunCurves)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_PyramidsFromMemory)->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  vrd::bench::LongHistory();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
