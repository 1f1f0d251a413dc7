// The Open command end to end on the headless platform: a full open and every way it can end
// early.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "core/regular_file.h"
#include "files/data_files.h"
#include "viewer/open.h"
#include "viewer/time_nav.h"
#include "viewer_fixture.h"

namespace vrd {
namespace {

using platform::CanvasOp;
using platform::Cursor;
using platform::LabelId;
using platform::MenuItem;
using test::ViewerTest;

TEST_F(ViewerTest, FullOpenShowsTheRunAndItsFirstFrame) {
  const auto vrd = OpenSample(test::SteadySteps(50, 0.1));
  const std::string base = (dir.Path() / "R1").string();
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.front();
  EXPECT_EQ(platform.main.caption, "Current Run Name = " + base);
  EXPECT_EQ(platform.main.Label(LabelId::FirstTime), "Low _T =    0.000000");
  EXPECT_EQ(platform.main.Label(LabelId::FirstStep), "at _JT=0");
  EXPECT_EQ(platform.main.Label(LabelId::LastTime), "Hi _T =    4.900000");
  EXPECT_EQ(platform.main.Label(LabelId::LastStep), "at _JT=49");
  EXPECT_EQ(platform.main.minimum, 0);
  EXPECT_EQ(platform.main.maximum, 49);
  EXPECT_EQ(platform.main.pageStep, 20);
  EXPECT_EQ(platform.main.position, 0);
  EXPECT_EQ(platform.main.caseText, "A test case.\n");
  EXPECT_TRUE(platform.video.visible);
  EXPECT_TRUE(platform.main.menu[MenuItem::Go]);
  EXPECT_TRUE(platform.main.menu[MenuItem::Stop]);
  EXPECT_TRUE(app.Video.Ready);
  EXPECT_EQ(platform.cursor, Cursor::Normal);
  EXPECT_EQ(platform.video.presents, 1);
  // 20 ft/s is 11.86 kt; a level boat at rest in height has no acceleration.
  EXPECT_EQ(ShownText(), "    0.000000       11.86kt       0.000g");
  // The current-step labels show the first step at once.
  EXPECT_EQ(platform.main.Label(LabelId::CurrentTime), "_T =    0.000000");
  EXPECT_EQ(platform.main.Label(LabelId::CurrentStep), "at _JT=0");
}

// The level boat on a flat sea: the sea line is pixel row 180 from 40 to 580, the transom a
// vertical line at pixel 520 and the bow point CGDepth (3 ft = 0.075 boat lengths) above the
// sea, at pixel (120, 150).
TEST_F(ViewerTest, LevelBoatOnAFlatSea) {
  OpenSample(test::SteadySteps(5, 0.1));
  std::vector<std::vector<CanvasOp>> lines;
  for (const CanvasOp& op : platform.video.shown) {
    if (op.kind == CanvasOp::Move) {
      lines.push_back({op});
    }
    if (op.kind == CanvasOp::Line) {
      lines.back().push_back(op);
    }
  }
  ASSERT_EQ(lines.size(), 7u);
  const auto& sea = lines[6];
  ASSERT_EQ(sea.size(), 55u);
  EXPECT_EQ(sea.front().x, 40);
  EXPECT_EQ(sea.back().x, 580);
  for (const auto& p : sea) {
    EXPECT_EQ(p.y, 180);
  }
  const auto& transom = lines[3];
  EXPECT_EQ(transom[0].x, 520);
  EXPECT_EQ(transom[1].x, 520);
  EXPECT_EQ(lines[5][0].x, 120);
  EXPECT_EQ(lines[5][0].y, 150);
  // The keel (first polyline) leaves the bow point and runs 6 ft (60 px) below it aft.
  EXPECT_EQ(lines[0].front().y, 150);
  EXPECT_EQ(lines[0].back().y, 210);
}

TEST_F(ViewerTest, CancelOrANameThatIsNotARunLeavesTheRunAsItWas) {
  OpenSample(test::SteadySteps(5, 0.1));
  platform.main.onTimeBarScroll(3);
  const std::string caption = platform.main.caption;
  const auto labels = platform.main.labels;
  const int presents = platform.video.presents;
  struct Case {
    std::optional<std::string> answer;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {std::nullopt, {}},
      {(dir / "R1.TXT").string(), {(dir / "R1.TXT").string() + "\nnot a run file (.VRD)"}},
  };
  for (const Case& c : cases) {
    platform.messages.clear();
    platform.runFiles.push_back(c.answer);
    platform.main.Choose(platform::Command::Open);
    EXPECT_EQ(platform.messages, c.messages);
    EXPECT_TRUE(app.Video.Ready);
    EXPECT_TRUE(platform.video.visible);
    EXPECT_TRUE(app.Shown.Any());
    EXPECT_TRUE(platform.main.menu[MenuItem::Go]);
    EXPECT_EQ(platform.main.caption, caption);
    EXPECT_EQ(platform.main.labels, labels);
    EXPECT_EQ(platform.video.presents, presents);
    EXPECT_EQ(app.Steps.CurrentJT, 3);
  }
  // The run still plays.
  platform.main.Choose(platform::Command::Go);
  EXPECT_TRUE(app.Video.Playing);
}

TEST_F(ViewerTest, MissingOrShortRunFile) {
  Open(dir / "NONE.VRD");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("File not found"), std::string::npos);
  EXPECT_NE(platform.messages[0].find("NONE.VRD"), std::string::npos);
  EXPECT_EQ(platform.cursor, Cursor::Normal);

