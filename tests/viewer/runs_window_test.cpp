// File > Open Folder... and the runs window on the headless platform: a row per run at once, filled
// as the worker makes them (a run that cannot be opened keeps its row with its one-line message),
// the rows taken by the job timer, never waited for; closing the window, another folder or Quit
// cancel the job and no row of it arrives afterwards; a row's run opens as File > Open opens it;
// the cache lives under the test's own XDG_CACHE_HOME (and --no-cache leaves it alone); the table
// is saved as CSV in the order shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/regular_file.h"
#include "files/data_files.h"
#include "viewer/open.h"
#include "viewer/runs_table.h"
#include "viewer_fixture.h"

namespace vrd {
namespace {

namespace fs = std::filesystem;

using platform::RunsSort;

// A folder of five runs, in name order: Cut (its run file cut short), Good1 (sinusoidal waves,
// 200 steps at 16 ft/s), Good2 (flat water, 100 steps at 30 ft/s), Good3 (a run file named
// ".vrd" in lower case) and NoBoat (its boat file missing); and a file that is no run.
class RunsWindowTest : public test::ViewerTest {
 protected:
  void SetUp() override {
    folder = dir / "series";
    fs::create_directories(folder);
    test::WriteRunFiles(folder, "Cut", test::SampleRun(), test::SampleBoat(),
                        test::SteadySteps(50, 0.05));
    fs::resize_file(folder / "Cut.VRD", 10);
    test::WriteRunFiles(folder, "Good1", test::SampleRunInWaves(2), test::SampleBoat(),
                        test::SteadySteps(200, 0.05, 16.0f));
    test::WriteRunFiles(folder, "Good2", test::SampleRun(), test::SampleBoat(),
                        test::SteadySteps(100, 0.05, 30.0f));
    test::WriteRunFiles(folder, "Good3", test::SampleRun(), test::SampleBoat(),
                        test::SteadySteps(80, 0.05, 20.0f));
    fs::rename(folder / "Good3.VRD", folder / "Good3.vrd");
    RunParams lost = test::SampleRun();
    SetBoatFileName(lost, "GONE.BOT");
    test::WriteRunFiles(folder, "NoBoat", lost, test::SampleBoat(), test::SteadySteps(50, 0.05));
    fs::remove(folder / "GONE.BOT");
    test::WriteBytes(folder / "notes.txt", {'h', 'i'});

    cacheHome = dir / "cache-home";
    if (const char* old = std::getenv("XDG_CACHE_HOME")) {
      oldCacheHome = old;
    }
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
  }
  void TearDown() override {
    if (oldCacheHome) {
      setenv("XDG_CACHE_HOME", oldCacheHome->c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
  }

  // Answers the folder dialog with `f` and runs File > Open Folder...
  void OpenFolder(const fs::path& f) {
    platform.folders.emplace_back(f.string());
    platform.main.Choose(platform::Command::OpenFolder);
  }
  void OpenFolder() { OpenFolder(folder); }

  // The files in the cache, wherever under XDG_CACHE_HOME.
  std::size_t CacheEntries() const {
    std::size_t n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(cacheHome, ec), end; !ec && it != end;
         it.increment(ec)) {
      n += it->is_regular_file() ? 1 : 0;
    }
    return n;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const platform::RunsRow& r : platform.runs.rows) {
      names.push_back(r.Cells.at(0));
    }
    return names;
  }

  fs::path folder;
  fs::path cacheHome;
  std::optional<std::string> oldCacheHome;
};

TEST_F(RunsWindowTest, ARowPerRunAndARunThatCannotBeOpenedKeepsItsRowWithItsMessage) {
  OpenFolder();
  ASSERT_TRUE(platform.runs.visible);
  const fs::path f = fs::absolute(folder).lexically_normal();
  EXPECT_EQ(platform.runs.folder, f.string());
  EXPECT_EQ(Names(), (std::vector<std::string>{"Cut", "Good1", "Good2", "Good3", "NoBoat"}));
  EXPECT_EQ(platform.runs.order.size(), 5u);  // every row came
  EXPECT_EQ(platform.runs.done, 5u);
  EXPECT_EQ(platform.runs.total, 5u);
  EXPECT_EQ(platform.runs.progressText, "");  // the bar is gone
  EXPECT_FALSE(app.Table.Job.Running());

  const struct {
    std::size_t row;
    std::int64_t steps;
  } good[] = {{1, 200}, {2, 100}, {3, 80}};
  for (const auto& g : good) {
    const SeriesRow& r = app.Table.Rows[g.row];
    SCOPED_TRACE(r.Name);
    EXPECT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Steps, g.steps);
    EXPECT_TRUE(platform.runs.rows[g.row].Ok);
    EXPECT_EQ(platform.runs.Cell(g.row, "Steps"), std::to_string(g.steps));
  }
  EXPECT_EQ(platform.runs.rows[3].File, (f / "Good3.vrd").string());

