// Opening a long time history (1,000,000 steps, LastValue 11) next to a plain sequential read
// of the same file, and the peak memory of the open above the process's baseline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench_common.h"
#include "files/history.h"

namespace {

using vrd::bench::LongHistory;

double gBaselineMiB = 0;

void BM_OpenHistory(benchmark::State& state) {
  const auto& path = LongHistory();
  vrd::Messages messages;
  const std::string base = (path.parent_path() / path.stem()).string();
  for (auto _ : state) {
    vrd::TimeHistory h;
    if (vrd::OpenHistory(h, base, messages) != vrd::OpenResult::Opened) {
      state.SkipWithError("open");
    }
    benchmark::DoNotOptimize(h.StepTimes.data());
    vrd::CloseHistory(h);
  }
  state.counters["peak_MiB_above_baseline"] = vrd::bench::StatusMiB("VmHWM") - gBaselineMiB;
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// The reference: read the whole file front to back in 1 MiB blocks.
void BM_PlainRead(benchmark::State& state) {
  const auto& path = LongHistory();
  std::vector<char> buffer;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vrd::bench::PlainRead(path, buffer));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_OpenHistory)->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  LongHistory();  // written before the baseline is taken
  gBaselineMiB = vrd::bench::StatusMiB("VmRSS");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
