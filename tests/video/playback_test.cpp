// The playback timer's choice of the next step, and the camera shift.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/errors.h"
#include "video/frame.h"
#include "video/playback.h"

namespace vrd {
namespace {

std::vector<double> Times(int n, double dt) {
  std::vector<double> t;
  t.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    t.push_back(i * dt);
  }
  return t;
}

// Plays from step 0 to the end: every chosen step and interval.
std::vector<StepChoice> Play(const std::vector<double>& t, float multiplier) {
  std::vector<StepChoice> chosen;
  int jt = 0;
  double lastFrame = t[0];
  const int last = static_cast<int>(t.size()) - 1;
  for (int ticks = 0; ticks <= last; ++ticks) {
    const StepChoice c = ChooseNextStep(jt, last, t, lastFrame, multiplier);
    chosen.push_back(c);
    if (c.AtEnd) {
      break;
    }
    jt = c.JT;
    lastFrame = t[static_cast<std::size_t>(jt)];
  }
  return chosen;
}

TEST(ChooseNextStep, SkipsStepsCloserThan40Ms) {
  struct Case {
    double dt;
    float multiplier;
    int stride;
    int interval;  // ms
  };
  const Case cases[] = {{0.01, 1, 4, 40}, {0.1, 2, 1, 200}, {0.1, 0.25f, 2, 50}, {0.1, 1, 1, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dt << " s x" << c.multiplier);
    const int last = 40;
    const auto chosen = Play(Times(last + 1, c.dt), c.multiplier);
    ASSERT_FALSE(chosen.empty());
    for (std::size_t k = 0; k + 1 < chosen.size(); ++k) {
      EXPECT_FALSE(chosen[k].AtEnd);
      EXPECT_EQ(chosen[k].JT, static_cast<int>(k + 1) * c.stride);
      EXPECT_EQ(chosen[k].IntervalMs, c.interval);
    }
    // LastStep is the last step prepared (and shown); the call after it ends the run.
    EXPECT_EQ(chosen[chosen.size() - 2].JT, last);
    EXPECT_TRUE(chosen.back().AtEnd);
    EXPECT_EQ(chosen.back().JT, last);
    EXPECT_EQ(chosen.size(), static_cast<std::size_t>(last / c.stride + 1));
  }
}

TEST(ChooseNextStep, IntervalRoundsTiesToEven) {
  // 1000 x 0.0405 and 1000 x 0.0415 are 40.5 and 41.5 exactly in double.
  const std::vector<double> t = {0, 0.0405, 0.0415, 0.5};
  EXPECT_EQ(ChooseNextStep(0, 3, t, 0, 1).IntervalMs, 40);
  EXPECT_EQ(ChooseNextStep(1, 3, t, 0, 1).IntervalMs, 42);
}

TEST(ChooseNextStep, TheLastStepIsAlwaysShownBeforeTheEnd) {
  // Times that do not rise are skipped up to the last step, which is shown at once.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& t :
       {std::vector<double>(50, 3.0), Times(50, -0.1), std::vector<double>(50, nan)}) {
    const StepChoice c = ChooseNextStep(0, 49, t, t[0], 1);
    EXPECT_FALSE(c.AtEnd);
    EXPECT_EQ(c.JT, 49);
    EXPECT_EQ(c.IntervalMs, 1);
    EXPECT_TRUE(ChooseNextStep(49, 49, t, t[49], 1).AtEnd);
  }
  // The last step 10 ms after the frame before: shown after those 10 ms, not skipped; from the
  // last step the run is over.
  const auto t = Times(10, 0.01);
  const StepChoice c = ChooseNextStep(8, 9, t, t[8], 1);
  EXPECT_FALSE(c.AtEnd);
  EXPECT_EQ(c.JT, 9);
  EXPECT_EQ(c.IntervalMs, 10);
  EXPECT_TRUE(ChooseNextStep(9, 9, t, t[9], 1).AtEnd);
}

TEST(CameraShift, BoatAheadOfItsSmoothedTrack) {
  // At the start step TrackOffset = TrackX - x6: no shift.
  const float trackX = 412.25f, x6 = 409.5f;
  EXPECT_EQ(CameraShift(x6, trackX, trackX - x6, 40), 0.0f);
  // 10 ft further ahead of the track than at the start: a quarter of a 40 ft boat.
  EXPECT_FLOAT_EQ(CameraShift(x6 + 10, trackX, trackX - x6, 40), 0.25f);
  EXPECT_THROW(CameraShift(x6, trackX, 1, 0), FloatError);
}

}  // namespace
}  // namespace vrd
