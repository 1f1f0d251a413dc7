// The plots' min/max pyramids of a 1,000,000-step run (one pass over the history) next to the
// open of the same file, and the pyramid alone over samples already in memory (what the pass
// adds when it rides along the open's own read).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "analysis/run_plots.h"
#include "bench_common.h"
#include "files/history.h"

namespace {

constexpr int kSteps = 1000000;

const std::filesystem::path& LongHistory() {
  static const std::filesystem::path kPath = [] {
    auto p = vrd::bench::Scratch("LONG.PTS");
    vrd::bench::WriteHistory(p, kSteps, [](double t, float* values) {
      values[0] = static_cast<float>(0.5 * std::sin(t));
      values[2] = static_cast<float>(3.0 * std::sin(7 * t));
      values[3] = static_cast<float>(0.05 * std::sin(0.9 * t));
      values[6] = static_cast<float>(20 * t);
      values[7] = static_cast<float>(20 + std::sin(0.1 * t));
    });
    return p;
  }();
  return kPath;
}

std::string Base() {
  const auto& path = LongHistory();
  return (path.parent_path() / path.stem()).string();
}

// The reference: the open of the same file (step times loaded).
void BM_OpenHistory_Reference(benchmark::State& state) {
  vrd::Messages messages;
  const std::string base = Base();
  for (auto _ : state) {
    vrd::TimeHistory h;
    if (vrd::OpenHistory(h, base, messages) != vrd::OpenResult::Opened) {
      state.SkipWithError("open");
    }
    benchmark::DoNotOptimize(h.StepTimes.data());
    vrd::CloseHistory(h);
  }
}

// What the plots window does on its first showing of a run: one pass over every step, four
// pyramids built.
void BM_BuildRunCurves(benchmark::State& state) {
  vrd::Messages messages;
  vrd::TimeHistory h;
  if (vrd::OpenHistory(h, Base(), messages) != vrd::OpenResult::Opened) {
    state.SkipWithError("open");
    return;
  }
  for (auto _ : state) {
    vrd::RunCurves curves = vrd::BuildRunCurves(h, messages);
    benchmark::DoNotOptimize(curves[0].Pyramid.Values.data());
  }
}

// The four pyramids from values in memory: the cost a pass that is already reading the steps
// would add.
void BM_PyramidsFromMemory(benchmark::State& state) {
  std::vector<float> values(static_cast<std::size_t>(kSteps) * 12);
  for (std::size_t j = 0; j < static_cast<std::size_t>(kSteps); ++j) {
    const double t = 0.01 * static_cast<double>(j);
    values[j * 12 + 0] = static_cast<float>(std::sin(t));
    values[j * 12 + 2] = static_cast<float>(std::sin(7 * t));
    values[j * 12 + 3] = static_cast<float>(std::sin(0.9 * t));
    values[j * 12 + 7] = 20.0f;
  }
  for (auto _ : state) {
    vrd::RunCurvesBuilder builder(kSteps);
    for (std::size_t j = 0; j < static_cast<std::size_t>(kSteps); ++j) {
      builder.Add(&values[j * 12]);
    }
    vrd::RunCurves curves = builder.Finish();
    benchmark::DoNotOptimize(curves[0].Pyramid.Values.data());
  }
}

BENCHMARK(BM_OpenHistory_Reference)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_BuildRunCurves)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_PyramidsFromMemory)->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  LongHistory();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
