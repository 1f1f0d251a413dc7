// Playback with the headless clock: the first tick, the pace, skipped steps, the end of the run,
// Stop, scrolling while playing, Quit, and ticks arriving while a message box is open.
#include <gtest/gtest.h>

#include "viewer/commands.h"
#include "viewer/playback_control.h"
#include "viewer/time_nav.h"
#include "viewer_fixture.h"

namespace vrd {
namespace {

using platform::LabelId;
using test::ViewerTest;

TEST_F(ViewerTest, GoShowsFramesAtTheSimulatedPace) {
  const struct {
    double dt;
    float multiplier;
    int stepEvery;
    int intervalMs;
  } cases[] = {{0.01, 1.0f, 4, 40}, {0.1, 2.0f, 1, 200}, {0.1, 0.25f, 2, 50}, {0.1, 1.0f, 1, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dt << " s x" << c.multiplier);
    OpenSample(test::SteadySteps(200, c.dt));
    app.State.TimeMultiplier = c.multiplier;
    const int presents = platform.video.presents;
    platform.main.Choose("Go");
    EXPECT_EQ(platform.video.presents, presents + 1);  // Go draws the current step at once
    EXPECT_EQ(platform.timer.Interval(), 300);
    platform.Advance(299);
    EXPECT_EQ(platform.video.presents, presents + 1);
    platform.Advance(1);  // the first tick shows Go's frame again and prepares the next
    EXPECT_EQ(platform.video.presents, presents + 2);
    EXPECT_EQ(app.State.PlaybackJT, c.stepEvery);
    EXPECT_EQ(platform.timer.Interval(), c.intervalMs);
    for (int k = 2; k <= 4; ++k) {
      platform.Advance(c.intervalMs);
      EXPECT_EQ(app.State.PlaybackJT, k * c.stepEvery);
    }
    // The frame on the screen is the one prepared a tick earlier.
    EXPECT_EQ(ShownText().substr(0, 12), TimeField(3 * c.stepEvery * c.dt).substr(0, 12));
    platform.main.Choose("Stop1");
  }
}

TEST_F(ViewerTest, StopMakesTheStepLastPreparedCurrent) {
  OpenSample(test::SteadySteps(200, 0.01));
  platform.main.Choose("Go");
  platform.Advance(300 + 40);
  ASSERT_EQ(app.State.PlaybackJT, 8);
  platform.main.Choose("Stop1");
  EXPECT_FALSE(platform.timer.Active());
  EXPECT_EQ(app.State.CurrentJT, 8);
  EXPECT_EQ(platform.main.position, 8);
  EXPECT_EQ(platform.main.Label(LabelId::TimeLbl), "");  // Stop leaves the labels
  platform.Advance(1000);
  EXPECT_EQ(app.State.PlaybackJT, 8);
}

TEST_F(ViewerTest, EndOfRunStopsAtTheLastStep) {
  OpenSample(test::SteadySteps(10, 0.1));
  platform.main.onTimeBarScroll(2);
  const std::string label = platform.main.Label(LabelId::TimeLbl);
  platform.main.Choose("Go");
  platform.Advance(300 + 5 * 100);  // steps 3..8 prepared
  EXPECT_EQ(app.State.PlaybackJT, 8);
  EXPECT_TRUE(platform.timer.Active());
  const int presents = platform.video.presents;
  platform.Advance(100);
  EXPECT_FALSE(platform.timer.Active());
  EXPECT_EQ(app.State.CurrentJT, 9);
  EXPECT_EQ(platform.main.position, 9);
  EXPECT_EQ(platform.main.Label(LabelId::TimeLbl), label);
  EXPECT_EQ(platform.video.presents, presents + 1);  // the last prepared frame stays shown
  EXPECT_EQ(ShownText().substr(0, 12), "    0.800000");
  // Go at the last step leaves the video stopped and draws nothing.
  platform.main.Choose("Go");
  EXPECT_FALSE(platform.timer.Active());
  EXPECT_EQ(platform.video.presents, presents + 1);
}

TEST_F(ViewerTest, GoWhilePlayingStopsAndScrollingWhilePlayingContinuesFromThere) {
  OpenSample(test::SteadySteps(200, 0.1));
  platform.main.Choose("Go");
  platform.Advance(300);
  platform.main.onTimeBarScroll(100);
  EXPECT_EQ(app.State.PlaybackJT, 100);
  platform.Advance(100);
  EXPECT_EQ(app.State.PlaybackJT, 101);
  platform.main.Choose("Go");
  EXPECT_FALSE(platform.timer.Active());
  EXPECT_EQ(app.State.CurrentJT, 100);  // Go does not move the current step
}

TEST_F(ViewerTest, QuitDuringPlaybackEndsTheProgram) {
  OpenSample(test::SteadySteps(200, 0.1));
  platform.main.Choose("Go");
  platform.Advance(400);
  platform.main.Choose("Quit1");
  EXPECT_TRUE(platform.quit);
  EXPECT_FALSE(platform.timer.Active());
}

// A message box opened while a tick prepares its frame runs a nested event loop; ticks that
// fall due meanwhile must not start another frame.
TEST_F(ViewerTest, TicksDuringAMessageBoxDoNotStartAnotherFrame) {
  auto steps = test::SteadySteps(200, 0.1);
  steps[3].jt = 99;  // step 3's index is damaged
  OpenSample(steps);
  ASSERT_EQ(platform.messages.size(), 1u);  // the track's pass over every step saw it
  platform.messages.clear();
  int nestedPresents = -1, nestedJT = -1;
  platform.onMessage = [&](const std::string&) {
    const int before = platform.video.presents;
    platform.Advance(1000);  // ten intervals pass while the box is open
    nestedPresents = platform.video.presents - before;
    nestedJT = app.State.PlaybackJT;
  };
  platform.main.Choose("Go");
  platform.Advance(300 + 100 + 100);  // the tick that prepares step 3 shows the message
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0], "PTH JT ERROR!99 3");
  EXPECT_EQ(nestedPresents, 0);
  EXPECT_EQ(nestedJT, 3);
  platform.onMessage = nullptr;
  platform.Advance(100);
  EXPECT_EQ(app.State.PlaybackJT, 4);  // playback goes on after the box
}

