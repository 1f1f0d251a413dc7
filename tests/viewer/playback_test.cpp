// Playback with the headless clock: the first tick, the pace, skipped steps, the end of the run at
// every pace, Stop, scrolling while playing, Quit, ticks arriving while a message box is open, the
// video window closed during playback, and Go with no run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "viewer/commands.h"
#include "viewer/multiplier.h"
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
    app.Video.TimeMultiplier = c.multiplier;
    const int presents = platform.video.presents;
    platform.main.Choose(platform::Command::Go);
    EXPECT_EQ(platform.video.presents, presents + 1);  // Go draws the current step at once
    EXPECT_EQ(platform::HeadlessPlatform::Of(*app.Video.Timer).Interval(), 300);
    platform.Advance(299);
    EXPECT_EQ(platform.video.presents, presents + 1);
    platform.Advance(1);  // the first tick shows Go's frame again and prepares the next
    EXPECT_EQ(platform.video.presents, presents + 2);
    EXPECT_EQ(app.Video.Current.JT, c.stepEvery);
    EXPECT_EQ(platform::HeadlessPlatform::Of(*app.Video.Timer).Interval(), c.intervalMs);
    for (int k = 2; k <= 4; ++k) {
      platform.Advance(c.intervalMs);
      EXPECT_EQ(app.Video.Current.JT, k * c.stepEvery);
    }
    // The frame on the screen is the one prepared a tick earlier.
    EXPECT_EQ(ShownText().substr(0, 12), TimeField(3 * c.stepEvery * c.dt).substr(0, 12));
    platform.main.Choose(platform::Command::Stop);
  }
}

TEST_F(ViewerTest, TheTimeBarFollowsTheFrameOnScreenAndStopKeepsIt) {
  OpenSample(test::SteadySteps(200, 0.01));
  platform.main.Choose(platform::Command::Go);
  platform.Advance(300 + 40);  // step 4 on screen, step 8 prepared
  ASSERT_EQ(app.Video.Current.JT, 8);
  EXPECT_EQ(platform.main.position, 4);
  EXPECT_EQ(platform.main.Label(LabelId::CurrentTime), "_T =    0.040000");
  EXPECT_EQ(platform.main.Label(LabelId::CurrentStep), "at _JT=4");
  platform.main.Choose(platform::Command::Stop);
  EXPECT_FALSE(app.Video.Timer->Active());
  EXPECT_EQ(app.Steps.CurrentJT, 4);
  EXPECT_EQ(platform.main.position, 4);
  EXPECT_EQ(platform.main.Label(LabelId::CurrentStep), "at _JT=4");
  EXPECT_EQ(ShownText().substr(0, 12), "    0.040000");
  platform.Advance(1000);
  EXPECT_EQ(app.Video.Current.JT, 8);

  // One click on the bar's arrow during playback moves on one step from the frame on screen,
  // and the playback goes on from there.
  platform.main.Choose(platform::Command::Go);
  platform.Advance(300 + 4 * 40);  // steps 4 (Go), 8, 12, 16, 20 shown in turn
  ASSERT_EQ(platform.main.position, 20);
  platform.main.onTimeBarScroll(platform.main.position + 1);
  EXPECT_EQ(ShownText().substr(0, 12), "    0.210000");
  EXPECT_TRUE(app.Video.Timer->Active());
  platform.Advance(40);
  EXPECT_EQ(app.Video.Current.JT, 25);
  // Stop by Go keeps the place too.
  platform.main.Choose(platform::Command::Go);
  EXPECT_EQ(app.Steps.CurrentJT, 21);
}

TEST_F(ViewerTest, EndOfRunShowsTheLastStepAndGoThenStartsAgain) {
  OpenSample(test::SteadySteps(10, 0.1));
  platform.main.onTimeBarScroll(2);
  platform.main.Choose(platform::Command::Go);
  platform.Advance(300 + 6 * 100);  // steps 2..8 shown, 9 prepared
  EXPECT_EQ(app.Video.Current.JT, 9);
  EXPECT_TRUE(app.Video.Timer->Active());
  const int presents = platform.video.presents;
  platform.Advance(100);  // the last step is shown, and the run ends there
  EXPECT_FALSE(app.Video.Timer->Active());
  EXPECT_EQ(platform.video.presents, presents + 1);
  EXPECT_EQ(ShownText().substr(0, 12), "    0.900000");
  EXPECT_EQ(app.Steps.CurrentJT, 9);
  EXPECT_EQ(platform.main.position, 9);
  EXPECT_EQ(platform.main.Label(LabelId::CurrentTime), "_T =    0.900000");
  EXPECT_EQ(platform.main.Label(LabelId::CurrentStep), "at _JT=9");
  platform.Advance(5000);  // nothing restarts by itself
  EXPECT_EQ(platform.video.presents, presents + 1);
  // Go at the last step plays the run again from its first step.
  platform.main.Choose(platform::Command::Go);
  EXPECT_TRUE(app.Video.Timer->Active());
  EXPECT_EQ(ShownText().substr(0, 12), "    0.000000");
  EXPECT_EQ(platform.main.position, 0);
}

