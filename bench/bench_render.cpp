// One whole frame as the playback makes it: BuildFrame on a random sea of 40 components, then
// RenderFrame onto the Qt canvas of the video window (rasterised into its 620 x 300 image).
// The fps counter is the frame rate the playback could sustain on that work alone; the 40 ms
// interval floor asks for 25.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>

#include "hull/hull.h"
#include "platform/qt/qt_canvas.h"
#include "sea/sea.h"
#include "video/frame.h"
#include "viewer/video.h"

namespace {

// A parametric planing hull of 40 ft prepared as the viewer prepares it.
vrd::BoatRecord Boat() {
  vrd::BoatRecord b{};
  b.HullType = 4;
  b.Beam = 12;
  b.KeelDepth = 6;
  b.ChineDepth = 4;
  b.KeelExp = 5;
  b.ChineExp = 2;
  b.AA = 2;
  b.PlanExp = 0.65f;
  b.LCG = 24;
  b.VCG = 3;
  b.AftLength = 20;
  b.ForeLength = 20;
  b.TransomBeam = 10;
  b.ChineRunLength = 30;
  b.DeckOverhang = 0.5f;
  b.DeckExpA = 2;
  b.DeckExpB = 0.65f;
  b.SheerBow = 1;
  b.SheerTransom = 1;
  b.SheerExpFwd = 2;
  b.SheerExpAft = 2;
  b.SheerLowX = 20;
  b.ChineTransomAngle = 5;
  b.DeckTransomAngle = 5;
  b.DeckFlare = 1;
  b.DeckFlareTransom = 1;
  b.DeadriseAft = 22;
  b.DeadriseBow = 60;
  b.DeadriseRunLength = 20;
  b.DeadriseBlend = 0.3f;
  b.DeadriseExpA = 2;
  b.DeadriseExpB = 4;
  b.KeelBendExp = 12;
  b.BowOffsetRatio = 0.1f;
  return b;
}

void BM_BuildAndRenderFrame(benchmark::State& state) {
  vrd::Messages messages;
  vrd::RunParams run{};
  run.Waves = 0;
  run.WHHS = 4;
  run.WSteep = 0.05f;
  run.Head = 1;
  run.RWvN = 40;
  run.RWvTdelay = 300;
  run.StationCount = 40;
  vrd::BoatRecord boat = Boat();
  vrd::SplineTables tables;
  vrd::PrepareHull(boat, tables, vrd::SplineSource{}, messages);
  vrd::SeaModel sea;
  float dirSign = 1;
  vrd::SetUpSea(run, sea, dirSign, messages);
  vrd::HullModel hull;
  vrd::DeriveRunConstants(boat, run, hull);
  vrd::StationTable stations;
  vrd::FillStationTable(boat, tables, stations, messages);
  const vrd::Scene scene{&run, &boat, &hull, &stations, &sea, dirSign};
  vrd::platform::QtCanvas canvas(vrd::kFrameWidth, vrd::kFrameHeight);
  vrd::DisplayList list;
  int k = 0;
  for (auto _ : state) {
    const double T = 10 + k * 0.04;
    vrd::BuildFrame(scene, T, 0.01f, static_cast<float>(20 * T), 0.3f, 0.05f, vrd::Tilt{}, list,
                    messages);
    vrd::RenderFrame(list, T, 3.2, 20.0, canvas, messages);
    benchmark::DoNotOptimize(canvas.Image().constBits());
    ++k;
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_BuildAndRenderFrame)->Unit(benchmark::kMicrosecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
