// vrdtool export RUN.VRD OUT [--from T0] [--to T1] [--fps F] [--multiplier M] [--scale N]
// [--quiet]: the run as a video (.mp4, .webm), an animated GIF (.gif) or a folder of PNG
// pictures with frames.csv, frame k showing the simulated time T0 + k / (F M).
// vrdtool export RUN.VRD... --out-dir DIR --format F: each run into DIR/<run>.<F>, as many at
// once as the machine has cores, each in a vrdtool process of its own.
// vrdtool export BASE.VRD OTHER.VRD... OUT --compare: the runs stacked one above the other in
// each frame, all at the same time.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "common.h"
#include "core/numbers.h"
#include "export/process.h"
#include "export/qt/exporter.h"
#include "export/qt/offscreen.h"
#include "run/stack.h"

namespace vrd::tool {

namespace {

struct ExportCommandOptions {
  std::vector<std::string> args;  // RUN OUT, or the runs of a batch
  std::optional<double> from;
  std::optional<double> to;
  double fps = 25;
  double multiplier = 1;
  int scale = 1;
  bool quiet = false;
  bool caption = false;  // the run's name and the step's time written on every frame
  bool compare = false;  // the runs (all but the last argument) stacked into OUT
  std::string outDir;
  std::string format;
  int jobs = 0;
};

// Set by Ctrl+C (SIGINT) and SIGTERM; the export looks at it before every frame and while it
// waits on the encoder.
std::atomic<bool> gInterrupted{false};

extern "C" void OnInterrupt(int) {
  gInterrupted.store(true);
}

// No SA_RESTART: a write blocked on the encoder returns, so that the flag is seen at once.
void CatchInterrupts() {
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  // A file grown past the size limit fails its write (reported, the temporary removed) rather
  // than ending the program with the temporary left behind.
  ::signal(SIGXFSZ, SIG_IGN);
}

std::string Clock(double seconds) {
  const auto s = static_cast<long long>(std::llround(std::max(0.0, seconds)));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

// A progress bar on one line of stderr, redrawn at most ten times a second: frames done of the
// total, frames per second and the time left.
class ProgressBar {
 public:
  explicit ProgressBar(std::string unit) : unit_(std::move(unit)) {}
  void Update(std::int64_t done, std::int64_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (done < total && now - drawn_ < std::chrono::milliseconds(100)) {
      return;
    }
    drawn_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0.0;
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0.0;
    constexpr int kWidth = 30;
    const int filled = total > 0 ? static_cast<int>(kWidth * done / total) : kWidth;
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(kWidth - filled), '.') + "] " +
                      std::to_string(done) + "/" + std::to_string(total) + " " + unit_ + "  " +
                      FormatFixed(rate, 0, 1) + " " + unit_ + "/s  " + Clock(left) + " left ";
    std::cerr << bar << std::flush;
    shown_ = true;
  }
  ~ProgressBar() {
    if (shown_) {
      std::cerr << "\n";
    }
  }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

 private:
  std::string unit_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point drawn_{};
  bool shown_ = false;
};

bool ShowProgress(const ExportCommandOptions& o) {
  return !o.quiet && ::isatty(STDERR_FILENO) == 1;
}

void ExportOne(const ExportCommandOptions& o, const std::vector<std::string>& files,
               const std::string& out) {
  ExportOptions options;
  options.Out = out;
  options.Format = FormatOfPath(out);
  options.From = o.from;
  options.To = o.to;
  options.Fps = o.fps;
  options.Multiplier = o.multiplier;
  options.Scale = o.scale;
  if (options.Format != ExportFormat::Png && !FindProgram("ffmpeg")) {
    throw ToolError(kNoFfmpeg);  // before the run is read: the answer comes at once
  }
  CatchInterrupts();
  MessageLog& log = ToolLog();
  std::vector<LoadedRun> runs;
  runs.reserve(files.size());
  for (const std::string& file : files) {
    runs.push_back(LoadToolRun(file, log));
  }
  std::vector<const LoadedRun*> stacked;
  stacked.reserve(runs.size());
  for (const LoadedRun& run : runs) {
    stacked.push_back(&run);
  }
  if (o.caption) {
    options.Caption = runs.front().Name;  // runs stacked each caption their own panel
  }
  std::string named;
  for (const std::string& file : files) {
    named += (named.empty() ? "" : ", ") + file;
  }
  const auto gui = OffscreenGui();
  std::unique_ptr<ProgressBar> bar;
  if (ShowProgress(o)) {
    bar = std::make_unique<ProgressBar>("frames");
  }
  ExportResult result;
  try {
    result = ExportRuns(
        stacked, options, &gInterrupted,
        [&bar](std::int64_t done, std::int64_t total) {
          if (bar) {
            bar->Update(done, total);
          }
        },
        log.log);
  } catch (const ExportCancelled&) {
    bar.reset();
    throw ToolError("interrupted: nothing written to " + out);
  } catch (const std::invalid_argument& e) {
    bar.reset();
    throw ToolError(std::string(e.what()) + ": " + named);
  }
  bar.reset();
  if (!result.Note.empty()) {
    std::cerr << "vrdtool: note: " << result.Note << "\n";
  }
  if (!o.quiet) {
    std::cout << "exported " << result.Frames << " frames of " << named << " to "
              << result.Out.string() << "\n";
  }
  for (const auto& m : log.log) {
    std::cout << "message: " << MessageLine(m) << "\n";
  }
}

void ExportBatch(const ExportCommandOptions& o) {
  const auto format = FormatFromName(o.format);
  if (!format) {
    throw UsageError("--format must be mp4, webm, gif or png, not " + o.format);
  }
  if (*format != ExportFormat::Png && !FindProgram("ffmpeg")) {
    throw ToolError(kNoFfmpeg);
  }
  std::error_code ec;
  std::filesystem::create_directories(o.outDir, ec);
  if (ec) {
    throw ToolError("cannot create the folder " + o.outDir + ": " + ec.message());
  }
  // Each run's output, named after it; two runs of the same name would overwrite each other.
  std::vector<std::pair<std::string, std::string>> work;
  std::set<std::string> names;
  for (const std::string& run : o.args) {
    std::string name = std::filesystem::path(run).stem().string();
    if (!names.insert(name).second) {
      throw ToolError("two runs are named " + name + ": export them into different folders");
    }
    if (*format != ExportFormat::Png) {
      name += std::string(".") + FormatName(*format);
    }
    work.emplace_back(run, (std::filesystem::path(o.outDir) / name).string());
  }
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int parallel = o.jobs > 0 ? o.jobs : cores;
  CatchInterrupts();
  std::unique_ptr<ProgressBar> bar;
  if (ShowProgress(o)) {
    bar = std::make_unique<ProgressBar>("runs");
    bar->Update(0, static_cast<std::int64_t>(work.size()));
  }
  std::vector<std::vector<std::string>> jobs;
  for (const auto& [run, out] : work) {
    std::vector<std::string> args = {"vrdtool",
                                     "export",
                                     run,
                                     out,
                                     "--quiet",
                                     "--fps",
                                     ShortestText(o.fps),
                                     "--multiplier",
                                     ShortestText(o.multiplier),
                                     "--scale",
                                     std::to_string(o.scale)};
    if (o.caption) {
      args.emplace_back("--caption");
    }
    if (o.from) {
      args.insert(args.end(), {"--from", ShortestText(*o.from)});
    }
    if (o.to) {
      args.insert(args.end(), {"--to", ShortestText(*o.to)});
    }
    jobs.push_back(std::move(args));
  }
  std::vector<std::string> failures;
  std::int64_t finished = 0;
  try {
    // Each run in a vrdtool process of its own: this very program, whatever its name or folder.
    RunChildren(
        "/proc/self/exe", jobs, parallel, &gInterrupted,
        [&](std::size_t job, const ChildOutcome& outcome) {
          if (!outcome.Ok) {
            // The run's own lines, without the program name each begins with.
            std::string reason;
            std::istringstream lines(outcome.Stderr);
            for (std::string line; std::getline(lines, line);) {
              constexpr std::string_view kPrefix = "vrdtool: ";
              if (line.rfind(kPrefix, 0) == 0) {
                line.erase(0, kPrefix.size());
              }
              reason += (reason.empty() ? "" : "; ") + line;
            }
            failures.push_back(work[job].first + ": " + (reason.empty() ? "failed" : reason));
          }
          ++finished;
          if (bar) {
            bar->Update(finished, static_cast<std::int64_t>(work.size()));
          }
        });
  } catch (const std::system_error& e) {
    throw ToolError(e.what());
  }
  bar.reset();
  for (const std::string& f : failures) {
    std::cerr << "vrdtool: " << f << "\n";
  }
  if (gInterrupted.load()) {
    throw ToolError("interrupted: the runs not finished were not written");
  }
  if (!failures.empty()) {
    throw ToolError(std::to_string(failures.size()) + " of " + std::to_string(work.size()) +
                    " runs failed");
  }
  if (!o.quiet) {
    std::cout << "exported " << work.size() << " runs into " << o.outDir << "\n";
  }
}

void Export(const ExportCommandOptions& o) {
  if (o.compare) {
    if (!o.outDir.empty() || !o.format.empty()) {
      throw UsageError("--compare writes one file: give the runs and OUT, without --out-dir");
    }
    const std::size_t runs = o.args.empty() ? 0 : o.args.size() - 1;
    if (runs < 2 || runs > kMostCompared) {
      throw UsageError("--compare stacks 2 to " + std::to_string(kMostCompared) +
                       " runs: give BASE.VRD OTHER.VRD... OUT");
    }
    ExportOne(o, std::vector<std::string>(o.args.begin(), o.args.end() - 1), o.args.back());
    return;
  }
  if (!o.outDir.empty() || !o.format.empty()) {
    if (o.outDir.empty() || o.format.empty()) {
      throw UsageError("--out-dir and --format go together");
    }
    ExportBatch(o);
    return;
  }
  if (o.args.size() != 2) {
    throw UsageError(
        "give a run and the output (RUN.VRD OUT), or runs with --out-dir and --format");
  }
  ExportOne(o, {o.args[0]}, o.args[1]);
}

}  // namespace

void AddExportCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "export", "Export a run as video (.mp4, .webm), GIF (.gif) or PNG pictures (a folder)");
  auto o = std::make_shared<ExportCommandOptions>();
  cmd->add_option(
         "RUN_OUT", o->args,
         "RUN.VRD OUT; RUN.VRD... with --out-dir; BASE.VRD OTHER.VRD... OUT with --compare")
      ->required();
  cmd->add_option("--from", o->from, "first frame's time T0 (s); default: the run's start");
  cmd->add_option("--to", o->to, "end of the range T1 (s); default: the run's end");
  cmd->add_option("--fps", o->fps, "frames per second (default 25)");
  cmd->add_option("--multiplier", o->multiplier, "time multiplier, bigger is slower (default 1)");
  cmd->add_option("--scale", o->scale, "picture size: 620 x 300 times N (default 1)");
  cmd->add_flag("--quiet", o->quiet, "no progress bar and no summary");
  cmd->add_flag("--caption", o->caption,
                "write the run's name and the time of the step shown at the foot of every frame");
  cmd->add_flag("--compare", o->compare,
                "stack the runs one above the other in each frame, all at the same time (2 to 8 "
                "runs, the scale lowered to keep a frame within 4096 x 4096 pixels)");
  cmd->add_option("--out-dir", o->outDir, "folder for a batch: each run to DIR/<run>.<format>");
  cmd->add_option("--format", o->format, "format of a batch: mp4, webm, gif or png");
  cmd->add_option("--jobs", o->jobs, "runs exported at once in a batch (default: the cores)");
  cmd->callback([o] { Export(*o); });
}

}  // namespace vrd::tool
