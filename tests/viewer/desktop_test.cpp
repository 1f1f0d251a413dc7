// The ways into a run besides File > Open (a file dropped on a window, File > Open Recent) and
// the keys, on the headless platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/regular_file.h"
#include "viewer/multiplier.h"
#include "viewer/time_nav.h"
#include "viewer_fixture.h"

namespace vrd {
namespace {

using platform::LabelId;
using test::ViewerTest;

TEST_F(ViewerTest, ADroppedRunOpensAsFileOpenDoesAndAnythingElseIsRefusedByName) {
  const auto vrd = test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), test::SampleBoat(),
                                       test::SteadySteps(50, 0.1));
  platform.main.Drop(vrd.string());
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(platform.main.caption, "Current Run Name = " + (dir.Path() / "R1").string());
  EXPECT_EQ(platform.main.Label(LabelId::LastStep), "at _JT=49");
  EXPECT_TRUE(app.Video.Ready);

  // Anything else dropped on either window is named and refused; the run stays open.
  const auto notes = dir.Path() / "notes.txt";
  std::ofstream(notes) << "not a run";
  platform.video.Drop(notes.string());
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0], FullPath(notes) + "\nnot a run file (.VRD)");
  EXPECT_TRUE(app.Video.Ready);
  EXPECT_EQ(platform.main.caption, "Current Run Name = " + (dir.Path() / "R1").string());

  // The same run dropped on the video window opens it again from its first step.
  SetCurrentStep(app, 30, StepCause::Followed);
  platform.video.Drop(vrd.string());
  EXPECT_EQ(app.Steps.CurrentJT, 0);
  EXPECT_EQ(platform.messages.size(), 1u);
}

TEST_F(ViewerTest, RecentRunsKeepTheLastEightOpenedNewestFirstAndGreyOutMissingOnes) {
  std::vector<std::string> opened;
  for (int i = 1; i <= 9; ++i) {
    const std::string name = "R" + std::to_string(i);
    opened.push_back(FullPath(
        OpenSample(test::SteadySteps(5, 0.1), test::SampleRun(), test::SampleBoat(), name)));
  }
  OpenSample(test::SteadySteps(5, 0.1), test::SampleRun(), test::SampleBoat(), "R3");  // again
  const std::vector<std::string> expected{opened[2], opened[8], opened[7], opened[6],
                                          opened[5], opened[4], opened[3], opened[1]};
  EXPECT_EQ(platform.storedRecentRuns, expected);
  ASSERT_EQ(platform.main.recent.size(), 8u);
  EXPECT_EQ(platform.main.recent[1].Path, opened[8]);

  // A run that failed to open is not remembered.
  platform.runFiles.push_back((dir.Path() / "MISSING.VRD").string());
  platform.main.Choose(platform::Command::Open);
  EXPECT_EQ(platform.storedRecentRuns, expected);

  // A run deleted since is greyed out when the menu opens, and choosing it does nothing.
  std::filesystem::remove(opened[8]);
  const auto messages = platform.messages.size();
  platform.main.ChooseRecent(1);
  EXPECT_FALSE(platform.main.recent[1].Available);
  EXPECT_TRUE(platform.main.recent[0].Available);
  EXPECT_EQ(platform.messages.size(), messages);

  // Choosing an entry opens it as File > Open does.
  platform.main.ChooseRecent(2);
  EXPECT_EQ(platform.main.caption, "Current Run Name = " + (dir.Path() / "R8").string());
  EXPECT_EQ(platform.storedRecentRuns.front(), opened[7]);

  // The stored list is shown at start, before any run is opened.
  platform::HeadlessPlatform next;
  next.storedRecentRuns = platform.storedRecentRuns;
  App nextApp(next);
  ConnectCommands(nextApp);
  EXPECT_EQ(next.main.recent.size(), 8u);
}

