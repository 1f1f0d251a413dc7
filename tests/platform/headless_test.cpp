// The headless platform's clock: timers fire at their due times, in order, and a timer of
// interval 0 fires once per millisecond instead of stopping the clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/headless/headless.h"

namespace vrd::platform {
namespace {

TEST(HeadlessClock, TimersFireAtTheirDueTimes) {
  const struct {
    int interval;
    int advance;
    int ticks;
  } cases[] = {{100, 1000, 10}, {40, 100, 2}, {0, 10, 10}, {-5, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    HeadlessPlatform p;
    int ticks = 0;
    const std::unique_ptr<Timer> timer = p.NewTimer();
    timer->onTimeout = [&] { ++ticks; };
    timer->Start(c.interval);
    p.Advance(c.advance);
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(p.Now(), c.advance);
  }
}

// Timers due at the same time fire in the order they were made; a timer that goes is no longer
// fired.
TEST(HeadlessClock, TimersDueTogetherFireInTheOrderMade) {
  HeadlessPlatform p;
  std::vector<int> fired;
  const std::unique_ptr<Timer> first = p.NewTimer();
  std::unique_ptr<Timer> second = p.NewTimer();
  first->onTimeout = [&] { fired.push_back(1); };
  second->onTimeout = [&] { fired.push_back(2); };
  second->Start(50);
  first->Start(50);
  p.Advance(50);
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
  second.reset();
  p.Advance(50);
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 1}));
}

}  // namespace
}  // namespace vrd::platform
