// Large pages for whole-run arrays; see large_array.h.
#include "core/large_array.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vrd {

void AdviseLargePages(void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr std::size_t kLargePage = std::size_t{1} << 21;  // 2 MiB
  if (data == nullptr) {
    return;
  }
  // The first 2 MiB boundary at or after data, and how many whole large pages follow it.
  const auto misalignment =
      static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(data) % kLargePage);
  const std::size_t skip = misalignment == 0 ? 0 : kLargePage - misalignment;
  if (bytes <= skip) {
    return;
  }
  const std::size_t length = (bytes - skip) / kLargePage * kLargePage;
  if (length > 0) {
    // Advice only: a kernel without large pages refuses it and the pages stay small.
    ::madvise(static_cast<char*>(data) + skip, length, MADV_HUGEPAGE);
  }
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace vrd
