// Shared by the benchmark programs: memory figures of this process.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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

}  // namespace vrd::bench
