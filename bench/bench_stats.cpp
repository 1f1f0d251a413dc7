// The seakeeping statistics of a 1,000,000-step run (the range's one pass over the history,
// then the series, cycles, impacts and the two frequency weightings) next to the open of the
// same file; the pass alone; the statistics alone over a series already in memory; the two
// frequency weightings alone, in blocks and as the full-length transform they replace; and the
// statistics of a 10,000,000-step run with their peak memory above the open's (budget: 64 bytes
// a step).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "analysis/stats.h"
#include "analysis/weighting.h"
#include "bench_common.h"
#include "files/history.h"

namespace {

constexpr int kSteps = 1000000;
constexpr int kLongSteps = 10000000;
// The memory the statistics may take above the open of the history, per step.
constexpr double kBudgetBytesPerStep = 64;

// Heave, pitch and speed as slow waves; the acceleration a wave of impacts: -0.3 g between
// short spikes about twice a second. Written once per process and size into the scratch folder
// (the 10,000,000-step history is 640 MB; it is removed at exit).
const std::filesystem::path& History(int steps) {
  static std::map<int, std::filesystem::path> paths;
  auto it = paths.find(steps);
  if (it == paths.end()) {
    auto p = vrd::bench::Scratch("LONG" + std::to_string(steps) + ".PTS");
    vrd::bench::WriteHistory(p, steps, [](double t, float* values) {
      values[0] = static_cast<float>(0.5 * std::sin(t));
      const double s = std::sin(13 * t);
      values[2] =
          static_cast<float>(32.18 * (s > 0.9 ? 20 * (s - 0.9) * (1 + 0.5 * std::sin(t)) : -0.3));
      values[3] = static_cast<float>(0.05 * std::sin(0.9 * t));
      values[6] = static_cast<float>(20 * t);
      values[7] = static_cast<float>(20 + std::sin(0.1 * t));
    });
    it = paths.emplace(steps, p).first;
  }
  return it->second;
}

std::string BaseOf(int steps) {
  const auto& path = History(steps);
  return (path.parent_path() / path.stem()).string();
}

const std::filesystem::path& LongHistory() {
  return History(kSteps);
}

std::string Base() {
  return BaseOf(kSteps);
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
// spaced: blocks of 2^18 samples through transforms of 2^19 points and the filters' gains.
void BM_WeightingsOnly(benchmark::State& state) {
  vrd::TimeHistory h;
  if (!OpenLong(state, h)) {
    return;
  }
  const vrd::RunSeries series = vrd::ReadRunSeries(h, -INFINITY, INFINITY);
  constexpr std::array kBoth{vrd::Weighting::Wk, vrd::Weighting::Wf};
  const double dt = series.T[1] - series.T[0];
  for (auto _ : state) {
    double squares = 0;
    vrd::WeighInBlocks(
        series.AccelG.size(), dt, kBoth,
        [&, next = std::size_t{0}](std::span<double> out) mutable {
          std::copy_n(series.AccelG.begin() + std::ptrdiff_t(next), out.size(), out.begin());
          next += out.size();
        },
        [&](std::size_t, std::size_t, std::span<const double> y) { squares += y.front(); });
    benchmark::DoNotOptimize(squares);
  }
}

// The same weightings as one forward and two inverse transforms of 2^21 points over the whole
// series, as they were computed before the blocks.
void BM_WeightingsFullLength(benchmark::State& state) {
  vrd::TimeHistory h;
  if (!OpenLong(state, h)) {
    return;
  }
  const vrd::RunSeries series = vrd::ReadRunSeries(h, -INFINITY, INFINITY);
  constexpr std::array kBoth{vrd::Weighting::Wk, vrd::Weighting::Wf};
  const double dt = series.T[1] - series.T[0];
  for (auto _ : state) {
    const auto weighted = vrd::ApplyWeightingsFullLength(series.AccelG, dt, kBoth);
    benchmark::DoNotOptimize(weighted[0].data());
  }
}

// The peak resident memory, in MiB above what was resident before, of opening the history
// `base` and, when `stats`, computing the statistics of the whole run. -1 when it fails.
double PeakMiB(const std::string& base, bool stats) {
  return vrd::bench::ChildPeakMiB([&] {
    vrd::TimeHistory h;
    vrd::Messages messages;
    if (vrd::OpenHistory(h, base, messages) != vrd::OpenResult::Opened) {
      return false;
    }
    if (stats) {
      const vrd::RunStats s = vrd::ComputeRunStats(vrd::ReadRunSeries(h, -INFINITY, INFINITY));
      benchmark::DoNotOptimize(s.Exposure.Vdv);
    }
    return true;
  });
}

struct Peaks {
  double Open = -1;   // MiB above the baseline, the open alone
  double Stats = -1;  // MiB above the baseline, the open and the statistics
};
Peaks& LongPeaks() {
  static Peaks peaks;
  return peaks;
}

// What vrdtool stats does for a whole 10,000,000-step run (open, read the range, compute), with
// the peak memory of the open alone and of the open and the statistics, each above the
// program's baseline, and the budget: the open's peak + 64 bytes a step.
void BM_RunStats10M(benchmark::State& state) {
  vrd::TimeHistory h;
  vrd::Messages messages;
  if (vrd::OpenHistory(h, BaseOf(kLongSteps), messages) != vrd::OpenResult::Opened) {
    state.SkipWithError("open");
    return;
  }
  for (auto _ : state) {
    const vrd::RunStats s = vrd::ComputeRunStats(vrd::ReadRunSeries(h, -INFINITY, INFINITY));
    benchmark::DoNotOptimize(s.Exposure.Vdv);
  }
  const Peaks& p = LongPeaks();
  state.counters["open_MiB_above_baseline"] = p.Open;
  state.counters["stats_MiB_above_baseline"] = p.Stats;
  state.counters["budget_MiB"] = p.Open + kBudgetBytesPerStep * kLongSteps / double(1 << 20);
}

BENCHMARK(BM_OpenHistory_Reference)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_RunStats)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_ReadRunSeries)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_ComputeRunStatsOnly)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_WeightingsOnly)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_WeightingsFullLength)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_RunStats10M)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  // Written (and so in the page cache) before anything is timed; the peaks measured before
  // anything else in this process has allocated.
  LongHistory();
  LongPeaks().Open = PeakMiB(BaseOf(kLongSteps), false);
  LongPeaks().Stats = PeakMiB(BaseOf(kLongSteps), true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