TEST_F(ViewerTest, GoWhilePlayingStopsAndScrollingWhilePlayingContinuesFromThere) {
  OpenSample(test::SteadySteps(200, 0.1));
  platform.main.Choose(platform::Command::Go);
  platform.Advance(300);
  platform.main.onTimeBarScroll(100);
  EXPECT_EQ(app.Video.Current.JT, 100);
  platform.Advance(100);
  EXPECT_EQ(app.Video.Current.JT, 101);
  platform.main.Choose(platform::Command::Go);
  EXPECT_FALSE(app.Video.Timer->Active());
  EXPECT_EQ(app.Steps.CurrentJT, 100);  // Go does not move the current step
}

TEST_F(ViewerTest, QuitDuringPlaybackEndsTheProgram) {
  OpenSample(test::SteadySteps(200, 0.1));
  platform.main.Choose(platform::Command::Go);
  platform.Advance(400);
  platform.main.Choose(platform::Command::Quit);
  EXPECT_TRUE(platform.quit);
  EXPECT_FALSE(app.Video.Timer->Active());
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
    nestedJT = app.Video.Current.JT;
  };
  platform.main.Choose(platform::Command::Go);
  platform.Advance(300 + 100 + 100);  // the tick that prepares step 3 shows the message
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0], "PTH JT ERROR!99 3");
  EXPECT_EQ(nestedPresents, 0);
  EXPECT_EQ(nestedJT, 2);  // step 3's frame is still being prepared
  platform.onMessage = nullptr;
  platform.Advance(100);
  EXPECT_EQ(app.Video.Current.JT, 4);  // playback goes on after the box
}

// The run time shown keeps to the wall time divided by the multiplier however long a frame
// takes to draw: from 5 s after Go, within 1 % plus one frame. Drawing time used to add to every
// interval, so that a frame costing 15 ms at 40 ms intervals ran over a quarter slow.
TEST_F(ViewerTest, PlaybackKeepsThePaceWhateverDrawingCosts) {
  for (const float m : {1.0f, 2.0f, 0.5f}) {
    for (const int drawMs : {0, 15, 70}) {
      SCOPED_TRACE(testing::Message() << "x" << m << ", " << drawMs << " ms a frame");
      OpenSample(test::SteadySteps(10000, 0.01));
      app.Video.TimeMultiplier = m;
      platform.video.onPresent = [&] { platform.Spend(drawMs); };
      platform.main.Choose(platform::Command::Go);
      const std::int64_t go = platform.Now();
      const auto runTime = [&] { return app.Video.OnScreen.JT * 0.01; };
      platform.Advance(5000);
      const double t0 = runTime();
      const std::int64_t w0 = platform.Now();
      double worst = 0;
      for (int k = 0; k < 150; ++k) {  // 15 s of wall time, looked at every 100 ms
        platform.Advance(100);
        const double wall = static_cast<double>(platform.Now() - w0) / 1000.0 / m;
        const double frame = std::max(0.04, static_cast<double>(drawMs) / 1000.0) / m;
        const double off = std::abs((runTime() - t0) - wall) - (0.01 * wall + frame + 0.01);
        worst = std::max(worst, off);
      }
      EXPECT_LE(worst, 0.0);
      EXPECT_GT(platform.Now() - go, 20000 - 1);
      platform.video.onPresent = nullptr;
      platform.main.Choose(platform::Command::Stop);
    }
  }
}

// A long message box during playback is not caught up with afterwards: the pace starts again from
// the frame after it.
TEST_F(ViewerTest, APlaybackHeldUpLongGoesOnFromWhereItWas) {
  OpenSample(test::SteadySteps(2000, 0.01));
  platform.main.Choose(platform::Command::Go);
  platform.Advance(300 + 400);
  const int before = app.Video.OnScreen.JT;
  platform.video.onPresent = [&] { platform.Spend(5000); };
  platform.Advance(40);
  platform.video.onPresent = nullptr;
  platform.Advance(40);
  EXPECT_LE(app.Video.OnScreen.JT, before + 2 * 4 + 1);
}

