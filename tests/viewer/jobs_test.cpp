// Work off the user's thread, with the workers held by the test: a slot hears only from its newest
// job (its news in order, then its result or its error) and nothing from one cancelled or
// replaced; an open under way leaves the run shown playing and can be cancelled, a newer open or
// range replaces an older one, the plots' curves and statistics come when their worker is done,
// and Quit stops what is under way.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "viewer/commands.h"
#include "viewer/jobs.h"
#include "viewer/open.h"
#include "viewer_fixture.h"

namespace vrd {
namespace {

using test::ViewerTest;

// A slot whose jobs tell "<id>.1" and "<id>.2" and end with their id (or fail, for a negative
// one), and what the user's thread heard of them.
struct Heard {
  platform::HeadlessWorkers workers;
  JobSlot<int, std::string> slot;
  std::vector<std::string> heard;
  std::vector<bool> stopped;  // each job's work saw that it was no longer wanted

  void Start(int id, bool latestOnly = false) {
    const std::size_t k = stopped.size();
    stopped.push_back(false);
    slot.Start(
        workers,
        [this, id, k, latestOnly](JobContext<std::string>& job) {
          if (job.Cancelled()) {
            stopped[k] = true;
            throw Cancelled();
          }
          job.Tell(std::to_string(id) + ".1", latestOnly);
          job.Tell(std::to_string(id) + ".2", latestOnly);
          if (id < 0) {
            throw std::runtime_error("failed");
          }
          return id;
        },
        [this](std::vector<std::string>& news) {
          for (const std::string& n : news) {
            heard.push_back("news " + n);
          }
        },
        [this](int& result) { heard.push_back("done " + std::to_string(result)); },
        [this](std::exception_ptr e) {
          try {
            std::rethrow_exception(e);
          } catch (const std::exception& x) {
            heard.push_back(std::string("error ") + x.what());
          }
        });
  }
};

TEST(JobSlotTest, OnlyTheNewestJobIsHeardFrom) {
  const struct {
    const char* what;
    std::function<void(Heard&)> act;
    std::vector<std::string> heard;
  } cases[] = {
      {"one job: its news in order, then its result",
       [](Heard& h) { h.Start(1); },
       {"news 1.1", "news 1.2", "done 1"}},
      {"only the newest progress", [](Heard& h) { h.Start(1, true); }, {"news 1.2", "done 1"}},
      {"a failure after its news",
       [](Heard& h) { h.Start(-1); },
       {"news -1.1", "news -1.2", "error failed"}},
      {"a newer job replaces an older one",
       [](Heard& h) {
         h.Start(1);
         h.Start(2);
       },
       {"news 2.1", "news 2.2", "done 2"}},
      {"cancelled: nothing",
       [](Heard& h) {
         h.Start(1);
         h.slot.Cancel();
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Heard h;
    h.workers.deferred = true;
    c.act(h);
    EXPECT_EQ(h.slot.Running(), !c.heard.empty());  // under way until its end is heard
    h.workers.RunPending();
    EXPECT_EQ(h.heard, c.heard);
    EXPECT_FALSE(h.slot.Running());
  }
  // A job cancelled before its work started is told so when it starts.
  Heard h;
  h.workers.deferred = true;
  h.Start(1);
  h.Start(2);
  h.workers.RunPending();
  EXPECT_EQ(h.stopped, (std::vector<bool>{true, false}));
}

TEST(JobSlotTest, NothingReachesASlotThatIsGone) {
  platform::HeadlessWorkers workers;
  workers.deferred = true;
  std::vector<std::string> heard;
  {
    JobSlot<int, int> slot;
    slot.Start(
        workers,
        [](JobContext<int>& job) {
          job.Tell(1);
          return 2;
        },
        [&](std::vector<int>&) { heard.emplace_back("news"); },
        [&](int&) { heard.emplace_back("done"); }, {});
    workers.RunPendingWork();  // its news and its end wait for the user's thread
  }
  workers.RunPending();
  EXPECT_TRUE(heard.empty());
}

class JobsTest : public ViewerTest {
 protected:
  // R1 shown and playing; the workers held from now on.
  void SetUp() override {
    OpenSample(test::SteadySteps(200, 0.1));
    platform.main.Choose(platform::Command::Go);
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
  const int shown = app.Video.OnScreen.JT;
  platform.Advance(1000);
  EXPECT_GT(app.Video.OnScreen.JT, shown);  // the user's thread is free: R1 plays on
  EXPECT_EQ(app.Shown.Run()->Name, "R1");

  platform.main.Choose(platform::Command::CancelOpen);
  EXPECT_EQ(platform.main.progress, "");
  platform.workers.RunPending();
  EXPECT_EQ(app.Shown.Run()->Name, "R1");
  EXPECT_TRUE(app.Video.Playing);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(platform.main.caption, "Current Run Name = " + (dir / "R1").string());

  // Not cancelled, it replaces R1 once its worker is done.
  Open(second);
  platform.workers.RunPending();
  EXPECT_EQ(app.Shown.Run()->Name, "R2");
  EXPECT_EQ(platform.main.caseText, "Second.\n");
  EXPECT_EQ(platform.main.progress, "");
}

TEST_F(JobsTest, ANewerOpenReplacesOneUnderWay) {
  const auto third = test::WriteRunFiles(dir.Path(), "R3", test::SampleRun(), test::SampleBoat(),
                                         test::SteadySteps(30, 0.1));
  Open(second);
  Open(third);
  platform.workers.RunPending();
  EXPECT_EQ(app.Shown.Run()->Name, "R3");
  EXPECT_EQ(platform.storedRecentRuns.front(), FullPath(third));
  EXPECT_EQ(platform.storedRecentRuns[1], FullPath(dir / "R1.VRD"));  // R2 never showed
}

TEST_F(JobsTest, CurvesAndStatisticsComeWhenTheirWorkerIsDoneAndANewerRangeWins) {
  platform.main.Choose(platform::Command::Plots);
  EXPECT_TRUE(platform.plots.visible);  // the window is there at once
  EXPECT_EQ(platform.plots.curves, nullptr);
  platform.workers.RunPending();
  ASSERT_NE(platform.plots.curves, nullptr);
  EXPECT_EQ(platform.plots.PanelCell("Steps", "Value", "Run"), "200");

  platform.plots.ShowRange(1.0, 2.0);
  EXPECT_TRUE(platform.plots.PanelComputing());
  platform.plots.ShowRange(3.0, 3.5);
  const int set = platform.plots.panelsSet;
  platform.workers.RunPending();
  EXPECT_FALSE(platform.plots.PanelComputing());
  EXPECT_EQ(platform.plots.panelsSet, set + 2);  // the older range's figures are never shown
  EXPECT_EQ(platform.plots.PanelCell("Steps", "Value", "Run"), "6");
  EXPECT_EQ(platform.plots.PanelCell("From", "Value", "Run"), "3.000");
}

TEST_F(JobsTest, QuitStopsWhatIsUnderWay) {
  Open(second);
  platform.main.Choose(platform::Command::Plots);
  platform.main.Choose(platform::Command::Quit);
  EXPECT_TRUE(platform.quit);
  EXPECT_FALSE(app.Opening.Job.Running());
  platform.workers.RunPending();
  EXPECT_EQ(app.Shown.Run()->Name, "R1");  // the open cancelled shows nothing
}

}  // namespace
}  // namespace vrd
