// Starting the viewer: the command line as a start request (a table of command lines, the usage
// errors among them), and the start itself on the headless platform: the start-up dialog only
// when nothing is named, then the run, the folder's runs or the runs compared as the menu
// commands would show them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "viewer/start.h"
#include "viewer_fixture.h"

namespace vrd {
namespace {

using test::ViewerTest;

// Both callbacks work on the text alone, so the table needs no files on disk. The folder test
// matches the name as typed: "dir" counts as a folder, while "/abs/dir" would not.
StartRequest Parse(const std::vector<std::string>& names, bool follow = false,
                   bool noCache = false) {
  return ParseStart(
      names, follow, noCache, [](const std::string& n) { return "/abs/" + n; },
      [](const std::string& n) { return n.starts_with("dir"); });
}

TEST(StartRequestTest, TheCommandLineAsARequest) {
  using K = StartRequest::Kind;
  const std::vector<std::string> eight{"1.VRD", "2.VRD", "3.VRD", "4.VRD",
                                       "5.VRD", "6.VRD", "7.VRD", "8.VRD"};
  const struct {
    const char* what;
    std::vector<std::string> names;
    bool follow;
    K kind;
  } cases[] = {
      {"nothing", {}, false, K::Nothing},
      {"a run", {"R1.VRD"}, false, K::Run},
      {"a run followed", {"R1.VRD"}, true, K::Run},
      {"a folder", {"dir"}, false, K::Folder},
      {"two runs", {"A.VRD", "B.VRD"}, false, K::Compare},
      {"eight runs", eight, false, K::Compare},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const StartRequest r = Parse(c.names, c.follow);
    EXPECT_EQ(r.What, c.kind);
    EXPECT_EQ(r.Follow, c.follow);
    // Fatal on a mismatch, because the loop below indexes r.Files by the positions in c.names and
    // would read past the end of a shorter list.
    ASSERT_EQ(r.Files.size(), c.names.size());
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(r.Files[i], "/abs/" + c.names[i]);  // made absolute, in the order given
    }
  }
  // Checked apart from the table, whose rows all leave noCache at its default of false.
  EXPECT_TRUE(Parse({"dir"}, false, true).NoCache);

  // One name past the limit. With the accepted row of eight, this pins the boundary from both
  // sides.
  std::vector<std::string> nine = eight;
  nine.push_back("9.VRD");
  const struct {
    const char* what;
    std::vector<std::string> names;
    bool follow;
    const char* says;
  } refused[] = {
      {"more than eight runs", nine, false, "at most 8 runs are compared at once; 9 were named"},
      {"a folder among runs",
       {"A.VRD", "dir"},
       false,
       "runs to compare are run files (.VRD), not folders: dir"},
      {"--follow of a folder", {"dir"}, true, "--follow follows one run file (.VRD), not a folder"},
      {"--follow of runs compared",
       {"A.VRD", "B.VRD"},
       true,
       "--follow follows one run file (.VRD), not runs compared"},
      {"--follow of nothing", {}, true, "--follow follows one run file (.VRD), not nothing"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    try {
      Parse(c.names, c.follow);
      // Reached only when Parse returns without throwing. The failure is not fatal, so the
      // remaining rows still run; an exception of another type would leave the loop and end the
      // test.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      // The std::string makes this a comparison of contents; two char pointers would be compared
      // by address.
      EXPECT_EQ(std::string(e.what()), c.says);
    }
  }
}

// Each test gets its own folder with two runs of 20 steps on disk, files[0] being A and files[1]
// being B.
class StartTest : public ViewerTest {
 protected:
  void SetUp() override {
    for (const char* name : {"A", "B"}) {
      files.push_back(test::WriteRunFiles(dir.Path(), name, test::SampleRun(), test::SampleBoat(),
                                          test::SteadySteps(20, 0.1))
                          .string());
    }
  }
  // Fills the request directly rather than through ParseStart, so names must already be full
  // paths. The call needs its vrd:: qualifier, because this member hides the free function of the
  // same name.
  void Start(StartRequest::Kind kind, std::vector<std::string> names, bool follow = false,
             bool noCache = false) {
    StartRequest r;
    r.What = kind;
    r.Files = std::move(names);
    r.Follow = follow;
    r.NoCache = noCache;
    vrd::Start(app, r);
  }
  std::vector<std::string> files;
};

TEST_F(StartTest, NothingNamedShowsTheStartupDialogAndAnEmptyViewer) {
  Start(StartRequest::Kind::Nothing, {});
  EXPECT_EQ(platform.startupShown, 1);
  EXPECT_TRUE(platform.main.visible);
  EXPECT_FALSE(app.Shown.Any());
  EXPECT_TRUE(app.Table.Cache);
}

TEST_F(StartTest, ARunNamedOpensWithoutTheDialogAndCanBeFollowed) {
  Start(StartRequest::Kind::Run, {files[0]}, /*follow=*/true);
  EXPECT_EQ(platform.startupShown, 0);
  // Must hold before Run() is dereferenced on the next line.
  ASSERT_TRUE(app.Shown.Any());
  EXPECT_EQ(app.Shown.Run()->Name, "A");
  EXPECT_TRUE(app.Follow.On);
  // Following watches the run's .PTS file, not the .VRD file that was named.
  EXPECT_EQ(platform.watched, (dir / "A.PTS").string());
}

TEST_F(StartTest, AFolderNamedListsItsRunsWithOrWithoutTheCache) {
  Start(StartRequest::Kind::Folder, {dir.Path().string()}, false, /*noCache=*/true);
  EXPECT_EQ(platform.startupShown, 0);
  EXPECT_TRUE(platform.runs.visible);
  // One row each for A and B, which SetUp wrote; listing them opens neither.
  EXPECT_EQ(platform.runs.rows.size(), 2u);
  EXPECT_FALSE(app.Table.Cache);
  EXPECT_FALSE(app.Shown.Any());
}

TEST_F(StartTest, RunsNamedAreComparedTheFirstTheBase) {
  // Named in reverse of their alphabetical and creation order, so B as the base can only come from
  // the order given.
  Start(StartRequest::Kind::Compare, {files[1], files[0]});
  ASSERT_TRUE(app.Shown.Comparing());
  EXPECT_EQ(app.Shown.Run()->Name, "B");
  EXPECT_EQ(platform.main.caption, "Comparing B, A (base B)");
}

TEST_F(StartTest, AMissingRunSaysSoAndLeavesAnEmptyViewer) {
  // The folder exists but no such run was written to it. The failure has to arrive as one message,
  // since an exception leaving Start would fail the test.
  Start(StartRequest::Kind::Run, {(dir / "NOPE.VRD").string()});
  EXPECT_FALSE(app.Shown.Any());
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("NOPE.VRD"), std::string::npos) << platform.messages[0];
  EXPECT_TRUE(platform.main.visible);
}

}  // namespace
}  // namespace vrd
