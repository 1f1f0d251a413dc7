// File > Follow on the headless clock: a history written block by block while the viewer follows
// it grows the run shown within a second, keeps the current step (or moves it with the last),
// lets a waiting playback go on, says once that steps are missing, and opens the run again when
// the file is rewritten otherwise.
#include <gtest/gtest.h>

#include "viewer/commands.h"
#include "viewer_fixture.h"

namespace vrd {
namespace {

using platform::LabelId;
using test::ViewerTest;

std::vector<test::Step> Slice(const std::vector<test::Step>& all, int from, int to) {
  return {all.begin() + from, all.begin() + to};
}

class FollowTest : public ViewerTest {
 protected:
  // R1 promises 300 steps 0.1 s apart; the first 100 are written.
  void SetUp() override {
    all = test::SteadySteps(300, 0.1);
    const auto vrd = test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), test::SampleBoat(),
                                         Slice(all, 0, 1));
    growing = std::make_unique<test::GrowingHistory>(dir / "R1.PTS",
                                                     test::MakeHeader(299, 11, 0.0, 29.9));
    growing->Append(Slice(all, 0, 100));
    Open(vrd);
    ASSERT_EQ(app.Shown.Run()->LastStep(), 99);
    ASSERT_EQ(platform.messages.size(), 1u);  // "holds 100 of the 300 steps ..."
    platform.messages.clear();
    platform.main.Choose(platform::Command::Follow);
    ASSERT_TRUE(platform.main.checked[platform::Command::Follow]);
    EXPECT_EQ(platform.watched, (dir / "R1.PTS").string());
  }

  std::vector<test::Step> all;
  std::unique_ptr<test::GrowingHistory> growing;
};

TEST_F(FollowTest, NewStepsExtendTheRunWithinASecondKeepingTheCurrentStep) {
  platform.main.onTimeBarScroll(40);
  growing->Append(Slice(all, 100, 150));
  platform.Advance(1000);  // the second's look
  EXPECT_EQ(app.Shown.Run()->LastStep(), 149);
  EXPECT_EQ(platform.main.maximum, 149);
  EXPECT_EQ(platform.main.Label(LabelId::LastStep), "at _JT=149");
  EXPECT_EQ(app.Steps.CurrentJT, 40);
  EXPECT_EQ(platform.main.Label(LabelId::CurrentStep), "at _JT=40");

  // At the last step, the current step moves with it; the file system's word is enough.
  platform.main.Choose(platform::Command::LastStep);
  growing->Append(Slice(all, 150, 200));
  platform.WatchedFileChanged();
  EXPECT_EQ(app.Steps.CurrentJT, 199);
  EXPECT_EQ(ShownText().substr(0, 12), "   19.900000");
  EXPECT_TRUE(platform.messages.empty());  // the missing steps were told once, at the open
}

TEST_F(FollowTest, APlaybackAtTheLastStepWaitsForTheStepsStillBeingWritten) {
  platform.main.onTimeBarScroll(90);
  platform.main.Choose(platform::Command::Go);
  platform.Advance(3000);
  EXPECT_TRUE(app.Video.Playing);
  EXPECT_EQ(app.Video.OnScreen.JT, 99);  // waiting at the last step held
  growing->Append(Slice(all, 100, 160));
  platform.Advance(1500);  // grown within the second, then played on
  EXPECT_EQ(app.Shown.Run()->LastStep(), 159);
  EXPECT_TRUE(app.Video.Playing);
  EXPECT_GT(app.Video.OnScreen.JT, 99);  // and on it goes
  platform.main.Choose(platform::Command::Stop);
  EXPECT_FALSE(app.Video.Playing);
  EXPECT_FALSE(app.Video.Timer->Active());
}

TEST_F(FollowTest, AFileRewrittenOtherwiseIsOpenedAgain) {
  platform.main.onTimeBarScroll(30);
  // Another run under the same name: its header's start time differs.
  test::WriteHistory(dir / "R1.PTS", test::MakeHeader(49, 11, 0.5, 5.4),
                     test::SteadySteps(50, 0.1));
  platform.Advance(1000);
  EXPECT_EQ(app.Shown.Run()->LastStep(), 49);
  EXPECT_EQ(app.Steps.CurrentJT, 30);  // as File > Reload: the step at the time shown

  // Off, nothing more is looked at.
  platform.main.Choose(platform::Command::Follow);
  EXPECT_FALSE(platform.main.checked[platform::Command::Follow]);
  EXPECT_TRUE(platform.watched.empty());
  test::WriteHistory(dir / "R1.PTS", test::MakeHeader(79, 11), test::SteadySteps(80, 0.1));
  platform.Advance(3000);
  EXPECT_EQ(app.Shown.Run()->LastStep(), 49);
}

}  // namespace
}  // namespace vrd
