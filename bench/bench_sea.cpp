// One sea surface elevation for each sea state (random sea of 40 components; Gerstner sea at a
// steepness of 0.2, where the trochoid iteration is relaxed), next to one std::sin.
#include <benchmark/benchmark.h>

#include <cmath>

#include "sea/sea.h"

namespace {

struct BenchSea {
  vrd::RunParams run{};
  vrd::SeaModel sea;
  vrd::Messages messages;

  BenchSea(vrd::SeaState state, float steepness) {
    run.Waves = static_cast<std::int16_t>(state);
    run.WHHS = 4;
    run.WSteep = steepness;
    run.Head = 1;
    run.Stokes = 9;
    run.RWvN = 40;
    run.RWvTdelay = 300;
    vrd::SetUpSea(run, sea, messages);
  }
};

// The offsets of a frame's 55 sea points of a 40 ft boat, cycled.
double Offset(int k) {
  return (k % 55 - 8) * 1.0;
}

void BM_SeaElevation(benchmark::State& state, vrd::SeaState seaState, float steepness) {
  BenchSea s(seaState, steepness);
  int k = 0;
  for (auto _ : state) {
    const double eta =
        vrd::SeaElevation(s.sea, 61.25 + k * 1e-3, 1234.5, Offset(k), vrd::Tilt{}, s.messages);
    benchmark::DoNotOptimize(eta);
    ++k;
  }
}

// The reference: one sine of a changing argument.
void BM_Reference_OneSine(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::sin(1.5897834 * (61.25 + k * 1e-3) + 0.0785 * Offset(k)));
    ++k;
  }
}

BENCHMARK(BM_Reference_OneSine)->Repetitions(7);
BENCHMARK_CAPTURE(BM_SeaElevation, flat, vrd::SeaState::Flat, 0.05f)->Repetitions(7);
BENCHMARK_CAPTURE(BM_SeaElevation, sinusoid, vrd::SeaState::Sinusoid, 0.05f)->Repetitions(7);
BENCHMARK_CAPTURE(BM_SeaElevation, gerstner_s0_2_relaxed, vrd::SeaState::Gerstner, 0.2f)
    ->Repetitions(7);
BENCHMARK_CAPTURE(BM_SeaElevation, stokes_9_terms, vrd::SeaState::Stokes, 0.05f)->Repetitions(7);
BENCHMARK_CAPTURE(BM_SeaElevation, random_40, vrd::SeaState::Random, 0.05f)->Repetitions(7);

}  // namespace

BENCHMARK_MAIN();