  test::WriteBytes(dir / "S.VRD", std::vector<std::uint8_t>(100, 90));
  Open(dir / "S.VRD");
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_NE(platform.messages[1].find("Read beyond end of file"), std::string::npos);
  EXPECT_EQ(platform.cursor, Cursor::Normal);
  EXPECT_FALSE(app.Video.Ready);
}

TEST_F(ViewerTest, MissingBoatFile) {
  // With no boat read since start the open ends after the message.
  const auto vrd = test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), test::SampleBoat(),
                                       test::SteadySteps(5, 0.1));
  std::filesystem::remove(dir / "SAMPLE.BOT");
  Open(vrd);
  const std::string boatMissing = "Boat File Not Found!\n" + (dir / "SAMPLE.BOT").string();
  EXPECT_EQ(platform.messages, std::vector<std::string>{boatMissing});
  EXPECT_FALSE(app.Shown.Any());
  EXPECT_EQ(platform.main.caption, "PTHView2");
  EXPECT_EQ(platform.cursor, Cursor::Normal);

  // After another run has been shown the open ends there too: a run is never drawn with the
  // hull of the run before it, which stays shown.
  test::TempDir other;
  const auto good = test::WriteRunFiles(other.Path(), "G", test::SampleRun(), test::SampleBoat(),
                                        test::SteadySteps(5, 0.1));
  Open(good);
  ASSERT_TRUE(app.Video.Ready);
  platform.messages.clear();
  Open(vrd);
  EXPECT_EQ(platform.messages, std::vector<std::string>{boatMissing});
  ASSERT_TRUE(app.Shown.Any());
  EXPECT_EQ(app.Shown.Run()->Base, (other.Path() / "G").string());
  EXPECT_TRUE(app.Video.Ready);
  EXPECT_EQ(platform.main.caption, "Current Run Name = " + (other.Path() / "G").string());
}

