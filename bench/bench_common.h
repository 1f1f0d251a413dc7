// Shared by the benchmark programs: memory figures of this process.
#pragma once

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

}  // namespace vrd::bench
