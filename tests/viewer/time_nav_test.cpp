// Time navigation: the stride table, the time bar's range and page step, and the label texts.
#include <gtest/gtest.h>

#include "viewer/time_nav.h"
#include "viewer_fixture.h"

namespace vrd {
namespace {

using platform::LabelId;
using test::ViewerTest;

TEST(TimeNav, TimeField) {
  EXPECT_EQ(TimeField(0), "    0.000000");
  EXPECT_EQ(TimeField(123456789.5), "123456789.50000");
  EXPECT_EQ(TimeField(-0.25), "   -0.250000");
}

// The stride, after the least stride that keeps 20 pages within a 16-bit page step, and the
// page step the time bar gets.
TEST_F(ViewerTest, StrideAndPageStep) {
  const struct {
    int lastStep, stride, pageStep;
  } cases[] = {
      {0, 1, 20},        {3999, 1, 20},     {4000, 2, 40},        {100000, 10, 200},
      {330000, 11, 220}, {640000, 20, 400}, {9999999, 312, 6240}, {2147483647, 67108, 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lastStep);
    app.Steps.LowJT = 0;
    app.Steps.HighJT = c.lastStep;
    app.Steps.CurrentJT = 0;
    app.Steps.Stride = StrideFor(c.lastStep);
    SetUpTimeBar(app);
    EXPECT_EQ(app.Steps.Stride, c.stride);
    EXPECT_EQ(platform.main.minimum, 0);
    EXPECT_EQ(platform.main.maximum, c.lastStep);
    EXPECT_EQ(platform.main.pageStep, c.pageStep);
  }
}

TEST_F(ViewerTest, ScrollingShowsTheStepAndDrawsItsFrame) {
  OpenSample(test::SteadySteps(50, 0.1));
  ASSERT_TRUE(app.Video.Ready);
  const int presents = platform.video.presents;
  platform.main.onTimeBarScroll(12);
  EXPECT_EQ(app.Steps.CurrentJT, 12);
  EXPECT_EQ(platform.main.Label(LabelId::CurrentTime), "_T =    1.200000");
  EXPECT_EQ(platform.main.Label(LabelId::CurrentStep), "at _JT=12");
  EXPECT_EQ(platform.video.presents, presents + 1);
  EXPECT_EQ(app.Video.Current.JT, 12);
  EXPECT_EQ(ShownText().substr(0, 12), "    1.200000");
  // A position outside the range (never sent by a real scroll bar) is held to it.
  platform.main.onTimeBarScroll(500);
  EXPECT_EQ(app.Steps.CurrentJT, 49);
}

TEST_F(ViewerTest, WithNoRunLoadedTheTimeBarGoAndStopDoNothing) {
  platform.main.onTimeBarScroll(5);
  platform.main.Choose(platform::Command::Go);
  platform.main.Choose(platform::Command::Stop);
  EXPECT_EQ(app.Steps.CurrentJT, 0);
  EXPECT_FALSE(app.Video.Timer->Active());
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(platform.video.presents, 0);
}

}  // namespace
}  // namespace vrd
