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
    platform.main.Choose(platform::Command::OpenFolder);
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
  ASSERT_TRUE(app.Shown.Comparing());
  EXPECT_EQ(platform.main.caption, "Comparing A, B (base A)");
  EXPECT_EQ(platform.main.caseText, "A:\nHead seas.\n\nB:\nFlat water.");
  EXPECT_EQ(platform.main.status.substr(0, 20), "Comparing 2 runs    ");
  // The same time step: the union is A's 21 times.
  EXPECT_EQ(platform.main.maximum, 20);
  EXPECT_EQ(app.Steps.HighJT, 20);
  ASSERT_EQ(platform.video.shownPanels.size(), 2u);
  // Each panel names its run beside its own text line.
  EXPECT_EQ(PanelTexts(0), (std::vector<std::string>{FrameText(0, 0, 16), "A"}));
  EXPECT_EQ(PanelTexts(1), (std::vector<std::string>{FrameText(0, 0, 30), "B"}));

  // Past B's end: A shows its step, B holds its last one, with its own time.
  MoveToStep(app, 15);
  EXPECT_EQ(app.Steps.CurrentJT, 15);
  EXPECT_EQ(app.Video.Current.Panels.at(0).JT, 15);
  EXPECT_EQ(app.Video.Current.Panels.at(1).JT, 10);
  EXPECT_EQ(PanelTexts(0).front(), FrameText(1.5, 0, 16));
  EXPECT_EQ(PanelTexts(1).front(), FrameText(1.0, 0, 30));
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.front();
}

// One clock and one multiplier: the playback runs to the last time of either run.
TEST_F(CompareTest, APlaybackRunsToTheEndOfTheLongerRun) {
  Compare({0, 1});
  platform.main.Choose(platform::Command::Go);
  ASSERT_TRUE(app.Video.Playing);
  platform.Advance(3000);
  EXPECT_FALSE(app.Video.Playing);
  EXPECT_EQ(app.Steps.CurrentJT, 20);
  EXPECT_EQ(app.Video.OnScreen.Panels.at(0).JT, 20);
  EXPECT_EQ(app.Video.OnScreen.Panels.at(1).JT, 10);
  EXPECT_GT(platform.video.presents, 10);
  // Twice slower: half the frames' run time passes in the same display time.
  platform.main.Choose(platform::Command::FirstStep);
  platform.multipliers.emplace_back("2");
  platform.main.Choose(platform::Command::VideoTimeAdj);
  platform.main.Choose(platform::Command::Go);
  platform.Advance(2300);
  EXPECT_TRUE(app.Video.Playing);
  EXPECT_NEAR(app.Steps.CurrentTime, 1.0, 0.15);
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
  // The panel: the figure, its unit, each run's figure and beside B its difference to A's.
  const auto titles = [&] {
    std::vector<std::string> t;
    for (const TableColumn& c : platform.plots.panel.Columns) {
      t.push_back(c.Title);
    }
    return t;
  };
  EXPECT_TRUE(platform.plots.panel.Header);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Figure", "Unit", "A (base)", "B", "\u0394 B"}));
  const std::vector<RunStats>& s = app.Plots.Figures.Stats;
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].Steps, 21);
  EXPECT_EQ(s[1].Steps, 11);
  EXPECT_EQ(platform.plots.PanelCell("Mean", "B", "Speed"), FixedFigure(30.0 * kKnotsPerFtps, 3));
  EXPECT_EQ(platform.plots.PanelCell("Mean", "A (base)", "Speed"),
            FixedFigure(s[0].SpeedKt.Mean, 3));
  EXPECT_EQ(platform.plots.PanelCell("Mean", "Unit", "Speed"), "kt");
  EXPECT_EQ(platform.plots.PanelCell("Mean", "\u0394 B", "Speed"),
            "+" +
                FixedFigure(100 * (s[1].SpeedKt.Mean - s[0].SpeedKt.Mean) / s[0].SpeedKt.Mean, 1) +
                " %");
  EXPECT_EQ(platform.plots.impacts.ListTitle, "Highest impacts of A (click to go there)");
  EXPECT_FALSE(platform.plots.impacts.Marks);

  // The cursor's value of every run: B's at its last step once it has ended.
  MoveToStep(app, 15);
  ASSERT_EQ(platform.plots.comparedCursorValues.size(), 2u);
  EXPECT_NEAR(platform.plots.comparedCursorValues[0][0], 16.0 * kKnotsPerFtps, 1e-4);
  EXPECT_NEAR(platform.plots.comparedCursorValues[1][0], 30.0 * kKnotsPerFtps, 1e-4);
  EXPECT_NEAR(platform.plots.comparedCursorValues[1][1], 0.5, 1e-6);  // B's heave

  platform.plots.ChooseBase(1);
  EXPECT_EQ(app.Shown.Base, 1u);
  EXPECT_EQ(app.Shown.Run()->Name, "B");
  EXPECT_EQ(platform.main.caption, "Comparing A, B (base B)");
  EXPECT_EQ(platform.plots.base, 1u);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Figure", "Unit", "A", "\u0394 A", "B (base)"}));
  EXPECT_EQ(platform.plots.impacts.ListTitle, "Highest impacts of B (click to go there)");
  // A range in view: every run's statistics of it.
  platform.plots.ShowRange(0.0, 0.5);
  EXPECT_EQ(app.Plots.Figures.Stats.at(0).Steps, 6);
  EXPECT_EQ(app.Plots.Figures.Stats.at(1).Steps, 6);
  EXPECT_EQ(titles().back(), "B (base)");
  // A click in a plot goes to the last step of the time line at or before it.
  platform.plots.Click(0.74);
  EXPECT_EQ(app.Steps.CurrentJT, 7);
}