TEST_F(ViewerTest, KeysMoveThroughTheRunAsTheTimeBarDoes) {
  OpenSample(test::SteadySteps(50, 0.1));  // page step 20
  const struct {
    platform::Command command;
    int step;
  } cases[] = {
      {platform::Command::StepForward, 1}, {platform::Command::StepBack, 0},
      {platform::Command::StepBack, 0},    {platform::Command::PageForward, 20},
      {platform::Command::LastStep, 49},   {platform::Command::StepForward, 49},
      {platform::Command::PageBack, 29},   {platform::Command::PageForward, 49},
      {platform::Command::FirstStep, 0},   {platform::Command::PageBack, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ObjectNameOf(c.command));
    platform.main.Choose(c.command);
    EXPECT_EQ(app.Steps.CurrentJT, c.step);
    EXPECT_EQ(platform.main.position, c.step);
    EXPECT_EQ(app.Video.OnScreen.JT, c.step);
    EXPECT_EQ(platform.main.Label(LabelId::CurrentStep), "at _JT=" + std::to_string(c.step));
  }
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(ViewerTest, SpacePlaysAndStopsAndAKeyDuringPlaybackMovesIt) {
  OpenSample(test::SteadySteps(200, 0.01));
  platform.main.Choose(platform::Command::PlayStop);
  EXPECT_TRUE(app.Video.Playing);
  platform.Advance(300 + 40 * 3);
  platform.main.Choose(platform::Command::PageForward);  // from the step on screen, one page on
  const int moved = app.Steps.CurrentJT;
  EXPECT_GT(moved, 20);
  EXPECT_TRUE(app.Video.Playing);
  platform.Advance(200);
  EXPECT_GT(app.Video.OnScreen.JT, moved);  // the playback went on from there
  platform.main.Choose(platform::Command::PlayStop);
  EXPECT_FALSE(app.Video.Playing);
  EXPECT_EQ(app.Steps.CurrentJT, app.Video.OnScreen.JT);
}

TEST_F(ViewerTest, PlusAndMinusHalveAndDoubleTheMultiplierWithinBounds) {
  platform.main.Choose(platform::Command::Faster);
  EXPECT_EQ(app.Video.TimeMultiplier, 0.5f);
  platform.main.Choose(platform::Command::Slower);
  platform.main.Choose(platform::Command::Slower);
  EXPECT_EQ(app.Video.TimeMultiplier, 2.0f);
  for (int i = 0; i < 40; ++i) {
    platform.main.Choose(platform::Command::Slower);
  }
  EXPECT_EQ(app.Video.TimeMultiplier, kSlowestMultiplier);
  app.Video.TimeMultiplier = 0.003f;  // typed in the dialog
  for (int i = 0; i < 40; ++i) {
    platform.main.Choose(platform::Command::Faster);
  }
  EXPECT_GE(app.Video.TimeMultiplier, kFastestMultiplier);
  EXPECT_LT(app.Video.TimeMultiplier, 2 * kFastestMultiplier);
}

TEST_F(ViewerTest, KeysWithNoRunDoNothing) {
  using platform::Command;
  for (const Command key : {Command::StepBack, Command::StepForward, Command::PageBack,
                            Command::PageForward, Command::FirstStep, Command::LastStep}) {
    platform.main.Choose(key);
  }
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(app.Steps.CurrentJT, 0);
  EXPECT_EQ(platform.video.presents, 0);
}

TEST_F(ViewerTest, AResizedVideoWindowIsDrawnAgain) {
  OpenSample(test::SteadySteps(50, 0.1));
  SetCurrentStep(app, 0, StepCause::Followed);
  const auto before = platform.video.shown;
  const int presents = platform.video.presents;
  platform.video.frames[0].ops.clear();  // the new, empty canvas
  platform.video.onResized();
  EXPECT_EQ(platform.video.presents, presents + 1);
  EXPECT_EQ(platform.video.shown.size(), before.size());
  EXPECT_EQ(platform.video.shown.back().text, before.back().text);
}

}  // namespace
}  // namespace vrd
