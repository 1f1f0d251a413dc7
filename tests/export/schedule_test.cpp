// The frame schedule of an export: frame counts and the step each frame shows, for rates and
// multipliers that put frame times between steps and exactly on them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "export/schedule.h"

namespace vrd {
namespace {

// Step times jt x dt, computed as a simulation writes them (so 3 x 0.1 is 0.30000000000000004).
std::vector<double> Times(int n, double dt) {
  std::vector<double> t(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    t[static_cast<std::size_t>(i)] = i * dt;
  }
  return t;
}

struct Case {
  const char* name;
  double t0, t1, fps, multiplier;
  std::int64_t count;
  std::int64_t middle;  // a frame in between
  int firstStep, middleStep, lastStep;
};

// Steps 0.1 s apart, 0 .. 2.0 s.
const Case kCases[] = {
    // 0.04 s per frame: most frames fall between steps; frame 25 (1.0 s) and the last (2.0 s)
    // fall on steps 10 and 20.
    {"Between25fps", 0.0, 2.0, 25, 1, 51, 25, 0, 10, 20},
    {"BetweenOddFrame", 0.0, 2.0, 25, 1, 51, 3, 0, 1, 20},  // 0.12 s: step 1, never step 2
    // 0.1 s per frame: every frame on a step, k / 10 against k x 0.1 rounded differently.
    {"OnSteps10fps", 0.0, 2.0, 10, 1, 21, 3, 0, 3, 20},
    // Multiplier 2 at 25 fps: 50 frames per simulated second, each step shown 5 times.
    {"SlowMotion", 0.0, 1.0, 25, 2, 51, 7, 0, 1, 10},
    // Multiplier 0.25 at 25 fps: 0.16 s of the run per frame.
    {"FastMotion", 0.0, 2.0, 25, 0.25, 13, 6, 0, 9, 19},
    // A range that starts between steps, and one whose length (1.1 s) times the rate is
    // 10.999999999999998 in binary: the 1e-9 keeps its last frame.
    {"StartBetween", 0.05, 1.05, 10, 1, 11, 5, 0, 5, 10},
    {"LengthRoundedShort", 0.1, 1.2, 10, 1, 12, 4, 1, 5, 12},
    // A single frame.
    {"OneFrame", 1.0, 1.0, 25, 1, 1, 0, 10, 10, 10},
};

class ScheduleTable : public ::testing::TestWithParam<Case> {};

TEST_P(ScheduleTable, CountAndStepsShown) {
  const Case& c = GetParam();
  const std::vector<double> times = Times(21, 0.1);
  const FrameSchedule s = MakeSchedule(c.t0, c.t1, c.fps, c.multiplier, times);
  EXPECT_EQ(s.Count, c.count);
  EXPECT_EQ(StepOfFrame(times, FrameTime(s, 0)), c.firstStep);
  EXPECT_EQ(StepOfFrame(times, FrameTime(s, c.middle)), c.middleStep);
  EXPECT_EQ(StepOfFrame(times, FrameTime(s, s.Count - 1)), c.lastStep);
  // Every frame: the step shown is at or before the frame's time (within the rounding
  // tolerance), and the next step is after it; never a later step.
  for (std::int64_t k = 0; k < s.Count; ++k) {
    const double t = FrameTime(s, k);
    const int j = StepOfFrame(times, t);
    EXPECT_LE(times[static_cast<std::size_t>(j)], t + 1e-9) << k;
    if (j + 1 < static_cast<int>(times.size())) {
      EXPECT_GT(times[static_cast<std::size_t>(j) + 1], t + 1e-9) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Export, ScheduleTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Schedule, EveryFrameOnItsStepWhenRatesMatch) {
  // 10 fps over steps 0.1 s apart: frame k is step k for all of them, though k / 10 and k x 0.1
  // differ in the last bit for a third of them.
  const std::vector<double> times = Times(1001, 0.1);
  const FrameSchedule s = MakeSchedule(0.0, times.back(), 10, 1, times);
  ASSERT_EQ(s.Count, 1001);
  for (std::int64_t k = 0; k < s.Count; ++k) {
    ASSERT_EQ(StepOfFrame(times, FrameTime(s, k)), k);
  }
}

TEST(Schedule, FrameTimesDoNotDriftOverALongRun) {
  // 10 million frames: the time of the last is T0 + k / (F M) to the last few bits, not a sum of
  // ten million rounded periods.
  const std::vector<double> times = {0.0, 400000.0};
  const FrameSchedule s = MakeSchedule(0.0, 400000.0, 25, 1, times);
  EXPECT_EQ(s.Count, 10'000'001);
  EXPECT_EQ(FrameTime(s, s.Count - 1), 400000.0);
}

// A range of no length is one frame at its time, whatever the rate, even one that overflows.
TEST(Schedule, ARangeOfNoLengthIsOneFrame) {
  const std::vector<double> times = Times(21, 0.1);
  for (const double m : {1.0, 1e300}) {
    const FrameSchedule s = MakeSchedule(1.0, 1.0, 1e300, m, times);
    EXPECT_EQ(s.Count, 1) << m;
    EXPECT_EQ(FrameTime(s, 0), 1.0) << m;
  }
}

TEST(Schedule, RefusesWhatIsNotAValidRange) {
  const std::vector<double> times = Times(21, 0.1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double t0, t1, fps, m;
    const char* mustSay;
  } bad[] = {
      {0, 2, 0, 1, "frames per second"},
      {0, 2, -25, 1, "frames per second"},
      {0, 2, nan, 1, "frames per second"},
      {0, 2, 25, 0, "multiplier"},
      {0, 2, 25, inf, "multiplier"},
      {-0.5, 2, 25, 1, "start time"},
      {0, 2.5, 25, 1, "end time"},
      {1.5, 1.0, 25, 1, "comes before"},
      {0, 2, 25, 1e300, "more than"},
      {nan, 2, 25, 1, "start time"},
      // Each factor positive, their product rounded to 0: no frame would have a time.
      {0, 2, 1e-200, 1e-200, "is no rate greater than 0"},
  };
  for (const auto& b : bad) {
    try {
      MakeSchedule(b.t0, b.t1, b.fps, b.m, times);
      ADD_FAILURE() << b.mustSay;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(b.mustSay), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vrd