TEST_F(CompareTest, TooFewRunsOrOneThatCannotBeOpenedLeaveWhatIsShown) {
  Compare({0});
  EXPECT_EQ(platform.messages, std::vector<std::string>{kCompareCount});
  EXPECT_FALSE(app.Shown.Any());
  platform.messages.clear();

  Compare({0, 1});
  ASSERT_TRUE(app.Shown.Comparing());
  MoveToStep(app, 4);
  Compare({0, 2});
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("Cut.VRD"), std::string::npos) << platform.messages[0];
  EXPECT_TRUE(app.Shown.Comparing());
  EXPECT_EQ(app.Shown.Stack.Runs.at(1)->Name, "B");
  EXPECT_EQ(app.Steps.CurrentJT, 4);
}

// A run opened alone ends the comparison; Reload opens the runs compared again at the same time.
TEST_F(CompareTest, ReloadOpensTheRunsAgainAndARunAloneEndsTheComparison) {
  Compare({1, 0});
  ASSERT_TRUE(app.Shown.Comparing());
  EXPECT_EQ(platform.main.caption, "Comparing B, A (base B)");
  MoveToStep(app, 12);
  platform.main.Choose(platform::Command::Reload);
  ASSERT_TRUE(app.Shown.Comparing());
  EXPECT_EQ(app.Shown.Stack.Runs.at(0)->Name, "B");
  EXPECT_EQ(app.Steps.CurrentJT, 12);

  platform.runs.Activate(0);  // A, alone
  EXPECT_FALSE(app.Shown.Comparing());
  EXPECT_EQ(app.Shown.Run()->Name, "A");
  EXPECT_EQ(platform.video.shownPanels.size(), 1u);
  EXPECT_EQ(PanelTexts(0).size(), 1u);  // no name: the frame as the viewer always drew it
  EXPECT_EQ(platform.main.caption, "Current Run Name = " + (folder / "A").string());
}

TEST_F(CompareTest, FollowIsForARunAlone) {
  Open(a);
  platform.main.Choose(platform::Command::Follow);
  ASSERT_TRUE(app.Follow.On);
  Compare({0, 1});
  EXPECT_FALSE(app.Follow.On);
  EXPECT_FALSE(platform.main.checked[platform::Command::Follow]);
  platform.main.Choose(platform::Command::Follow);
  EXPECT_FALSE(app.Follow.On);
  EXPECT_EQ(platform.messages, std::vector<std::string>{kFollowAlone});
}

}  // namespace
}  // namespace vrd
