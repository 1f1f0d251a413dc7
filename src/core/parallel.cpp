// Work spread over the cores; see parallel.h.
#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace vrd {

std::size_t Cores() {
  return std::max(1u, std::thread::hardware_concurrency());
}

void RunInBackground() {
#if defined(__linux__)
  // On Linux a thread's nice value is its own (the "process" of setpriority is the thread id).
  const auto self = static_cast<id_t>(gettid());
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, self);
  if (errno == 0 && nice < kBackgroundNice) {
    setpriority(PRIO_PROCESS, self, kBackgroundNice);
  }
#endif
}

std::vector<std::exception_ptr> ForEachOnCores(std::size_t count, std::size_t threads,
                                               const std::function<void(std::size_t)>& body) {
  std::vector<std::exception_ptr> errors(count);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        body(i);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
  const std::size_t wanted = std::min(count, threads == 0 ? Cores() : threads);
  std::vector<std::thread> helpers;
  helpers.reserve(wanted);
  for (std::size_t t = 1; t < wanted; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running take the remaining items
    }
  }
  work();
  for (std::thread& t : helpers) {
    t.join();
  }
  return errors;
}

void RethrowFirst(const std::vector<std::exception_ptr>& errors) {
  for (const std::exception_ptr& e : errors) {
    if (e) {
      std::rethrow_exception(e);
    }
  }
}

}  // namespace vrd