TEST_F(ViewerTest, AFailedOpenLeavesTheRunShownAsItWas) {
  OpenSample(test::SteadySteps(5, 0.1), test::SampleRun(), test::SampleBoat(), "OK");
  platform.main.onTimeBarScroll(3);
  const auto labels = platform.main.labels;
  const int presents = platform.video.presents;
  platform.messages.clear();
  const auto vrd = test::WriteRunFiles(dir.Path(), "R2", test::SampleRun(), test::SampleBoat(),
                                       test::SteadySteps(5, 0.1), "Second case.\n");
  std::filesystem::remove(dir / "R2.PTS");
  Open(vrd);
  const std::string pts = (dir / "R2.PTS").string();
  EXPECT_EQ(platform.messages,
            (std::vector<std::string>{"No file\n" + pts, "Missing PTH file\n" + pts}));
  EXPECT_EQ(platform.main.caseText, "A test case.\n");
  EXPECT_EQ(platform.main.caption, "Current Run Name = " + (dir / "OK").string());
  EXPECT_EQ(platform.main.labels, labels);
  EXPECT_EQ(platform.video.presents, presents);
  EXPECT_TRUE(app.Video.Ready);
  EXPECT_TRUE(platform.video.visible);
  EXPECT_EQ(app.Steps.CurrentJT, 3);
  EXPECT_EQ(platform.cursor, Cursor::Normal);
  // And it still plays.
  platform.main.Choose(platform::Command::Go);
  EXPECT_TRUE(app.Video.Playing);
}

// With no run shown, a failed open leaves none: the labels blank, Go enabled, and Go asks for a
// run as it does at start-up.
TEST_F(ViewerTest, AFailedOpenWithNoRunShownLeavesGoAskingForOne) {
  const auto vrd = test::WriteRunFiles(dir.Path(), "R2", test::SampleRun(), test::SampleBoat(),
                                       test::SteadySteps(5, 0.1));
  std::filesystem::remove(dir / "R2.PTS");
  Open(vrd);
  EXPECT_FALSE(app.Shown.Any());
  EXPECT_EQ(platform.main.Label(platform::LabelId::CurrentTime), "");
  EXPECT_TRUE(platform.main.menu[platform::MenuItem::Go]);
  const std::size_t asked = platform.runFilesAsked;
  platform.runFiles.push_back(std::nullopt);
  platform.main.Choose(platform::Command::Go);
  EXPECT_EQ(platform.runFilesAsked, asked + 1);
}

TEST_F(ViewerTest, MissingCaseDescriptionIsReportedAndTheRunOpens) {
  const auto vrd = test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), test::SampleBoat(),
                                       test::SteadySteps(5, 0.1));
  std::filesystem::remove(dir / "R1.TXT");
  Open(vrd);
  const std::string txt = (dir / "R1.TXT").string();
  EXPECT_EQ(platform.messages, std::vector<std::string>{"Cannot open file " + txt});
  EXPECT_EQ(platform.main.caseText, "No case description: " + txt);
  EXPECT_EQ(platform.main.caption, "Current Run Name = " + (dir / "R1").string());
  EXPECT_TRUE(app.Video.Ready);
  EXPECT_EQ(platform.cursor, Cursor::Normal);
}

TEST_F(ViewerTest, CaseTextInTheWindowsCodePageIsShownAsUtf8) {
  // "Kr\xe4ngung 5\x96 8 \x80" in code page 1252; valid UTF-8 passes unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Kr\xe4ngung 5\x96"
       "8 \x80\n",
       "Kr\u00e4ngung 5\u2013"
       "8 \u20ac\n"},
      {"Kr\u00e4ngung\n", "Kr\u00e4ngung\n"},
  };
  for (const auto& [bytes, shown] : cases) {
    const auto vrd = test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), test::SampleBoat(),
                                         test::SteadySteps(5, 0.1), bytes);
    Open(vrd);
    EXPECT_EQ(platform.main.caseText, shown);
  }
}

TEST_F(ViewerTest, OldFormatEndsTheProgram) {
  const auto vrd = test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), test::SampleBoat(),
                                       test::SteadySteps(5, 0.1));
  auto header = test::MakeHeader(4);
  header.FormatMark = 31999;
  test::WriteHistory(dir / "R1.PTS", header, test::SteadySteps(5, 0.1));
  Open(vrd);
  EXPECT_EQ(platform.messages, std::vector<std::string>{"OLD PTH FILE FORMAT, MUST CONVERT"});
  EXPECT_TRUE(platform.terminated);
}

