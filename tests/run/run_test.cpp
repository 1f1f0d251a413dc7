// A run as a value: loaded whole from its .VRD, with the curves and series of its one pass; the
// loads that end after a message; two runs loaded at once; a load cancelled; the run files of a
// folder.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "analysis/run_inputs.h"
#include "core/errors.h"
#include "files/history.h"
#include "run/run.h"
#include "support/fixtures.h"
#include "video/frame.h"

namespace vrd {
namespace {

namespace fs = std::filesystem;

// Steps 0.1 s apart whose values change from step to step.
std::vector<test::Step> Changing(int n) {
  auto steps = test::SteadySteps(n, 0.1);
  for (auto& s : steps) {
    s.values[0] = 0.01f * static_cast<float>(s.jt);
    s.values[2] = 0.5f * static_cast<float>(s.jt % 7) - 1.0f;
    s.values[3] = 0.001f * static_cast<float>(s.jt);
  }
  return steps;
}

TEST(LoadRun, HoldsEverythingAFrameIsBuiltFrom) {
  test::TempDir dir;
  const auto vrd = test::WriteRunFiles(dir.Path(), "R1", test::SampleRunInWaves(),
                                       test::SampleBoat(), Changing(60), "First line.\nSecond.\n");
  std::vector<std::string> log;
  Messages messages;
  messages.AttachLog(&log);
  const LoadedRun run = LoadRun(vrd, messages);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(run.Name, "R1");
  EXPECT_EQ(run.Base, (dir / "R1").string());
  EXPECT_EQ(run.BoatPath, dir / "SAMPLE.BOT");
  EXPECT_EQ(run.LastStep(), 59);
  ASSERT_EQ(run.History.StepTimes.size(), 60u);
  EXPECT_DOUBLE_EQ(run.History.StepTimes[59], 5.9);
  EXPECT_EQ(run.TrackX.size(), 60u);
  EXPECT_EQ(run.CaseText, "First line.\nSecond.\n");
  EXPECT_TRUE(run.HasCaseText);
  EXPECT_EQ(run.Params.Waves, 2);
  // The scene is the one PrepareScene makes of the run's records.
  Messages quiet;
  const RunScene expected =
      PrepareScene(test::SampleRunInWaves(), test::SampleBoat(), SplineSource{}, quiet);
  for (int i = 0; i <= kDrawnStations; ++i) {
    EXPECT_EQ(run.Scene.Stations[i].KeelZ, expected.Stations[i].KeelZ) << i;
    EXPECT_EQ(run.Scene.Stations[i].ChineHalfBreadth, expected.Stations[i].ChineHalfBreadth) << i;
  }
  EXPECT_EQ(run.Scene.Sea.WaveLength, expected.Sea.WaveLength);
  // Any step's frame can be built from it.
  const Frame f = PrepareFrame(run.View(), run.History, 30, Camera{}, TiltRule::Still, quiet);
  EXPECT_EQ(f.JT, 30);
  EXPECT_DOUBLE_EQ(f.T, 3.0);
}

// A load that cannot show the run ends after the message that says why; nothing is loaded.
TEST(LoadRun, EndsAfterItsMessageWhenTheBoatOrTheHistoryIsMissing) {
  const struct {
    const char* name;
    const char* removed;
    std::vector<std::string> messages;  // with the folder in place of %
  } cases[] = {
      {"boat", "SAMPLE.BOT", {"Boat File Not Found!\n%/SAMPLE.BOT"}},
      {"history", "R1.PTS", {"No file\n%/R1.PTS", "Missing PTH file\n%/R1.PTS"}},
      {"history and description",
       "R1.PTS R1.TXT",
       {"No file\n%/R1.PTS", "Cannot open file %/R1.TXT", "Missing PTH file\n%/R1.PTS"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const auto vrd = test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), test::SampleBoat(),
                                         test::SteadySteps(5, 0.1));
    std::istringstream removed(c.removed);
    for (std::string name; removed >> name;) {
      fs::remove(dir / name);
    }
    std::vector<std::string> log;
    Messages messages;
    messages.AttachLog(&log);
    EXPECT_THROW(LoadRun(vrd, messages), RunNotLoaded);
    std::vector<std::string> expected;
    for (std::string m : c.messages) {
      m.replace(m.find('%'), 1, dir.Path().string());
      if (const auto again = m.find('%'); again != std::string::npos) {
        m.replace(again, 1, dir.Path().string());
      }
      expected.push_back(m);
    }
    EXPECT_EQ(log, expected);
  }
}

// The curves and the series that ride along the load's pass are those a pass of their own gives.
TEST(LoadRun, PartsFromTheSamePassEqualPassesOfTheirOwn) {
  test::TempDir dir;
  const auto vrd =
      test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), test::SampleBoat(), Changing(3000));
  Messages messages;
  RunInputs inputs;
  const LoadedRun run = LoadRun(vrd, RunParts{.Curves = true, .Series = true}, inputs, messages);
  ASSERT_TRUE(inputs.Curves && inputs.Series);
  const RunCurves own = BuildRunCurves(run.History);
  for (std::size_t c = 0; c < own.size(); ++c) {
    EXPECT_EQ((*inputs.Curves)[c].Pyramid.Values, own[c].Pyramid.Values) << c;
  }
  const RunSeries series = ReadRunSeries(run.History, -1e300, 1e300);
  EXPECT_EQ(inputs.Series->T, series.T);
  EXPECT_EQ(inputs.Series->AccelG, series.AccelG);
  EXPECT_EQ(inputs.Series->PitchDeg, series.PitchDeg);

