// Runs compared, on the headless platform: chosen in the runs window, shown stacked in the video
// on the union of their times (a run that has ended holds its last frame), played on one clock,
// overlaid in the plots with each one's statistics against a base that can be changed; refusals
// (too few runs, a run that cannot be opened) leave what is shown as it was; a run opened alone
// ends the comparison; File > Reload opens the runs again; Follow is for a run alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "viewer/follow.h"
#include "viewer/open.h"
#include "viewer/runs_table.h"
#include "viewer/time_nav.h"
#include "viewer_fixture.h"

namespace vrd {
namespace {

namespace fs = std::filesystem;

// A folder of three runs in name order: A (sinusoidal waves, 21 steps over 2 s at 16 ft/s), B
// (flat water, 11 steps over 1 s at 30 ft/s, its boat 0.5 ft higher) and Cut (its run file cut
// short).
class CompareTest : public test::ViewerTest {
 protected:
  void SetUp() override {
    folder = dir / "series";
    fs::create_directories(folder);
    a = test::WriteRunFiles(folder, "A", test::SampleRunInWaves(2), test::SampleBoat(),
                            test::SteadySteps(21, 0.1, 16.0f), "Head seas.\n");
    b = test::WriteRunFiles(folder, "B", test::SampleRun(), test::SampleBoat(),
                            test::SteadySteps(11, 0.1, 30.0f, 0.5f), "Flat water.\n");
    test::WriteRunFiles(folder, "Cut", test::SampleRun(), test::SampleBoat(),
                        test::SteadySteps(10, 0.1));
    fs::resize_file(folder / "Cut.VRD", 10);
    if (const char* old = std::getenv("XDG_CACHE_HOME")) {
      oldCacheHome = old;
    }
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    platform.folders.emplace_back(folder.string());
    platform.main.Choose("OpenFolder1");
    ASSERT_EQ(platform.runs.rows.size(), 3u);
  }