  // Each failure on one line naming the file at fault, in place of the figures.
  const struct {
    std::size_t row;
    std::string error;
  } failures[] = {
      {0, "Read beyond end of file: " + (f / "Cut.VRD").string()},
      {4, "Boat File Not Found! (" + (f / "GONE.BOT").string() + ")"},
  };
  for (const auto& c : failures) {
    const SeriesRow& r = app.Table.Rows[c.row];
    SCOPED_TRACE(r.Name);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, c.error);
    EXPECT_FALSE(platform.runs.rows[c.row].Ok);
    EXPECT_TRUE(platform.runs.rows[c.row].Came);
    EXPECT_EQ(platform.runs.Cell(c.row, "Case"), c.error);
    EXPECT_EQ(platform.runs.Cell(c.row, "Mean speed"), "");
  }
  // A run that cannot be opened is a row of the table, not a message box.
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(RunsWindowTest, TheWindowShowsTheRunsAtOnceAndTheRowsAsTheyCome) {
  platform.workers.deferred = true;
  OpenFolder();
  ASSERT_TRUE(platform.runs.visible);
  EXPECT_EQ(Names().size(), 5u);  // listed before any figure is computed
  EXPECT_TRUE(platform.runs.order.empty());
  EXPECT_EQ(platform.runs.progressText, "0 of 5 runs");
  EXPECT_FALSE(platform.runs.rows[1].Came);
  EXPECT_EQ(platform.runs.Cell(1, "Case"), "computing\u2026");
  EXPECT_TRUE(app.Table.Job.Running());

  // The worker makes every row; the user's thread has not taken them yet.
  EXPECT_EQ(platform.workers.RunPendingWork(), 1);
  EXPECT_TRUE(platform.runs.order.empty());
  EXPECT_GT(platform.workers.Pending(), 0u);
  platform.workers.RunPending();              // the rows and the job's end on the user's thread
  EXPECT_EQ(platform.runs.order.size(), 5u);  // each row once
  EXPECT_EQ(platform.runs.done, 5u);
  EXPECT_TRUE(platform.runs.rows[1].Ok);
  EXPECT_FALSE(app.Table.Job.Running());
  EXPECT_EQ(platform.workers.Pending(), 0u);  // nothing left to take
}

// Whatever stops the table, none of its rows arrives afterwards; stopped before its worker
// started, the worker computes nothing (no run is analysed, so nothing reaches the cache).
TEST_F(RunsWindowTest, ClosingTheWindowAnotherFolderOrQuitCancelsTheTable) {
  const fs::path other = dir / "other";
  fs::create_directories(other);
  test::WriteRunFiles(other, "Only", test::SampleRun(), test::SampleBoat(),
                      test::SteadySteps(30, 0.05));
  const struct {
    std::string name;
    bool workFirst;  // the worker made its rows before the table was stopped
    std::function<void()> stop;
  } cases[] = {
      {"closed before the worker started", false, [this] { platform.runs.Close(); }},
      {"closed after the rows were made", true, [this] { platform.runs.Close(); }},
      {"quit", false, [this] { platform.main.Choose(platform::Command::Quit); }},
      {"another folder", false, [this, &other] { OpenFolder(other); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(cacheHome);
    platform.workers.deferred = true;
    OpenFolder();
    ASSERT_FALSE(platform.runs.rows.empty());
    ASSERT_TRUE(app.Table.Job.Running());
    if (c.workFirst) {
      platform.workers.RunPendingWork();
    }
    c.stop();
    platform.workers.RunPending();
    if (c.name == "another folder") {
      // Only the other folder's row arrived.
      EXPECT_EQ(platform.runs.folder, fs::absolute(other).lexically_normal().string());
      EXPECT_EQ(Names(), std::vector<std::string>{"Only"});
      EXPECT_EQ(platform.runs.order, std::vector<std::size_t>{0});
    } else {
      EXPECT_TRUE(platform.runs.order.empty());
    }
    if (!c.workFirst) {
      // Only the other folder's run (when it is one) was analysed.
      EXPECT_EQ(CacheEntries(), c.name == "another folder" ? 1u : 0u);
    }
    EXPECT_FALSE(app.Table.Job.Running());
  }
  EXPECT_TRUE(platform.quit);
}

TEST_F(RunsWindowTest, ARowOpensItsRunAsFileOpenDoesAndTheWindowStays) {
  OpenFolder();
  platform.runs.Activate(1);
  ASSERT_TRUE(app.Shown.Any());
  EXPECT_EQ(app.Shown.Run()->Name, "Good1");
  EXPECT_TRUE(platform.runs.visible);
  EXPECT_EQ(platform.storedRecentRuns.front(), FullPath(folder / "Good1.VRD"));

  // The cut run fails to open as it would from File > Open: its message, the run shown stays.
  platform.runs.Activate(0);
  EXPECT_EQ(app.Shown.Run()->Name, "Good1");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("Cut.VRD"), std::string::npos) << platform.messages[0];
  EXPECT_TRUE(platform.runs.visible);
}

TEST_F(RunsWindowTest, TheCacheLivesUnderXdgCacheHomeAndNoCacheLeavesItAlone) {
  for (const bool cache : {true, false}) {
    SCOPED_TRACE(cache ? "cache" : "no cache");
    fs::remove_all(cacheHome);
    app.Table.Cache = cache;
    OpenFolder();
    // A row is kept for each run that opened.
    EXPECT_EQ(CacheEntries(), cache ? 3u : 0u);
    OpenFolder();
    for (const std::size_t i : {1, 2, 3}) {
      const SeriesRow& r = app.Table.Rows[i];
      EXPECT_TRUE(r.Ok) << r.Error;
      EXPECT_EQ(r.FromCache, cache) << r.Name;
    }
  }
}

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) {
    fields.push_back(field);
  }
  if (!line.empty() && line.back() == ',') {
    fields.emplace_back();
  }
  return fields;
}