// A fault in the preparation ends the open with its message; nothing of the run is shown.
TEST_F(ViewerTest, PreparationFaultsEndTheOpen) {
  const struct {
    const char* name;
    void (*change)(RunParams&, BoatRecord&);
    const char* message;
  } cases[] = {
      {"zero fore length", [](RunParams&, BoatRecord& b) { b.ForeLength = 0; },
       "Floating point division by zero"},
      {"sea state 7", [](RunParams& r, BoatRecord&) { r.Waves = 7; }, "Waves"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunParams run = test::SampleRun();
    BoatRecord boat = test::SampleBoat();
    c.change(run, boat);
    platform.messages.clear();
    OpenSample(test::SteadySteps(5, 0.1), run, boat);
    ASSERT_FALSE(platform.messages.empty());
    EXPECT_NE(platform.messages.back().find(c.message), std::string::npos)
        << platform.messages.back();
    EXPECT_FALSE(app.Video.Ready);
    EXPECT_FALSE(app.Shown.Any());
    EXPECT_EQ(platform.main.caption, "PTHView2");
    EXPECT_EQ(platform.cursor, Cursor::Normal);
    platform.main.Choose(platform::Command::Go);
    EXPECT_FALSE(app.Video.Timer->Active());
  }
}

TEST_F(ViewerTest, AMissingSlopeTableIsNamedBesideTheBoat) {
  BoatRecord boat = test::SampleBoat();
  boat.SlopeTables = 1;
  SetSplineFileName(boat, "R1.SLP");
  const auto vrd =
      test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), boat, test::SteadySteps(5, 0.1));
  std::filesystem::remove(dir / "R1.SLP");
  Open(vrd);
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_EQ(platform.messages[0], "No Spline File for=SAMPLE.BOT\n" + (dir / "R1.SLP").string());
}

TEST_F(ViewerTest, RunInADeepFolderOpens) {
  auto deep = dir.Path();
  while (deep.string().size() < 220) {
    deep /= "a-rather-long-folder-name";
  }
  std::filesystem::create_directories(deep);
  const auto vrd = test::WriteRunFiles(deep, "R1", test::SampleRun(), test::SampleBoat(),
                                       test::SteadySteps(5, 0.1));
  Open(vrd);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(app.Video.Ready);
  EXPECT_EQ(app.Shown.Run()->History.HistoryBase, (deep / "R1").string());
}

TEST_F(ViewerTest, BoatFileStoredWithAForeignPathIsTakenFromTheRunFolder) {
  RunParams run = test::SampleRun();
  SetBoatFileName(run, "C:\\BOATS\\SAMPLE.BOT");
  const auto vrd = test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), test::SampleBoat(),
                                       test::SteadySteps(5, 0.1));
  WriteRunFile(vrd, run);
  Open(vrd);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(app.Video.Ready);
}

TEST_F(ViewerTest, JtMismatchStormDuringOpenPutsUpFourBoxes) {
  auto steps = test::SteadySteps(1000, 0.001);  // shorter than the track window
  for (auto& s : steps) {
    s.jt += 7;  // every stored index is wrong
  }
  OpenSample(steps);
  // 1002 reads (the first step, the track, the first frame): three boxes and a summary.
  ASSERT_EQ(platform.messages.size(), 4u);
  EXPECT_EQ(platform.messages[0], "PTH JT ERROR!7 0");
  EXPECT_EQ(platform.messages[3], "PTH JT ERROR! occurred 999 more times");
  EXPECT_TRUE(app.Video.Ready);
}

