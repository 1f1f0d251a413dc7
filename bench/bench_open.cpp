// Opening a long run: the load of its files (LoadRun: run file, boat, the history's one pass,
// hull, sea and smoothed track) and the viewer's open up to the first frame, at 1,000,000 and
// 10,000,000 steps, each beside a plain sequential read of the same time history; the smoothing
// alone; and the peak memory above the process's baseline beside its budget of 16 MB + 12 bytes
// per step. Before the benchmarks, the load of the 10,000,000-step run and the plain read of its
// history are taken in turns, and their medians and ratio printed on stderr side by side.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "bench_common.h"
#include "core/numbers.h"
#include "files/history.h"
#include "platform/headless/headless.h"
#include "run/run.h"
#include "support/fixtures.h"
#include "video/track.h"
#include "viewer/app.h"
#include "viewer/open.h"
#include "viewer/playback_control.h"

namespace {

// A run of `steps` steps 0.01 s apart of the sample boat surging about 20 ft/s, written once
// into the scratch folder (the 10,000,000-step history is 640 MB; it is removed at exit).
const std::filesystem::path& LongRun(int steps) {
  static std::map<int, std::filesystem::path> runs;
  auto it = runs.find(steps);
  if (it == runs.end()) {
    const auto dir = vrd::bench::Scratch("run" + std::to_string(steps));
    std::filesystem::create_directories(dir);
    const auto vrd =
        vrd::test::WriteRunFiles(dir, "LONG", vrd::test::SampleRun(), vrd::test::SampleBoat(),
                                 vrd::test::SteadySteps(2, 0.01));
    vrd::bench::WriteHistory(dir / "LONG.PTS", steps, [](double t, float* values) {
      values[6] = static_cast<float>(20 * t - 16 * std::cos(t / 8));
      values[7] = static_cast<float>(20 + 2 * std::sin(t / 8));
      values[8] = 2000.0f;
    });
    it = runs.emplace(steps, vrd).first;
  }
  return it->second;
}

std::filesystem::path HistoryOf(const std::filesystem::path& vrd) {
  return vrd.parent_path() / "LONG.PTS";
}

// The peak resident memory of one open of `vrd` above the program's baseline, in MiB: measured
// in a child process forked before anything else has allocated (so no memory freed by an earlier
// open is reused unseen), whose high-water mark is set back to what is resident at the start
// (Linux: "5" into clear_refs).
double OpenPeakMiB(const std::filesystem::path& vrd) {
  return vrd::bench::ChildPeakMiB([&] {
    vrd::platform::HeadlessPlatform platform;
    vrd::App app(platform);
    platform.runFiles.push_back(vrd.string());
    vrd::OpenRun(app);
    return app.Video.Ready;
  });
}

// The same for LoadRun of `vrd` alone.
double LoadPeakMiB(const std::filesystem::path& vrd) {
  return vrd::bench::ChildPeakMiB([&] {
    vrd::Messages messages;
    const vrd::LoadedRun run = vrd::LoadRun(vrd, messages);
    return run.TrackX.size() == run.History.StepTimes.size();
  });
}

std::map<std::int64_t, double>& PeakMiB() {
  static std::map<std::int64_t, double> peaks;
  return peaks;
}

std::map<std::int64_t, double>& LoadPeak() {
  static std::map<std::int64_t, double> peaks;
  return peaks;
}

// The reference: the whole time history front to back in 1 MiB blocks.
void BM_PlainRead(benchmark::State& state) {
  const auto path = HistoryOf(LongRun(static_cast<int>(state.range(0))));
  std::vector<char> buffer;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vrd::bench::PlainRead(path, buffer));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// LoadRun of the run: everything a run needs, as every view of it loads it.
void BM_LoadRun(benchmark::State& state) {
  const auto steps = state.range(0);
  const auto vrd = LongRun(static_cast<int>(steps));
  for (auto _ : state) {
    vrd::Messages messages;
    const vrd::LoadedRun run = vrd::LoadRun(vrd, messages);
    benchmark::DoNotOptimize(run.TrackX.data());
  }
  state.counters["peak_MiB_above_baseline"] = LoadPeak()[steps];
  state.counters["budget_MiB"] = (16e6 + 12.0 * static_cast<double>(steps)) / (1 << 20);
}

// File > Open of the run up to its first frame on the headless platform; with the plots window
// open (second argument 1), the open's pass fills the plots' curves too.
void BM_OpenToFirstFrame(benchmark::State& state) {
  const auto steps = state.range(0);
  const bool plots = state.range(1) != 0;
  const auto vrd = LongRun(static_cast<int>(steps));
  for (auto _ : state) {
    vrd::platform::HeadlessPlatform platform;
    platform.plots.storedOpen = plots;
    vrd::App app(platform);
    platform.runFiles.push_back(vrd.string());
    vrd::OpenRun(app);
    if (!app.Video.Ready || !platform.messages.empty() || (plots && !app.Plots.Shown)) {
      state.SkipWithError("the run did not open");
      break;
    }
    benchmark::DoNotOptimize(app.Shown.Run()->TrackX.data());
  }
  state.counters["peak_MiB_above_baseline"] = PeakMiB()[steps];
  state.counters["budget_MiB"] = (16e6 + 12.0 * static_cast<double>(steps)) / (1 << 20);
}

// The smoothing alone: TrackX from the inputs that the open's pass gathered.
void BM_SmoothTrack(benchmark::State& state) {
  const auto steps = state.range(0);
  const auto base = HistoryOf(LongRun(static_cast<int>(steps))).replace_extension();
  vrd::Messages messages;
  vrd::TimeHistory h;
  vrd::TrackInputs gathered;
  if (vrd::OpenHistory(h, base.string(), messages,
                       {vrd::TrackFiller(gathered, vrd::kTrackWindow)}) !=
      vrd::OpenResult::Opened) {
    state.SkipWithError("open");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    vrd::TrackInputs inputs = gathered;
    state.ResumeTiming();
    const auto track = vrd::FinishTrack(vrd::kTrackWindow, h, std::move(inputs), messages);
    benchmark::DoNotOptimize(track.data());
  }
}

BENCHMARK(BM_PlainRead)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_LoadRun)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_OpenToFirstFrame)
    ->Args({1000000, 0})
    ->Args({10000000, 0})
    ->Args({10000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7);
BENCHMARK(BM_SmoothTrack)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7);

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The CPU time of the whole process so far (every thread), s.
double ProcessSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// LoadRun of the run of `steps` steps and a plain read of its history, taken in turns `turns`
// times so that both meet the machine as it is (its other work, its caches): the medians of
// their times and of the process's CPU time, and the ratio of the medians, on one line of
// stderr (stdout may be the benchmarks' JSON).
void LoadBesidePlainRead(int steps, int turns) {
  const auto vrd = LongRun(steps);
  const auto history = HistoryOf(vrd);
  std::vector<char> buffer;
  std::vector<double> read, load, readCpu, loadCpu;
  for (int k = 0; k < turns; ++k) {
    double cpu = ProcessSeconds();
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(vrd::bench::PlainRead(history, buffer));
    read.push_back(Seconds(std::chrono::steady_clock::now() - start));
    readCpu.push_back(ProcessSeconds() - cpu);
    cpu = ProcessSeconds();
    start = std::chrono::steady_clock::now();
    {
      vrd::Messages messages;
      const vrd::LoadedRun run = vrd::LoadRun(vrd, messages);
      benchmark::DoNotOptimize(run.TrackX.data());
    }
    load.push_back(Seconds(std::chrono::steady_clock::now() - start));
    loadCpu.push_back(ProcessSeconds() - cpu);
  }
  std::fprintf(stderr,
               "LoadRun of %s steps beside a plain read of its %.0f MB history, %d turns each: "
               "median %.3f s against %.3f s, x%.2f (CPU %.3f s against %.3f s, x%.2f)\n",
               vrd::GroupThousands(static_cast<std::uint64_t>(steps)).c_str(),
               static_cast<double>(std::filesystem::file_size(history)) / 1e6, turns, Median(load),
               Median(read), Median(load) / Median(read), Median(loadCpu), Median(readCpu),
               Median(loadCpu) / Median(readCpu));
}

}  // namespace

int main(int argc, char** argv) {
  // Written (and so in the page cache) before anything is timed; the peaks measured before any
  // open in this process.
  for (const int steps : {1000000, 10000000}) {
    PeakMiB()[steps] = OpenPeakMiB(LongRun(steps));
    LoadPeak()[steps] = LoadPeakMiB(LongRun(steps));
  }
  LoadBesidePlainRead(10000000, 9);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
