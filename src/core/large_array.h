// Whole-run arrays (the step times and the smoothed track: 120 MB at ten million steps) are
// asked for in 2 MiB pages where the system offers them: filling them then costs a few dozen
// page faults instead of thirty thousand.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace vrd {

// Advises the system to back [data, data + bytes) with large pages (Linux: madvise
// MADV_HUGEPAGE on the 2 MiB-aligned part). Nothing happens where that is not offered.
void AdviseLargePages(void* data, std::size_t bytes);

// An allocator whose vectors leave new elements of a trivial type uninitialised (resize without
// a value writes nothing): for a whole-run array that a pass then fills slot by slot, so that
// its pages are first touched by the threads that fill them instead of by a zero fill ahead of
// the pass. Its storage starts on a cache line, so that an aligned run of 64 bytes of the array
// (a block of 16 floats) is one line to fetch, not two.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  static constexpr std::align_val_t kCacheLine{64};

  UninitialisedAllocator() = default;
  template <typename U>
  explicit UninitialisedAllocator(const UninitialisedAllocator<U>& /*other*/) noexcept {}
  // Named as the standard's allocator interface names them.
  T* allocate(std::size_t n) {  // NOLINT(readability-identifier-naming)
    if (n > std::size_t(-1) / sizeof(T)) {
      throw std::bad_array_new_length();
    }
    return static_cast<T*>(::operator new(n * sizeof(T), kCacheLine));
  }
  void deallocate(T* p, std::size_t /*n*/) noexcept {  // NOLINT(readability-identifier-naming)
    ::operator delete(static_cast<void*>(p), kCacheLine);
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {  // NOLINT(readability-identifier-naming)
    if constexpr (sizeof...(Args) == 0) {
      ::new (static_cast<void*>(p)) U;
    } else {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  }
};

// `v` resized to exactly n elements (value-initialised, or left uninitialised by the allocator
// above), its storage advised as above before it is first written.
template <typename T, typename Allocator>
void ResizeLarge(std::vector<T, Allocator>& v, std::size_t n) {
  v.clear();
  v.shrink_to_fit();
  v.reserve(n);
  AdviseLargePages(v.data(), n * sizeof(T));
  v.resize(n);
}

}  // namespace vrd