  RunInputs none;
  LoadRun(vrd, RunParts{}, none, messages);
  EXPECT_FALSE(none.Curves || none.Series);
}

// Two runs loaded at once share nothing: each is read on its own thread while the other is let
// go, and one loaded run can be read from several threads at once.
TEST(LoadRun, RunsLoadedAtOnceShareNothing) {
  test::TempDir dir;
  const auto a = test::WriteRunFiles(dir.Path(), "A", test::SampleRunInWaves(), test::SampleBoat(),
                                     Changing(400));
  const auto b = test::WriteRunFiles(dir.Path(), "B", test::SampleRun(), test::SampleBoat(),
                                     test::SteadySteps(200, 0.05));
  Messages messages;
  auto first = std::make_unique<LoadedRun>(LoadRun(a, messages));
  const LoadedRun second = LoadRun(b, messages);
  const LoadedRun again = LoadRun(a, messages);
  first.reset();
  EXPECT_EQ(again.LastStep(), 399);
  EXPECT_EQ(second.LastStep(), 199);
  std::vector<float> serial;
  for (int jt = 0; jt <= again.LastStep(); ++jt) {
    serial.push_back(
        PrepareFrame(again.View(), again.History, jt, Camera{}, TiltRule::Still, messages)
            .List.Entries[100]
            .y);
  }
  std::vector<float> parallel(serial.size());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      Messages own;
      for (int jt = t; jt <= again.LastStep(); jt += 4) {
        parallel[static_cast<std::size_t>(jt)] =
            PrepareFrame(again.View(), again.History, jt, Camera{}, TiltRule::Still, own)
                .List.Entries[100]
                .y;
      }
    });
  }
  for (auto& t : threads) {
    t.join();
  }
  EXPECT_EQ(parallel, serial);
}

TEST(LoadRun, ReportsItsProgressAndStopsWhenCancelled) {
  test::TempDir dir;
  const auto vrd = test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), test::SampleBoat(),
                                       test::SteadySteps(70000, 0.01));
  Messages messages;
  std::atomic<std::int64_t> last{0}, total{0};
  LoadControl control;
  control.Progress = [&](std::int64_t done, std::int64_t all) {
    last = std::max<std::int64_t>(last, done);
    total = all;
  };
  LoadRun(vrd, messages, control);
  EXPECT_EQ(total, 70000);
  EXPECT_EQ(last, 70000);

  std::atomic<bool> cancel{true};
  control.Cancel = &cancel;
  EXPECT_THROW(LoadRun(vrd, messages, control), LoadCancelled);
}

TEST(RunFilesIn, RegularRunFilesInNameOrderAnyLetterCase) {
  test::TempDir dir;
  for (const char* name : {"b.vrd", "A.VRD", "C.Vrd", "notes.txt"}) {
    std::ofstream(dir / name) << "x";
  }
  fs::create_directory(dir / "D.VRD");  // a folder of that name is no run
  const auto files = RunFilesIn(dir.Path());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].filename(), "A.VRD");
  EXPECT_EQ(files[1].filename(), "C.Vrd");
  EXPECT_EQ(files[2].filename(), "b.vrd");
  EXPECT_THROW(RunFilesIn(dir / "notes.txt"), InOutError);
}

}  // namespace
}  // namespace vrd
