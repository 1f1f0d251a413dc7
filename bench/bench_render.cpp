// One whole frame as the playback makes it: BuildFrame on a random sea of 40 components, then
// RenderFrame onto the Qt canvas of the video window (rasterised into its 620 x 300 image).
// The fps counter is the frame rate the playback could sustain on that work alone; the 40 ms
// interval floor asks for 25.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>

#include "run/scene.h"
#include "support/fixtures.h"
#include "video/frame.h"
#include "video/qt/image_canvas.h"
#include "video/render.h"

namespace {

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
  // The sample boat as a deadrise hull (type 4), prepared as the viewer prepares it.
  vrd::BoatRecord boat = vrd::test::SampleBoat();
  boat.HullType = 4;
  const vrd::RunScene prepared = vrd::PrepareScene(run, boat, vrd::SplineSource{}, messages);
  const vrd::Scene scene = prepared.View();
  vrd::ImageCanvas canvas;
  vrd::Frame frame;
  frame.Accel = 3.2f;
  frame.Speed = 20.0f;
  int k = 0;
  for (auto _ : state) {
    const double T = 10 + k * 0.04;
    frame.T = T;
    vrd::BuildFrame(scene, T, 0.01f, static_cast<float>(20 * T), 0.3f, 0.05f, vrd::Tilt{},
                    frame.List, messages);
    vrd::RenderFrame(frame, canvas, messages);
    benchmark::DoNotOptimize(canvas.Image().constBits());
    ++k;
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_BuildAndRenderFrame)->Unit(benchmark::kMicrosecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
