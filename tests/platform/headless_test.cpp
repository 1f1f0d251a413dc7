// The headless platform's clock: timers fire at their due times, in order, and a timer of
// interval 0 fires once per millisecond instead of stopping the clock.
#include <gtest/gtest.h>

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
    p.timer.onTimeout = [&] { ++ticks; };
    p.timer.Start(c.interval);
    p.Advance(c.advance);
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(p.Now(), c.advance);
  }
}

}  // namespace
}  // namespace vrd::platform