TEST(Multiplier, ParsesOnlyWholeNumbers) {
  const struct {
    const char* text;
    bool ok;
    float value;
  } cases[] = {{"      1.00", true, 1.0f}, {"  2.5", true, 2.5f}, {"0.33", true, 0.33f},
               {"1e1", true, 10.0f},       {"+.5", true, 0.5f},   {"5.", true, 5.0f},
               {"-1", true, -1.0f},        {"0", true, 0.0f},     {"2.5 ", false, 0},
               {"abc", false, 0},          {"", false, 0},        {"   ", false, 0},
               {"1,5", false, 0},          {"1e", false, 0},      {".", false, 0},
               {"1e99", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = ParseMultiplier(c.text);
    ASSERT_EQ(v.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*v, c.value);
    }
  }
  EXPECT_EQ(MultiplierText(1.0f), "      1.00");
  EXPECT_EQ(MultiplierText(0.333f), "      0.33");
}

TEST_F(ViewerTest, MultiplierDialog) {
  const struct {
    std::optional<std::string> answer;
    float expected;
    bool error;
  } cases[] = {{"  2.5", 2.5f, false},
               {"0", 2.5f, true},
               {"-1", 2.5f, true},
               {"abc", 2.5f, true},
               {"", 2.5f, true},
               {"2.5 ", 2.5f, true},
               {std::nullopt, 2.5f, false},
               {"      0.33", 0.33f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("<cancel>"));
    platform.messages.clear();
    platform.multipliers.push_back(c.answer);
    platform.main.Choose("VideoTimeAdj1");
    EXPECT_EQ(app.State.TimeMultiplier, c.expected);
    EXPECT_EQ(platform.messages.size(), c.error ? 1u : 0u);
    if (c.error) {
      EXPECT_EQ(platform.messages[0], "Time Multiplier error!");
    }
  }
  EXPECT_EQ(platform.multiplierShown.front(), "      1.00");
  EXPECT_EQ(platform.multiplierShown.back(), "      2.50");
}

}  // namespace
}  // namespace vrd