TEST_F(RunsWindowTest, SaveCsvWritesEveryRowInTheOrderShown) {
  OpenFolder();
  // Sorted by mean speed, the fastest first; the runs without a figure last, in name order.
  platform.runs.sort = RunsSort{static_cast<std::size_t>(SeriesColumn::MeanSpeed), true};
  const fs::path out = dir / "table.csv";
  platform.csvFiles.emplace_back(out.string());
  platform.runs.SaveCsv();
  ASSERT_EQ(platform.csvShown.size(), 1u);
  EXPECT_EQ(platform.csvShown[0],
            (fs::absolute(folder).lexically_normal() / "series-runs.csv").string());
  EXPECT_TRUE(platform.messages.empty());

  const std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0],
            "Run,Case,Boat file,Hull type,Length (ft),Weight (lb),Sea state,Wave height (ft),"
            "Heading,Mean speed (kt),Duration (s),Steps,Heave sig. DA (ft),Pitch sig. DA (deg),"
            "A1/10 (g),Highest impact (g),VDV (m/s^1.75),To EU action value (min)");
  const std::vector<std::string> order{"Good2", "Good3", "Good1", "Cut", "NoBoat"};
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    const std::vector<std::string> f = Fields(lines[i + 1]);
    ASSERT_EQ(f.size(), 18u) << lines[i + 1];
    EXPECT_EQ(f[0], order[i]);
  }
  const std::vector<std::string> good1 = Fields(lines[3]);
  EXPECT_EQ(good1[8], "head");
  EXPECT_EQ(good1[11], "200");  // a number in full, never "1,234"
  const std::vector<std::string> good2 = Fields(lines[1]);
  EXPECT_EQ(good2[7], "");  // flat water: no wave height, no heading
  EXPECT_EQ(good2[8], "");
  EXPECT_EQ(Fields(lines[4])[1], "Read beyond end of file: " + FullPath(folder / "Cut.VRD"));
  EXPECT_FALSE(fs::exists(dir / "table.csv.part"));
}

TEST_F(RunsWindowTest, SaveCsvWaitsForEveryRowAndSaysWhyAFileCannotBeWritten) {
  platform.workers.deferred = true;
  OpenFolder();
  platform.runs.SaveCsv();
  EXPECT_TRUE(platform.csvShown.empty());  // no dialog for half a table
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0], kSeriesStillComputing);

  platform.workers.RunPending();
  const fs::path nowhere = dir / "no such folder" / "table.csv";
  platform.csvFiles.emplace_back(nowhere.string());
  platform.runs.SaveCsv();
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_EQ(platform.messages[1].rfind("The table could not be saved to " + nowhere.string(), 0),
            0u)
      << platform.messages[1];
  EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(RunsWindowTest, AFolderThatIsNoneIsRefusedAndCancelChangesNothing) {
  platform.main.Choose(platform::Command::OpenFolder);  // the dialog cancelled
  EXPECT_FALSE(platform.runs.visible);
  EXPECT_TRUE(platform.messages.empty());

  OpenFolder(folder / "Good1.VRD");
  EXPECT_FALSE(platform.runs.visible);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("Good1.VRD"), std::string::npos) << platform.messages[0];
}

}  // namespace
}  // namespace vrd