// Stopped between two ticks, the playback has prepared a frame that was never shown: a resize
// draws the frame on screen, the one the time bar and the labels name.
TEST_F(ViewerTest, AResizeAfterStopDrawsTheStepShown) {
  for (const float m : {1.0f, 0.5f}) {
    SCOPED_TRACE(m);
    OpenSample(test::SteadySteps(1000, 0.01));
    app.Video.TimeMultiplier = m;
    platform.main.Choose(platform::Command::Go);
    platform.Advance(300 + 1000);
    platform.main.Choose(platform::Command::Stop);
    ASSERT_NE(app.Video.Current.JT, app.Steps.CurrentJT);
    const std::string shown = ShownText();
    platform.video.frames[0].ops.clear();
    platform.video.onResized();
    EXPECT_EQ(ShownText(), shown);
    EXPECT_EQ(ShownText().substr(0, 12), TimeField(app.Steps.CurrentJT * 0.01).substr(0, 12));
  }
}

// The status bar says whether the run plays, the multiplier and what it means, and the step.
TEST_F(ViewerTest, TheStatusBarShowsThePlaybackTheMultiplierAndTheStep) {
  EXPECT_EQ(platform.main.status, "No run loaded: File > Open (Ctrl+O) chooses one");
  OpenSample(test::SteadySteps(1001, 0.01));
  SetCurrentStep(app, 250, StepCause::Followed);
  EXPECT_EQ(platform.main.status,
            "Stopped    time multiplier 1.00: real time    step 250 of 0..1,000 (1,001 steps), "
            "2.500000 s");
  platform.main.Choose(platform::Command::Go);
  EXPECT_EQ(platform.main.status.substr(0, 42), "Playing    time multiplier 1.00: real time");
  const struct {
    float m;
    const char* says;
  } cases[] = {{2.0f, "2.00: half speed"},
               {0.5f, "0.50: double speed"},
               {4.0f, "4.00: 4 times slower"},
               {0.25f, "0.25: 4 times faster"}};
  for (const auto& c : cases) {
    SetMultiplier(app, c.m);
    EXPECT_NE(platform.main.status.find(std::string("time multiplier ") + c.says + "    step"),
              std::string::npos)
        << platform.main.status;
  }
  platform.main.Choose(platform::Command::Stop);
  EXPECT_EQ(platform.main.status.substr(0, 7), "Stopped");
}

TEST(Multiplier, ParsesOnlyWholeNumbers) {
  const struct {
    const char* text;
    bool ok;
    float value;
  } cases[] = {{"      1.00", true, 1.0f},
               {"  2.5", true, 2.5f},
               {"0.33", true, 0.33f},
               {"1e1", true, 10.0f},
               {"+.5", true, 0.5f},
               {"5.", true, 5.0f},
               {"-1", true, -1.0f},
               {"0", true, 0.0f},
               {"2.5 ", true, 2.5f},
               {"\t3\t", true, 3.0f},
               {"2 5", false, 0},
               {"abc", false, 0},
               {"", false, 0},
               {"   ", false, 0},
               {"1,5", false, 0},
               {"1e", false, 0},
               {".", false, 0},
               {"1e99", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = ParseMultiplier(c.text);
    ASSERT_EQ(v.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*v, c.value);
    }
  }
  // Two decimals where they read back as the same single, else the shortest text that does:
  // OK on the unchanged text keeps the multiplier.
  const std::pair<float, const char*> texts[] = {
      {1.0f, "      1.00"}, {2.5f, "      2.50"}, {0.333f, "0.333"}, {0.001f, "0.001"}};
  for (const auto& [m, text] : texts) {
    EXPECT_EQ(MultiplierText(m), text);
    EXPECT_EQ(ParseMultiplier(MultiplierText(m)), m);
  }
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
               {" 2.5 ", 2.5f, false},
               {std::nullopt, 2.5f, false},
               {"      0.33", 0.33f, false},
               {"1e9", 0.33f, true},
               {"1025", 0.33f, true},
               {"0.0009", 0.33f, true},
               {"1024", 1024.0f, false},
               {"0.0009765625", 0.0009765625f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("<cancel>"));
    platform.messages.clear();
    platform.multipliers.push_back(c.answer);
    platform.main.Choose(platform::Command::VideoTimeAdj);
    EXPECT_EQ(app.Video.TimeMultiplier, c.expected);
    ASSERT_EQ(platform.messages.size(), c.error ? 1u : 0u);
    if (c.error) {
      EXPECT_EQ(platform.messages[0],
                "Time Multiplier error!\na number from 1/1024 (0.0009765625) to 1024, such as 0.5 "
                "or 2");
    }
  }
  EXPECT_EQ(platform.multiplierShown.front(), "      1.00");
  EXPECT_EQ(platform.multiplierShown.back(), "   1024.00");
  // 0.001 is shown as 0.001, and OK on it keeps it.
  app.Video.TimeMultiplier = 0.001f;
  platform.multipliers.push_back(MultiplierText(0.001f));
  platform.messages.clear();
  platform.main.Choose(platform::Command::VideoTimeAdj);
  EXPECT_EQ(platform.multiplierShown.back(), "0.001");
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(app.Video.TimeMultiplier, 0.001f);
}

