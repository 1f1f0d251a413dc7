// Shared by the benchmark programs: memory figures of this process.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vrd::bench {

// A "Vm..." line of /proc/self/status in MiB (0 where the file does not exist).
inline double StatusMiB(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0)
      return std::stod(line.substr(key.size() + 1)) / 1024.0;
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

}  // namespace vrd::bench
