// The geometry of one video frame (BuildFrame on a random sea of 40 components, and on a
// Gerstner sea), and the smoothing of the track of a 1,000,000-step run next to the open of
// the same time history.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "bench_common.h"
#include "files/history.h"
#include "video/frame.h"
#include "video/track.h"

namespace {

constexpr int kSteps = 1000000;

// A 40 ft box hull on the given sea.
struct BenchScene {
  vrd::RunParams run{};
  vrd::BoatRecord boat{};
  vrd::HullModel hull{1.0, 3.0};
  vrd::StationTable stations{};
  vrd::SeaModel sea;
  vrd::Messages messages;
  vrd::Scene scene;

  BenchScene(vrd::SeaState state, float steepness) {
    run.Waves = static_cast<std::int16_t>(state);
    run.WHHS = 4;
    run.WSteep = steepness;
    run.Head = 1;
    run.RWvN = 40;
    run.RWvTdelay = 300;
    boat.Length = 40;
    boat.LCG = 24;
    boat.DeckOverhang = 0.5f;
    boat.SheerBow = 1.5f;
    for (vrd::HullSection& s : stations) {
      s.KeelZ = 3;
      s.ChineZ = 2.5;
      s.SheerZ = 1;
    }
    vrd::SetUpSea(run, sea, messages);
    scene = vrd::Scene{&boat, &hull, &stations, &sea};
  }
};

void FrameLoop(benchmark::State& state, BenchScene& s) {
  vrd::DisplayList list;
  const vrd::Tilt tilt{0.02f, 5, 30};
  int k = 0;
  for (auto _ : state) {
    const double T = 10 + k * 0.04;
    vrd::BuildFrame(s.scene, T, 0.01f, static_cast<float>(20 * T), 0.3f, 0.05f, tilt, list,
                    s.messages);
    benchmark::DoNotOptimize(list.Entries.data());
    ++k;
  }
}

void BM_BuildFrame_Random40(benchmark::State& state) {
  BenchScene s(vrd::SeaState::Random, 0.05f);
  FrameLoop(state, s);
}

void BM_BuildFrame_GerstnerRelaxed(benchmark::State& state) {
  BenchScene s(vrd::SeaState::Gerstner, 0.2f);
  FrameLoop(state, s);
}

// 1,000,000 steps 0.01 s apart of a boat surging about 20 ft/s.
const std::filesystem::path& TrackHistory() {
  static const std::filesystem::path kPath = [] {
    auto p = vrd::bench::Scratch("TRACK.PTS");
    vrd::bench::WriteHistory(p, kSteps, [](double t, float* values) {
      values[6] = static_cast<float>(20 * t - 16 * std::cos(t / 8));
      values[7] = static_cast<float>(20 + 2 * std::sin(t / 8));
    });
    return p;
  }();
  return kPath;
}

std::string Base(const std::filesystem::path& p) {
  return (p.parent_path() / p.stem()).string();
}

// The reference: the open of the same history (header check and every step's time).
void BM_Reference_OpenHistory(benchmark::State& state) {
  vrd::Messages messages;
  for (auto _ : state) {
    vrd::TimeHistory h;
    if (vrd::OpenHistory(h, Base(TrackHistory()), messages) != vrd::OpenResult::Opened) {
      state.SkipWithError("open");
    }
    benchmark::DoNotOptimize(h.StepTimes.data());
    vrd::CloseHistory(h);
  }
}

void BM_SmoothTrack(benchmark::State& state) {
  vrd::Messages messages;
  vrd::TimeHistory h;
  if (vrd::OpenHistory(h, Base(TrackHistory()), messages) != vrd::OpenResult::Opened) {
    state.SkipWithError("open");
    return;
  }
  for (auto _ : state) {
    const auto track = vrd::SmoothTrack(8.0f, h, messages);
    benchmark::DoNotOptimize(track.data());
  }
  vrd::CloseHistory(h);
}

BENCHMARK(BM_BuildFrame_Random40)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_BuildFrame_GerstnerRelaxed)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_Reference_OpenHistory)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_SmoothTrack)->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  TrackHistory();  // written before anything is timed
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