// Go draws the step it starts from once: a damaged step index is reported once, not twice.
TEST_F(ViewerTest, GoReadsItsFirstStepOnce) {
  auto steps = test::SteadySteps(50, 0.1);
  steps[5].jt = 77;
  OpenSample(steps);
  platform.main.onTimeBarScroll(5);
  platform.messages.clear();
  platform.main.Choose(platform::Command::Go);
  EXPECT_EQ(platform.messages, std::vector<std::string>{"PTH JT ERROR!77 5"});
}

TEST_F(ViewerTest, ClosingTheVideoWindowStopsThePlaybackAndGoShowsItAgain) {
  OpenSample(test::SteadySteps(200, 0.1));
  platform.main.Choose(platform::Command::Go);
  platform.Advance(300 + 3 * 100);  // step 3 on screen
  platform.video.Close();
  EXPECT_FALSE(app.Video.Timer->Active());
  EXPECT_FALSE(app.Video.Playing);
  EXPECT_EQ(app.Steps.CurrentJT, 3);
  EXPECT_EQ(platform.main.Label(LabelId::CurrentStep), "at _JT=3");
  platform.main.Choose(platform::Command::Go);
  EXPECT_TRUE(platform.video.visible);
  EXPECT_TRUE(app.Video.Timer->Active());
  // Drawing a step from the time bar shows it again too.
  platform.main.Choose(platform::Command::Stop);
  platform.video.Close();
  platform.main.onTimeBarScroll(50);
  EXPECT_TRUE(platform.video.visible);
}

TEST_F(ViewerTest, GoWithNoRunLoadedAsksForOne) {
  platform.runFiles.push_back(std::nullopt);
  platform.main.Choose(platform::Command::Go);
  EXPECT_TRUE(platform.runFiles.empty());  // the open dialog was shown and cancelled
  EXPECT_FALSE(app.Video.Ready);
  const auto vrd = test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), test::SampleBoat(),
                                       test::SteadySteps(5, 0.1));
  platform.runFiles.push_back(vrd.string());
  platform.main.Choose(platform::Command::Go);
  EXPECT_TRUE(app.Video.Ready);
  EXPECT_FALSE(app.Video.Playing);  // the run is opened, not yet played
}

// A run played to its end, at every pace, shows its last step once, stops there and stays
// stopped: no tick after the end and no stale timer starts it again.
TEST_F(ViewerTest, EveryMultiplierEndsAtTheLastStepAndStaysThere) {
  OpenSample(test::SteadySteps(301, 0.01));  // 3 s
  for (const float m : {0.01f, 0.1f, 0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 3.7f}) {
    SCOPED_TRACE(m);
    app.Video.TimeMultiplier = m;
    platform.main.onTimeBarScroll(0);
    platform.main.Choose(platform::Command::Go);
    int lastShown = -1;
    int shownLast = 0;
    for (int ms = 0; ms < 20000 && app.Video.Timer->Active(); ++ms) {
      platform.Advance(1);
      const int shown = app.Video.OnScreen.JT;
      ASSERT_GE(shown, lastShown) << "the playback went back";
      shownLast += shown == 300 && shown != lastShown ? 1 : 0;
      lastShown = shown;
    }
    EXPECT_FALSE(app.Video.Timer->Active());
    EXPECT_EQ(shownLast, 1);
    EXPECT_EQ(ShownText().substr(0, 12), "    3.000000");
    EXPECT_EQ(app.Steps.CurrentJT, 300);
    const int presents = platform.video.presents;
    platform.Advance(10000);
    EXPECT_EQ(platform.video.presents, presents);
    EXPECT_EQ(app.Steps.CurrentJT, 300);
  }
}

}  // namespace
}  // namespace vrd
