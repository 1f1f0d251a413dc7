// Whole-run arrays (the step times and the smoothed track: 120 MB at ten million steps) are
// asked for in 2 MiB pages where the system offers them: filling them then costs a few dozen
// page faults instead of thirty thousand.
#pragma once

#include <cstddef>
#include <vector>

namespace vrd {

// Advises the system to back [data, data + bytes) with large pages (Linux: madvise
// MADV_HUGEPAGE on the 2 MiB-aligned part). Nothing happens where that is not offered.
void AdviseLargePages(void* data, std::size_t bytes);

// `v` resized to exactly n value-initialised elements, its storage advised as above before it
// is first written.
template <typename T>
void ResizeLarge(std::vector<T>& v, std::size_t n) {
  v.clear();
  v.shrink_to_fit();
  v.reserve(n);
  AdviseLargePages(v.data(), n * sizeof(T));
  v.resize(n);
}

}  // namespace vrd