// A run still being computed: its history promises 3,001 steps and holds fewer. It opens with
// the steps it holds after one message, and File > Reload follows it as it grows, staying at
// the step shown.
TEST_F(ViewerTest, ReloadFollowsAGrowingHistoryAtTheStepShown) {
  const auto all = test::SteadySteps(3001, 0.01);
  const auto vrd =
      test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), test::SampleBoat(), all);
  const auto pts = dir / "R1.PTS";
  auto writeHeld = [&](int held) {
    test::WriteHistory(pts, test::MakeHeader(3000, 11, 0.0, 30.0),
                       std::vector<test::Step>(all.begin(), all.begin() + held));
  };
  writeHeld(1500);
  Open(vrd);
  EXPECT_EQ(platform.messages,
            std::vector<std::string>{FullPath(pts) + " holds 1,500 of the 3,001 steps its "
                                                     "header promises; showing those"});
  ASSERT_TRUE(app.Video.Ready);
  EXPECT_EQ(platform.main.maximum, 1499);
  EXPECT_EQ(platform.main.Label(LabelId::LastStep), "at _JT=1499");
  platform.main.onTimeBarScroll(1200);

  for (const int held : {2500, 3001}) {
    SCOPED_TRACE(held);
    writeHeld(held);
    platform.messages.clear();
    const auto asked = platform.runFiles.size();
    platform.main.Choose(platform::Command::Reload);
    EXPECT_EQ(platform.runFiles.size(), asked);  // no dialog: the same run again
    if (held < 3001) {
      EXPECT_EQ(platform.messages,
                std::vector<std::string>{FullPath(pts) + " holds 2,500 of the 3,001 steps its "
                                                         "header promises; showing those"});
    } else {
      EXPECT_TRUE(platform.messages.empty());
    }
    ASSERT_TRUE(app.Video.Ready);
    EXPECT_EQ(platform.main.maximum, held - 1);
    EXPECT_EQ(platform.main.Label(LabelId::LastStep), "at _JT=" + std::to_string(held - 1));
    EXPECT_EQ(app.Shown.Run()->TrackX.size(), static_cast<std::size_t>(held));
    EXPECT_EQ(app.Steps.CurrentJT, 1200);
    EXPECT_EQ(platform.main.position, 1200);
    EXPECT_EQ(platform.main.Label(LabelId::CurrentTime), "_T =   12.000000");
    EXPECT_EQ(platform.main.Label(LabelId::CurrentStep), "at _JT=1200");
    EXPECT_EQ(app.Video.Current.JT, 1200);  // the frame on screen is that step's
    EXPECT_EQ(ShownText(), "   12.000000       11.86kt       0.000g");
    EXPECT_EQ(platform.cursor, Cursor::Normal);
  }
}

// A run written again with other steps: the reload shows the step nearest the time shown.
TEST_F(ViewerTest, ReloadOfARewrittenRunShowsTheStepNearestTheTimeShown) {
  const auto vrd = OpenSample(test::SteadySteps(100, 0.1));
  platform.main.onTimeBarScroll(37);
  test::WriteHistory(dir / "R1.PTS", test::MakeHeader(199, 11, 0.0, 9.95),
                     test::SteadySteps(200, 0.05));
  platform.main.Choose(platform::Command::Reload);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(app.Steps.CurrentJT, 74);
  EXPECT_EQ(platform.main.position, 74);
  EXPECT_EQ(platform.main.Label(LabelId::CurrentStep), "at _JT=74");
  // Shorter than the step shown: the nearest is its last step.
  test::WriteHistory(dir / "R1.PTS", test::MakeHeader(9, 11, 0.0, 0.45),
                     test::SteadySteps(10, 0.05));
  platform.main.Choose(platform::Command::Reload);
  EXPECT_EQ(app.Steps.CurrentJT, 9);
  EXPECT_EQ(platform.main.Label(LabelId::CurrentStep), "at _JT=9");
}

TEST_F(ViewerTest, ReloadWithoutARunDoesNothing) {
  platform.main.Choose(platform::Command::Reload);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_FALSE(app.Video.Ready);
  EXPECT_FALSE(app.Shown.Any());
}

TEST(StepAtTime, SameStepWhileItKeepsItsTimeElseTheFirstNearest) {
  const std::vector<double> times = {0.0, 0.5, 1.0, 1.0, 2.0};
  const struct {
    int jt;
    double t;
    int expected;
  } cases[] = {
      {3, 1.0, 3},                         // unchanged
      {1, 1.0, 2},                         // its time moved: the first step at that time
      {9, 1.9, 4},                         // beyond the steps there are
      {0, 0.74, 1},                        // nearest
      {0, -5, 0},   {2, std::nan(""), 0},  // no time compares
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StepAtTime(times, c.jt, c.t), c.expected) << c.jt << " " << c.t;
  }
}

}  // namespace
}  // namespace vrd
