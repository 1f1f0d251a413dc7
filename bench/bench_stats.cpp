// The seakeeping statistics of a 1,000,000-step run (the range's one pass over the history,
// then the series, cycles, impacts and the two frequency weightings) next to the open of the
// same file; the pass alone; the statistics alone over a series already in memory; and the two
// frequency weightings alone.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include "analysis/stats.h"
#include "analysis/weighting.h"
#include "bench_common.h"
#include "files/history.h"

namespace {

constexpr int kSteps = 1000000;

// Heave, pitch and speed as slow waves; the acceleration a wave of impacts: -0.3 g between
// short spikes about twice a second.
const std::filesystem::path& LongHistory() {
  static const std::filesystem::path kPath = [] {
    auto p = vrd::bench::Scratch("LONG.PTS");
    vrd::bench::WriteHistory(p, kSteps, [](double t, float* values) {
      values[0] = static_cast<float>(0.5 * std::sin(t));
      const double s = std::sin(13 * t);
      values[2] =
          static_cast<float>(32.18 * (s > 0.9 ? 20 * (s - 0.9) * (1 + 0.5 * std::sin(t)) : -0.3));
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

// The benchmark's history opened (step times loaded); false, with the benchmark skipped, when
// it does not open.
bool OpenLong(benchmark::State& state, vrd::TimeHistory& h) {
  vrd::Messages messages;
  if (vrd::OpenHistory(h, Base(), messages) != vrd::OpenResult::Opened) {
    state.SkipWithError("open");
    return false;
  }
  return true;
}

// The reference: the open of the same file (step times loaded).
void BM_OpenHistory_Reference(benchmark::State& state) {
  vrd::bench::OpenReference(state, Base());
}

// What vrdtool stats and the plots window do for a whole open run: read the range, compute.
void BM_RunStats(benchmark::State& state) {
  vrd::TimeHistory h;
  if (!OpenLong(state, h)) {
    return;
  }
  for (auto _ : state) {
    const vrd::RunStats s = vrd::ComputeRunStats(vrd::ReadRunSeries(h, -INFINITY, INFINITY));
    benchmark::DoNotOptimize(s.Exposure.Vdv);
  }
}

// The range's pass alone: the series read from the open history.
void BM_ReadRunSeries(benchmark::State& state) {
  vrd::TimeHistory h;
  if (!OpenLong(state, h)) {
    return;
  }
  for (auto _ : state) {
    const vrd::RunSeries s = vrd::ReadRunSeries(h, -INFINITY, INFINITY);
    benchmark::DoNotOptimize(s.AccelG.data());
  }
}

// The statistics of a series in memory: the part beyond the pass.
void BM_ComputeRunStatsOnly(benchmark::State& state) {
  vrd::TimeHistory h;
  if (!OpenLong(state, h)) {
    return;
  }
  const vrd::RunSeries series = vrd::ReadRunSeries(h, -INFINITY, INFINITY);
  for (auto _ : state) {
    const vrd::RunStats s = vrd::ComputeRunStats(series);
    benchmark::DoNotOptimize(s.Exposure.Vdv);
  }
}

// The two frequency weightings alone, on the run's acceleration already in memory and evenly
// spaced: one forward and two inverse real transforms of 2^21 points and the gains of their
// 2^20 + 1 bins. Beside the open, the least the definition's exposure figures can cost.
void BM_WeightingsOnly(benchmark::State& state) {
  vrd::TimeHistory h;
  if (!OpenLong(state, h)) {
    return;
  }
  const vrd::RunSeries series = vrd::ReadRunSeries(h, -INFINITY, INFINITY);
  constexpr std::array kBoth{vrd::Weighting::Wk, vrd::Weighting::Wf};
  const double dt = series.T[1] - series.T[0];
  for (auto _ : state) {
    const auto weighted = vrd::ApplyWeightings(series.AccelG, dt, kBoth);
    benchmark::DoNotOptimize(weighted[0].data());
  }
}

BENCHMARK(BM_OpenHistory_Reference)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_RunStats)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_ReadRunSeries)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_ComputeRunStatsOnly)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_WeightingsOnly)->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  LongHistory();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