  void TearDown() override {
    if (oldCacheHome) {
      setenv("XDG_CACHE_HOME", oldCacheHome->c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
  }

  // Compares the rows `rows` of the runs window (0 A, 1 B, 2 Cut).
  void Compare(const std::vector<std::size_t>& rows) { platform.runs.Compare(rows); }

  // The texts a panel of the video shows.
  std::vector<std::string> PanelTexts(std::size_t panel) const {
    std::vector<std::string> texts;
    for (const platform::CanvasOp& op : platform.video.shownPanels.at(panel)) {
      if (op.kind == platform::CanvasOp::Text) {
        texts.push_back(op.text);
      }
    }
    return texts;
  }

  fs::path folder;
  fs::path a;
  fs::path b;
  std::optional<std::string> oldCacheHome;
};

TEST_F(CompareTest, TwoRunsAreStackedOnTheUnionOfTheirTimes) {
  Compare({0, 1});
  ASSERT_TRUE(app.Comparing());
  EXPECT_EQ(platform.main.caption, "Comparing A, B (base A)");
  EXPECT_EQ(platform.main.caseText, "A:\nHead seas.\n\nB:\nFlat water.");
  EXPECT_EQ(platform.main.status.substr(0, 20), "Comparing 2 runs    ");
  // The same time step: the union is A's 21 times.
  EXPECT_EQ(platform.main.maximum, 20);
  EXPECT_EQ(app.State.HighJT, 20);
  ASSERT_EQ(platform.video.shownPanels.size(), 2u);
  // Each panel names its run beside its own text line.
  EXPECT_EQ(PanelTexts(0), (std::vector<std::string>{FrameText(0, 0, 16), "A"}));
  EXPECT_EQ(PanelTexts(1), (std::vector<std::string>{FrameText(0, 0, 30), "B"}));

  // Past B's end: A shows its step, B holds its last one, with its own time.
  MoveToStep(app, 15);
  EXPECT_EQ(app.State.CurrentJT, 15);
  EXPECT_EQ(app.Video.Current.Panels.at(0).JT, 15);
  EXPECT_EQ(app.Video.Current.Panels.at(1).JT, 10);
  EXPECT_EQ(PanelTexts(0).front(), FrameText(1.5, 0, 16));
  EXPECT_EQ(PanelTexts(1).front(), FrameText(1.0, 0, 30));
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.front();
}

// One clock and one multiplier: the playback runs to the last time of either run.
TEST_F(CompareTest, APlaybackRunsToTheEndOfTheLongerRun) {
  Compare({0, 1});
  platform.main.Choose("Go");
  ASSERT_TRUE(app.Video.Playing);
  platform.Advance(3000);
  EXPECT_FALSE(app.Video.Playing);
  EXPECT_EQ(app.State.CurrentJT, 20);
  EXPECT_EQ(app.Video.OnScreen.Panels.at(0).JT, 20);
  EXPECT_EQ(app.Video.OnScreen.Panels.at(1).JT, 10);
  EXPECT_GT(platform.video.presents, 10);
  // Twice slower: half the frames' run time passes in the same display time.
  platform.main.Choose("FirstStep1");
  platform.multipliers.emplace_back("2");
  platform.main.Choose("VideoTimeAdj1");
  platform.main.Choose("Go");
  platform.Advance(2300);
  EXPECT_TRUE(app.Video.Playing);
  EXPECT_NEAR(app.State.CurrentTime, 1.0, 0.15);
}

// The plots overlay the runs; the statistics of each come for the range shown, against the base;
// another base takes the differences against it.
TEST_F(CompareTest, ThePlotsOverlayTheRunsAndTheBaseCanBeChanged) {
  platform.plots.storedOpen = true;
  Compare({0, 1});
  ASSERT_TRUE(platform.plots.visible);
  EXPECT_EQ(platform.plots.title, "Plots -- A, B");
  EXPECT_EQ(platform.plots.steps, 21u);
  EXPECT_EQ(platform.plots.comparedNames, (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(platform.plots.comparedSet, 1);
  const platform::ComparedStats& s = platform.plots.compared;
  EXPECT_EQ(s.Names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(s.Base, 0u);
  ASSERT_EQ(s.Stats.size(), 2u);
  EXPECT_EQ(s.Stats[0].Steps, 21);
  EXPECT_EQ(s.Stats[1].Steps, 11);
  EXPECT_NEAR(s.Stats[1].SpeedKt.Mean, 30.0 * kKnotsPerFtps, 1e-4);

  // The cursor's value of every run: B's at its last step once it has ended.
  MoveToStep(app, 15);
  ASSERT_EQ(platform.plots.comparedCursorValues.size(), 2u);
  EXPECT_NEAR(platform.plots.comparedCursorValues[0][0], 16.0 * kKnotsPerFtps, 1e-4);
  EXPECT_NEAR(platform.plots.comparedCursorValues[1][0], 30.0 * kKnotsPerFtps, 1e-4);
  EXPECT_NEAR(platform.plots.comparedCursorValues[1][1], 0.5, 1e-6);  // B's heave

  platform.plots.ChooseBase(1);
  EXPECT_EQ(app.Base, 1u);
  EXPECT_EQ(app.Run->Name, "B");
  EXPECT_EQ(platform.main.caption, "Comparing A, B (base B)");
  EXPECT_EQ(platform.plots.comparedSet, 2);
  EXPECT_EQ(platform.plots.compared.Base, 1u);
  // A range in view: every run's statistics of it.
  platform.plots.ShowRange(0.0, 0.5);
  EXPECT_EQ(platform.plots.compared.Stats.at(0).Steps, 6);
  EXPECT_EQ(platform.plots.compared.Stats.at(1).Steps, 6);
  EXPECT_EQ(platform.plots.compared.Base, 1u);
  // A click in a plot goes to the last step of the time line at or before it.
  platform.plots.Click(0.74);
  EXPECT_EQ(app.State.CurrentJT, 7);
}

TEST_F(CompareTest, TooFewRunsOrOneThatCannotBeOpenedLeaveWhatIsShown) {
  Compare({0});
  EXPECT_EQ(platform.messages, std::vector<std::string>{kCompareCount});
  EXPECT_FALSE(app.Run);
  platform.messages.clear();

  Compare({0, 1});
  ASSERT_TRUE(app.Comparing());
  MoveToStep(app, 4);
  Compare({0, 2});
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("Cut.VRD"), std::string::npos) << platform.messages[0];
  EXPECT_TRUE(app.Comparing());
  EXPECT_EQ(app.Shown.Runs.at(1)->Name, "B");
  EXPECT_EQ(app.State.CurrentJT, 4);
}

// A run opened alone ends the comparison; Reload opens the runs compared again at the same time.
TEST_F(CompareTest, ReloadOpensTheRunsAgainAndARunAloneEndsTheComparison) {
  Compare({1, 0});
  ASSERT_TRUE(app.Comparing());
  EXPECT_EQ(platform.main.caption, "Comparing B, A (base B)");
  MoveToStep(app, 12);
  platform.main.Choose("Reload1");
  ASSERT_TRUE(app.Comparing());
  EXPECT_EQ(app.Shown.Runs.at(0)->Name, "B");
  EXPECT_EQ(app.State.CurrentJT, 12);

  platform.runs.Activate(0);  // A, alone
  EXPECT_FALSE(app.Comparing());
  EXPECT_EQ(app.Run->Name, "A");
  EXPECT_EQ(platform.video.shownPanels.size(), 1u);
  EXPECT_EQ(PanelTexts(0).size(), 1u);  // no name: the frame as the viewer always drew it
  EXPECT_EQ(platform.main.caption, "Current Run Name = " + (folder / "A").string());
}

TEST_F(CompareTest, FollowIsForARunAlone) {
  Open(a);
  platform.main.Choose("Follow1");
  ASSERT_TRUE(app.Following);
  Compare({0, 1});
  EXPECT_FALSE(app.Following);
  EXPECT_FALSE(platform.main.checked[platform::Command::Follow]);
  platform.main.Choose("Follow1");
  EXPECT_FALSE(app.Following);
  EXPECT_EQ(platform.messages, std::vector<std::string>{kFollowAlone});
}

}  // namespace
}  // namespace vrd
