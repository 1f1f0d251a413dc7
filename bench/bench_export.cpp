// Exports as users make them, from a delivered demo run: PNG frames at scale 1 (ms per frame,
// drawing and writing), and the MP4 of 60 s of the run at 25 fps beside ffmpeg encoding as many
// blank frames of the same size with the same encoder settings from its own test source (the
// reference: what the encoder alone costs), and the encoder alone on the run's own frames.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>

#include "demo/demo.h"
#include "export/qt/exporter.h"
#include "run/run.h"
#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;

// CPU seconds used so far by this process and the children it has waited for (the encoder): a
// figure that other programs on a busy machine do not inflate, beside the real time.
double CpuSeconds() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage u{};
    getrusage(who, &u);
    total += static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
             static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
  }
  return total;
}

constexpr double kVideoSeconds = 60;  // s of the run in the MP4
constexpr double kFps = 25;
constexpr int kPngFrames = 100;

// The demo set written once, and the random-sea run (the costliest sea to draw) opened from it.
struct Demo {
  vrd::test::TempDir dir;
  std::unique_ptr<vrd::LoadedRun> run;
  double start = 0;  // s, the run's first step
  Demo() {
    vrd::demo::MakeDemo(dir.Path());
    vrd::Messages messages;
    run = std::make_unique<vrd::LoadedRun>(vrd::LoadRun(dir / "D06RANDM.VRD", messages));
    const std::vector<double>& times = run->History.StepTimes;
    if (times.back() - times.front() < kVideoSeconds) {
      std::abort();  // the benchmark's run must last a minute
    }
    start = times.front();
  }
};

Demo& TheDemo() {
  static Demo demo;
  return demo;
}

void BM_PngFramesScale1(benchmark::State& state) {
  Demo& demo = TheDemo();
  vrd::ExportOptions o;
  o.Format = vrd::ExportFormat::Png;
  o.From = demo.start + 10;
  o.To = *o.From + (kPngFrames - 1) / kFps;
  std::vector<std::string> log;
  int n = 0;
  const double cpu0 = CpuSeconds();
  for (auto _ : state) {
    o.Out = demo.dir / ("png" + std::to_string(n++));
    benchmark::DoNotOptimize(vrd::ExportRun(*demo.run, o, nullptr, {}, log).Frames);
  }
  state.counters["cpu_ms_per_frame"] =
      1000 * (CpuSeconds() - cpu0) / (static_cast<double>(state.iterations()) * kPngFrames);
  state.counters["ms_per_frame"] =
      benchmark::Counter(kPngFrames / 1000.0, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_PngFramesScale1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->UseRealTime();

void BM_Mp4Export60s(benchmark::State& state) {
  Demo& demo = TheDemo();
  vrd::ExportOptions o;
  o.Format = vrd::ExportFormat::Mp4;
  o.Out = demo.dir / "run.mp4";
  o.From = demo.start;
  o.To = demo.start + kVideoSeconds;
  o.Fps = kFps;
  std::vector<std::string> log;
  const double cpu0 = CpuSeconds();
  for (auto _ : state) {
    benchmark::DoNotOptimize(vrd::ExportRun(*demo.run, o, nullptr, {}, log).Frames);
  }
  state.counters["cpu_s"] = (CpuSeconds() - cpu0) / static_cast<double>(state.iterations());
  // Simulated seconds exported per second of work: how many times faster than real time.
  state.counters["x_realtime"] =
      benchmark::Counter(kVideoSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Mp4Export60s)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();

// ffmpeg alone encoding a minute's frames from `input` (its arguments for a source other than
// our pipe) into `out`, with the MP4 export's own settings, timed; CPU seconds (the encoder's
// included) and times real time as counters.
void EncodeMinute(benchmark::State& state, const fs::path& ffmpeg,
                  const std::vector<std::string>& input, const fs::path& out) {
  std::vector<std::string> args = vrd::EncoderLeadArgs();
  args.insert(args.end(), input.begin(), input.end());
  const auto codec = vrd::VideoCodecArgs(vrd::ExportFormat::Mp4);
  args.insert(args.end(), codec.begin(), codec.end());
  args.push_back(vrd::FileArg(out));
  const double cpu0 = CpuSeconds();
  for (auto _ : state) {
    vrd::EncoderProcess encoder(ffmpeg, args);
    encoder.Finish();
  }
  state.counters["cpu_s"] = (CpuSeconds() - cpu0) / static_cast<double>(state.iterations());
  state.counters["x_realtime"] =
      benchmark::Counter(kVideoSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Mp4Reference_FfmpegBlankFrames(benchmark::State& state) {
  Demo& demo = TheDemo();
  const auto ffmpeg = vrd::FindProgram("ffmpeg");
  if (!ffmpeg) {
    state.SkipWithError(vrd::kNoFfmpeg);
    return;
  }
  // The same number of frames of the same size, encoded with the same settings, from ffmpeg's
  // own source of blank frames instead of our pipe.
  const long long frames = static_cast<long long>(kVideoSeconds * kFps) + 1;
  EncodeMinute(state, *ffmpeg,
               {"-f", "lavfi", "-i", "color=c=white:size=620x300:rate=25", "-frames:v",
                std::to_string(frames)},
               demo.dir / "blank.mp4");
}
BENCHMARK(BM_Mp4Reference_FfmpegBlankFrames)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();

// The encoder alone on frames like the export's own: the MP4 of the minute above decoded once to
// raw 4:2:0 frames in a file, then encoded from that file with the same settings. Beside the
// blank frames it shows what the drawings themselves cost the encoder; beside the export, what
// drawing the frames adds.
void BM_Mp4Reference_FfmpegRunFrames(benchmark::State& state) {
  Demo& demo = TheDemo();
  const auto ffmpeg = vrd::FindProgram("ffmpeg");
  if (!ffmpeg) {
    state.SkipWithError(vrd::kNoFfmpeg);
    return;
  }
  const fs::path mp4 = demo.dir / "frames-source.mp4";
  const fs::path raw = demo.dir / "frames.yuv";
  if (!fs::exists(raw)) {
    vrd::ExportOptions o;
    o.Format = vrd::ExportFormat::Mp4;
    o.Out = mp4;
    o.From = demo.start;
    o.To = demo.start + kVideoSeconds;
    o.Fps = kFps;
    std::vector<std::string> log;
    vrd::ExportRun(*demo.run, o, nullptr, {}, log);
    std::vector<std::string> decode = vrd::EncoderLeadArgs();
    const std::vector<std::string> to = {"-i",      vrd::FileArg(mp4), "-f", "rawvideo", "-pix_fmt",
                                         "yuv420p", vrd::FileArg(raw)};
    decode.insert(decode.end(), to.begin(), to.end());
    vrd::EncoderProcess decoder(*ffmpeg, decode);
    decoder.Finish();
  }
  EncodeMinute(state, *ffmpeg,
               {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", "620x300", "-framerate",
                "25", "-i", vrd::FileArg(raw)},
               demo.dir / "reencoded.mp4");
}
BENCHMARK(BM_Mp4Reference_FfmpegRunFrames)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();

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
