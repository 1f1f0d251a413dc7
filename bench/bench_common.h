// Shared by the benchmark programs: memory figures of this process, the scratch folder, the
// histories they read and the references they are measured against.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/history.h"

namespace vrd::bench {

// A "Vm..." line of /proc/self/status in MiB (0 where the file does not exist).
inline double StatusMiB(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) {
      return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
  }
  return 0;
}

// The peak resident memory, in MiB above what was resident before, of `work`: run in a child
// process forked before the caller allocates much (so that no memory freed earlier is reused
// unseen), whose high-water mark is set back to what is resident at its start (Linux: "5" into
// clear_refs). -1 when `work` returns false or the child fails.
inline double ChildPeakMiB(const std::function<bool()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) {
    return -1;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double baseline = StatusMiB("VmRSS");
    const double peak = work() ? StatusMiB("VmHWM") - baseline : -1;
    const ssize_t written = ::write(fds[1], &peak, sizeof peak);
    ::_exit(written == sizeof peak ? 0 : 1);
  }
  ::close(fds[1]);
  double peak = -1;
  if (child < 0 || ::read(fds[0], &peak, sizeof peak) != sizeof peak) {
    peak = -1;
  }
  ::close(fds[0]);
  if (child > 0) {
    ::waitpid(child, nullptr, 0);
  }
  return peak;
}

// A scratch path in the temporary folder, unique to this process, removed (with everything
// below it) when the program ends: runs side by side never share or leave their files.
inline std::filesystem::path Scratch(const std::string& name) {
  struct Cleanup {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vrd-bench-" + std::to_string(::getpid()));
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(root, ec);
    }
  };
  static Cleanup cleanup;
  std::filesystem::create_directories(cleanup.root);
  return cleanup.root / name;
}

// The reference of the open's benchmarks: the whole file read front to back in 1 MiB blocks;
// returns the bytes read.
inline std::size_t PlainRead(const std::filesystem::path& path, std::vector<char>& buffer) {
  buffer.resize(std::size_t{1} << 20);
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (f == nullptr) {
    return 0;
  }
  std::size_t total = 0;
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
    total += n;
  }
  std::fclose(f);
  return total;
}

// Writes a time history of `steps` steps 0.01 s apart (LastValue 11); `fill` sets the values of
// each step from its time.
inline void WriteHistory(const std::filesystem::path& path, int steps,
                         const std::function<void(double t, float* values)>& fill) {
  HistoryHeader h{};
  h.FormatMark = kFormatMark;
  h.LastValue = 11;
  h.LastStep = steps - 1;
  h.EndTime = (steps - 1) * 0.01;
  HistoryWriter w(path, h);
  float values[kValuesPerStep] = {};
  for (int jt = 0; jt < steps; ++jt) {
    const double t = jt * 0.01;
    fill(t, values);
    w.Add(jt, t, values);
  }
  w.Close();
}

// A history of 1,000,000 steps 0.01 s apart (LastValue 11, 64 MB) in the scratch folder, written
// once per process: wavy heave, acceleration, pitch and speed, and the position of a boat at
// 20 ft/s.
inline constexpr int kLongSteps = 1000000;
inline const std::filesystem::path& LongHistory() {
  static const std::filesystem::path kPath = [] {
    auto p = Scratch("LONG.PTS");
    WriteHistory(p, kLongSteps, [](double t, float* values) {
      values[0] = static_cast<float>(0.5 * std::sin(t));
      values[2] = static_cast<float>(3.0 * std::sin(7 * t));
      values[3] = static_cast<float>(0.05 * std::sin(0.9 * t));
      values[6] = static_cast<float>(20 * t);
      values[7] = static_cast<float>(20 + std::sin(0.1 * t));
    });
    return p;
  }();
  return kPath;
}

// The base name (path without ".PTS") of LongHistory, as OpenHistory takes it.
inline std::string LongHistoryBase() {
  const auto& path = LongHistory();
  return (path.parent_path() / path.stem()).string();
}

// The reference of the benchmarks measured against the open of a history: OpenHistory of `base`
// (its step times loaded), closed again, once an iteration.
inline void OpenReference(benchmark::State& state, const std::string& base) {
  Messages messages;
  for (auto _ : state) {
    TimeHistory h;
    if (OpenHistory(h, base, messages) != OpenResult::Opened) {
      state.SkipWithError("open");
    }
    benchmark::DoNotOptimize(h.StepTimes.data());
    CloseHistory(h);
  }
}

}  // namespace vrd::bench
