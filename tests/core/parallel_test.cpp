// Work spread over the cores, and background threads that leave the user's thread its share.
#include "core/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace vrd {
namespace {

TEST(ParallelTest, EveryItemRunsOnceAndItsErrorIsKeptInItsPlace) {
  constexpr std::size_t kItems = 1000;
  // Atomic counters, so that an item wrongly run by two threads at once would still be counted as
  // 2.
  std::vector<std::atomic<int>> runs(kItems);
  const auto errors = ForEachOnCores(kItems, 4, [&](std::size_t i) {
    ++runs[i];
    if (i == 17 || i == 500) {
      throw std::runtime_error("item " + std::to_string(i));
    }
  });
  ASSERT_EQ(errors.size(), kItems);
  for (std::size_t i = 0; i < kItems; ++i) {
    EXPECT_EQ(runs[i].load(), 1) << i;
    EXPECT_EQ(errors[i] != nullptr, i == 17 || i == 500) << i;
  }
  // The first in item order, whichever thread met it first.
  EXPECT_THROW(
      try { RethrowFirst(errors); } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "item 17");
        // Passed on to EXPECT_THROW, which checks the type only; the text has to be compared in
        // the handler.
        throw;
      },
      std::runtime_error);
}

#if defined(__linux__)
// Linux keeps a nice value for each thread, so the thread's id is asked about, not the process's.
int NiceOfThisThread() {
  return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

TEST(ParallelTest, BackgroundWorkLowersItsOwnThreadAndWhatItStartsNeverTheCaller) {
  const int before = NiceOfThisThread();
  int worker = 0;
  int started = 0;
  std::thread([&] {
    RunInBackground();
    worker = NiceOfThisThread();
    // A new thread inherits the nice value of the one that starts it; both joins finish before the
    // plain ints are read.
    std::thread([&] { started = NiceOfThisThread(); }).join();
  }).join();
  // A process already nicer than kBackgroundNice is expected to stay as it is.
  EXPECT_EQ(worker, std::max(before, kBackgroundNice));
  EXPECT_EQ(started, worker);
  EXPECT_EQ(NiceOfThisThread(), before);
}
#endif

}  // namespace
}  // namespace vrd
