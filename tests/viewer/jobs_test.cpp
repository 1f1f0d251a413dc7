// Work off the user's thread, with the workers held by the test: an open under way leaves the run
// shown playing and can be cancelled, a newer open or range replaces an older one, the plots'
// curves and statistics come when their worker is done, and Quit stops what is under way.
#include <gtest/gtest.h>

#include "viewer/commands.h"
#include "viewer/open.h"
#include "viewer_fixture.h"

namespace vrd {
namespace {

using test::ViewerTest;

class JobsTest : public ViewerTest {
 protected:
  // R1 shown and playing; the workers held from now on.
  void SetUp() override {
    OpenSample(test::SteadySteps(200, 0.1));
    platform.main.Choose("Go");
    platform.workers.deferred = true;
    second = test::WriteRunFiles(dir.Path(), "R2", test::SampleRun(), test::SampleBoat(),
                                 test::SteadySteps(80, 0.1), "Second.\n");
  }
  std::filesystem::path second;
};

TEST_F(JobsTest, TheRunShownPlaysOnWhileAnotherOpensAndStaysWhenItIsCancelled) {
  Open(second);
  EXPECT_EQ(platform.workers.Pending(), 1u);
  EXPECT_EQ(platform.main.progress, "Opening R2.VRD (Esc cancels)");
  const int shown = app.State.ShownJT;
  platform.Advance(1000);
  EXPECT_GT(app.State.ShownJT, shown);  // the user's thread is free: R1 plays on
  EXPECT_EQ(app.Run->Name, "R1");

  platform.main.Choose("CancelOpen1");
  EXPECT_EQ(platform.main.progress, "");
  platform.workers.RunPending();
  EXPECT_EQ(app.Run->Name, "R1");
  EXPECT_TRUE(app.Video.Playing);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(platform.main.caption, "Current Run Name = " + (dir / "R1").string());

  // Not cancelled, it replaces R1 once its worker is done.
  Open(second);
  platform.workers.RunPending();
  EXPECT_EQ(app.Run->Name, "R2");
  EXPECT_EQ(platform.main.caseText, "Second.\n");
  EXPECT_EQ(platform.main.progress, "");
}

TEST_F(JobsTest, ANewerOpenReplacesOneUnderWay) {
  const auto third = test::WriteRunFiles(dir.Path(), "R3", test::SampleRun(), test::SampleBoat(),
                                         test::SteadySteps(30, 0.1));
  Open(second);
  Open(third);
  platform.workers.RunPending();
  EXPECT_EQ(app.Run->Name, "R3");
  EXPECT_EQ(platform.storedRecentRuns.front(), FullPath(third));
  EXPECT_EQ(platform.storedRecentRuns[1], FullPath(dir / "R1.VRD"));  // R2 never showed
}

TEST_F(JobsTest, CurvesAndStatisticsComeWhenTheirWorkerIsDoneAndANewerRangeWins) {
  platform.main.Choose("Plots1");
  EXPECT_TRUE(platform.plots.visible);  // the window is there at once
  EXPECT_EQ(platform.plots.curves, nullptr);
  platform.workers.RunPending();
  ASSERT_NE(platform.plots.curves, nullptr);
  EXPECT_EQ(platform.plots.stats.Steps, 200);
  const int set = platform.plots.statsSet;

  platform.plots.ShowRange(1.0, 2.0);
  EXPECT_TRUE(platform.plots.statsComputing);
  platform.plots.ShowRange(3.0, 3.5);
  platform.workers.RunPending();
  EXPECT_FALSE(platform.plots.statsComputing);
  EXPECT_EQ(platform.plots.statsSet, set + 1);  // the older range's figures are never shown
  EXPECT_EQ(platform.plots.stats.Steps, 6);
  EXPECT_DOUBLE_EQ(platform.plots.stats.T0, 3.0);
}

TEST_F(JobsTest, QuitStopsWhatIsUnderWay) {
  Open(second);
  platform.main.Choose("Plots1");
  platform.main.Choose("Quit1");
  EXPECT_TRUE(platform.quit);
  EXPECT_EQ(app.Opening, nullptr);
  platform.workers.RunPending();
  EXPECT_EQ(app.Run->Name, "R1");  // the open cancelled shows nothing
}

}  // namespace
}  // namespace vrd
