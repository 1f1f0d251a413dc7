// vrdtool as a user runs it: JSON that reads back the stored values, pictures, and failures
// that are one line on stderr with exit status 1.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/figures.h"
#include "analysis/run_plots.h"
#include "analysis/stats.h"
#include "core/numbers.h"
#include "files/data_files.h"
#include "files/history.h"
#include "files/names.h"
#include "sea/sea.h"
#include "support/fixtures.h"

extern char** environ;

namespace vrd {
namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `command` (already quoted for the shell) with its stderr caught in a file of `dir`.
Result RunCommand(const std::string& command, const test::TempDir& dir) {
  const auto errPath = dir / "stderr.txt";
  const std::string cmd = command + " 2>'" + errPath.string() + "'";
  Result r;
  std::FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) {
    r.out.append(buf.data(), n);
  }
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errPath);
  std::stringstream ss;
  ss << err.rdbuf();
  r.err = ss.str();
  return r;
}

// Runs vrdtool with `args` (already quoted for the shell), with `env` before it
// ("NAME=value ...").
Result RunTool(const std::string& args, const test::TempDir& dir, const std::string& env = "") {
  return RunCommand(env + " " + std::string(VRDTOOL) + " " + args, dir);
}

std::string Q(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

class VrdTool : public ::testing::Test {
 protected:
  void SetUp() override {
    vrd = test::WriteRunFiles(dir.Path(), "R1", test::SampleRunInWaves(), test::SampleBoat(),
                              test::SteadySteps(20, 0.1));
  }
  test::TempDir dir;
  std::filesystem::path vrd;
};

TEST_F(VrdTool, InfoJsonReadsBackTheStoredValues) {
  const Result r = RunTool("info --json " + Q(vrd), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["RunParams"]["StationCount"], 40);
  EXPECT_EQ(j["RunParams"]["BoatFile"], "SAMPLE.BOT");
  // A float32 field printed with enough digits reads back as the same float.
  EXPECT_EQ(static_cast<float>(j["RunParams"]["WSteep"].get<double>()), 0.05f);
  EXPECT_EQ(static_cast<float>(j["BoatRecord"]["PlanExp"].get<double>()), 0.65f);
  EXPECT_EQ(j["HistoryHeader"]["LastStep"], 19);
  EXPECT_EQ(j["HistoryHeader"]["StepCount"], 20);
  EXPECT_EQ(j["HistoryHeader"]["BlocksPerStep"], 1);
  EXPECT_DOUBLE_EQ(j["HistoryHeader"]["LastTime"].get<double>(), 1.9);
  EXPECT_EQ(j["HistoryHeader"]["PromisedSteps"], 20);
}

// A history cut short: the steps it holds, the steps its header promises, and the message.
TEST_F(VrdTool, InfoOfAHistoryCutShort) {
  test::WriteHistory(dir / "R1.PTS", test::MakeHeader(2999, 11, 0.0, 299.9),
                     test::SteadySteps(1500, 0.1));
  const Result r = RunTool("info --json " + Q(dir / "R1.PTS"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["HistoryHeader"]["StepCount"], 1500);
  EXPECT_EQ(j["HistoryHeader"]["PromisedSteps"], 3000);
  EXPECT_EQ(j["HistoryHeader"]["LastStep"], 1499);
  ASSERT_EQ(j["messages"].size(), 1u);
  EXPECT_NE(j["messages"][0].get<std::string>().find(
                "R1.PTS holds 1,500 of the 3,000 steps its header promises; showing those"),
            std::string::npos);
}

// On a comma-decimal desktop too (the picture's Qt application adopts its locale).
TEST_F(VrdTool, FrameJsonAndPicture) {
  const auto png = dir / "f.png";
  const Result r =
      RunTool("frame " + Q(vrd) + " --step 3 --json --png " + Q(png), dir, "LC_ALL=de_DE.UTF-8");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["DisplayList"].size(), 199u);
  EXPECT_EQ(j["Pixels"].size(), 199u);
  EXPECT_EQ(j["Text"], "    0.300000       11.86kt       0.000g");
  EXPECT_TRUE(j["messages"].empty());
  const auto bytes = test::ReadBytes(png);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
}

TEST_F(VrdTool, RenderWritesOneFramePerShownStep) {
  const Result r =
      RunTool("render " + Q(vrd) + " --out " + Q(dir / "frames") + " --max-frames 3", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f : {"frame-00000.png", "frame-00001.png", "frame-00002.png", "frames.csv"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / "frames" / f)) << f;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "frames" / "frame-00003.png"));
}

// Lines of a text, without their line breaks.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Fields of a CSV line, an empty last one included.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

template <typename T>
T ReadNumber(const std::string& text) {
  T v{};
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
  return v;
}

// A history of 13 values a step (two records), with values that only the shortest round-trip
// text writes back exactly: 0.1f, 1/3, a subnormal single, the largest single, -0.
class VrdToolHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 10; ++i) {
      std::vector<float> v(13);
      for (int k = 0; k < 13; ++k) {
        v[static_cast<std::size_t>(k)] = static_cast<float>((i + 1) * (k + 1)) / 3.0f;
      }
      v[0] = 0.1f * static_cast<float>(i);
      v[2] = i == 3 ? std::numeric_limits<float>::denorm_min() : -0.0f;
      v[7] = i == 4 ? std::numeric_limits<float>::max() : 20.0f;
      v[8] = 2000.0f;
      v[12] = 1e-30f * static_cast<float>(i);
      steps.push_back(test::Step{i, 0.1 * i, v});
    }
    test::WriteHistory(dir / "H1.PTS", test::MakeHeader(9, 12, 0, 0.9), steps);
  }
  test::TempDir dir;
  std::vector<test::Step> steps;
};

TEST_F(VrdToolHistory, CsvReadsBackValueForValueOnACommaDecimalDesktop) {
  const Result r = RunTool("history " + Q(dir / "H1.PTS"), dir, "LC_ALL=de_DE.UTF-8");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), steps.size() + 1);
  EXPECT_EQ(lines[0],
            "JT,T,heave_ft,value_1,accel_ftps2,pitch_rad,value_4,value_5,x_ft,speed_ftps,value_8,"
            "value_9,value_10,value_11,value_12");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(lines[i + 1]);
    const auto f = Fields(lines[i + 1]);
    ASSERT_EQ(f.size(), 15u);
    EXPECT_EQ(ReadNumber<int>(f[0]), steps[i].jt);
    EXPECT_EQ(ReadNumber<double>(f[1]), steps[i].t);
    for (std::size_t k = 0; k < 13; ++k) {
      const float v = ReadNumber<float>(f[k + 2]);
      // Bit for bit: -0 stays -0.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(v), std::bit_cast<std::uint32_t>(steps[i].values[k]))
          << "value " << k;
    }
  }
  // Shortest: 0.1 * 3 as a double is written as it reads back, 0.30000000000000004, and the
  // single 0.1f as "0.1".
  EXPECT_EQ(Fields(lines[4])[1], "0.30000000000000004");
  EXPECT_EQ(Fields(lines[2])[2], "0.1");
}

TEST_F(VrdToolHistory, TimeRangeAndEvery) {
  const struct {
    std::string options;
    std::vector<int> steps;
  } cases[] = {
      {"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"--every 3", {0, 3, 6, 9}},
      {"--every 20", {0}},
      // Steps at 0.2 and 0.7 are 0.2 and 0.7000000000000001 as doubles: --to 0.7 leaves step 7 out.
      {"--from 0.2 --to 0.7", {2, 3, 4, 5, 6}},
      {"--from 0.2 --to 0.7000000000000001", {2, 3, 4, 5, 6, 7}},
      {"--from 0.15 --every 2", {2, 4, 6, 8}},
      {"--to 0.35 --every 2", {0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const Result r = RunTool("history --csv " + Q(dir / "H1.PTS") + " " + c.options, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), c.steps.size() + 1);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(ReadNumber<int>(Fields(lines[i + 1])[0]), c.steps[i]);
    }
  }
  for (const char* bad : {"--every 0", "--every -2", "--csv --json"}) {
    SCOPED_TRACE(bad);
    const Result r = RunTool("history " + Q(dir / "H1.PTS") + " " + bad, dir);
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

TEST_F(VrdToolHistory, JsonHoldsTheSameRows) {
  const Result r = RunTool("history --json --every 4 " + Q(dir / "H1.PTS"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["columns"].size(), 15u);
  EXPECT_EQ(j["columns"][9], "speed_ftps");
  ASSERT_EQ(j["rows"].size(), 3u);
  for (std::size_t row = 0; row < 3; ++row) {
    const auto& step = steps[row * 4];
    EXPECT_EQ(j["rows"][row][0], step.jt);
    EXPECT_EQ(j["rows"][row][1].get<double>(), step.t);
    for (std::size_t k = 0; k < 13; ++k) {
      EXPECT_EQ(static_cast<float>(j["rows"][row][k + 2].get<double>()), step.values[k]);
    }
  }
}

// --units display: the plots' quantities, each the shortest text that reads back as the double
// the plots compute; a history without a speed value cannot give them.
TEST_F(VrdToolHistory, DisplayUnitsAreThePlotsQuantities) {
  const Result r = RunTool("history --units display --to 0.25 " + Q(dir / "H1.PTS"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "JT,T,speed_kt,heave_ft,pitch_deg,accel_g");
  for (std::size_t i = 0; i < 3; ++i) {
    const auto f = Fields(lines[i + 1]);
    ASSERT_EQ(f.size(), 6u);
    const auto q = PlotQuantities(steps[i].values.data());
    for (std::size_t k = 0; k < q.size(); ++k) {
      EXPECT_EQ(ReadNumber<double>(f[k + 2]), q[k]) << lines[i + 1];
    }
  }
  EXPECT_EQ(Fields(lines[1])[2], ShortestText(20.0 * 3600.0 / 6072.0));
  const Result json = RunTool("history --units display --json " + Q(dir / "H1.PTS"), dir);
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out)["columns"][5], "accel_g");

  std::vector<test::Step> few;
  for (int i = 0; i < 3; ++i) {
    few.push_back(test::Step{i, 0.1 * i, std::vector<float>(4, 1.0f)});
  }
  test::WriteHistory(dir / "H4.PTS", test::MakeHeader(2, 3, 0, 0.2), few);
  const Result bad = RunTool("history --units display " + Q(dir / "H4.PTS"), dir);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("this history has 4"), std::string::npos) << bad.err;
}

// Every failure: its last line on stderr names the file and the fault, status 1; only the
// messages raised before it ("vrdtool: message: ...") come first, one line each.
TEST_F(VrdTool, FailuresEndWithOneLineAfterTheirMessages) {
  std::vector<std::uint8_t> shortBoat(401, 0);
  test::WriteBytes(dir / "SHORT.BOT", shortBoat);
  // A spline hull whose offset table is missing: its message explains the failure after it.
  BoatRecord spline = test::SampleBoat();
  spline.HullType = 7;
  SetSplineFileName(spline, "GONE.OFS");
  std::filesystem::create_directory(dir / "spline");
  const auto splineRun = test::WriteRunFiles(dir / "spline", "S1", test::SampleRun(), spline,
                                             test::SteadySteps(20, 0.1));
  const struct {
    std::string args;
    std::string mustName;
    std::vector<std::string> messages;
  } cases[] = {
      {"info " + Q(dir / "NONE.VRD"), "NONE.VRD", {}},
      {"info " + Q(dir / "SHORT.BOT"), "Read beyond end of file", {}},
      {"info " + Q(dir / "stderr.txt"), "not a .VRD, .BOT or .PTS", {}},
      {"frame " + Q(vrd) + " --step 20", "outside 0..19", {}},
      {"stations " + Q(dir / "SHORT.BOT"), "SHORT.BOT", {}},
      {"track " + Q(dir / "NONE.VRD"), "File not found: " + (dir / "NONE.VRD").string(), {}},
      // An arithmetic fault names the run it ended.
      {"frame " + Q(splineRun) + " --step 1",
       "Floating point division by zero: " + splineRun.string(),
       {"No Spline File for=SAMPLE.BOT (" + (dir / "spline" / "GONE.OFS").string() + ")"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunTool(c.args, dir);
    EXPECT_EQ(r.status, 1);
    const auto lines = Lines(r.err);
    ASSERT_EQ(lines.size(), c.messages.size() + 1) << r.err;
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(lines[i], "vrdtool: message: " + c.messages[i]);
    }
    EXPECT_NE(lines.back().find(c.mustName), std::string::npos) << r.err;
  }
}

// What went wrong, on one line: a time range that holds no step of the run names the run's span
// (status 1, the same in every command that takes a range); a file of another kind or not there
// is named as it was given (status 1); a command line that cannot be understood names what was
// wrong and where help is (status 2); --version and --help answer on stdout (status 0).
TEST_F(VrdTool, ErrorsNameWhatWentWrong) {
  std::ofstream(dir / "R1.TXT") << "R1: a run\r\n";
  const std::string run = vrd.string();
  const std::string pts = (dir / "R1.PTS").string();
  const std::string span = ": the run spans 0.000 s to 1.900 s";
  const std::string help = "; see vrdtool --help";
  const struct {
    std::string args;
    int status;
    std::string err;  // the whole of stderr, without its line end; empty: nothing
    std::string out;  // what stdout begins with
  } cases[] = {
      {"stats " + Q(vrd) + " --from 5 --to 6", 1,
       "vrdtool: no step of " + run + " lies in the time range 5 s to 6 s" + span, ""},
      {"stats " + Q(vrd) + " --from 1 --to 0.5", 1,
       "vrdtool: the time range 1 s to 0.5 s of " + run + " is reversed" + span, ""},
      {"spectra " + Q(vrd) + " --from 5 --to 6", 1,
       "vrdtool: no step of " + run + " lies in the time range 5 s to 6 s" + span, ""},
      {"spectra " + Q(vrd) + " --from 1 --to 0.5", 1,
       "vrdtool: the time range 1 s to 0.5 s of " + run + " is reversed" + span, ""},
      {"compare " + Q(vrd) + " " + Q(vrd) + " --to -1", 1,
       "vrdtool: no step of " + run + " lies in the time range up to -1 s" + span, ""},
      {"history " + Q(dir / "R1.PTS") + " --from 2.5", 1,
       "vrdtool: no step of " + pts + " lies in the time range from 2.5 s" + span, ""},
      {"history " + Q(vrd) + " --from 1 --to 0.5", 1,
       "vrdtool: the time range 1 s to 0.5 s of " + run + " is reversed" + span, ""},
      {"stats " + Q(dir / "NOPE.VRD"), 1, "vrdtool: File not found: " + (dir / "NOPE.VRD").string(),
       ""},
      {"stats " + Q(dir / "R1.TXT"), 1,
       "vrdtool: not a .VRD or .PTS file: " + (dir / "R1.TXT").string(), ""},
      {"spectra " + Q(dir / "R1.TXT"), 1, "vrdtool: not a .VRD file: " + (dir / "R1.TXT").string(),
       ""},
      {"frame " + Q(dir / "R1.PTS") + " --step 1", 1, "vrdtool: not a .VRD file: " + pts, ""},
      {"info " + Q(dir / "R1.TXT"), 1,
       "vrdtool: not a .VRD, .BOT or .PTS file: " + (dir / "R1.TXT").string(), ""},
      // Any letter case of the extension names the run.
      {"history " + Q(dir / "r1.vrd"), 0, "", "JT,T,"},
      {"info " + Q(dir / "R1.pts"), 0, "", "HistoryHeader"},
      {"foo", 2, "vrdtool: foo is not a command" + help, ""},
      {"--nosuch", 2, "vrdtool: unknown option --nosuch" + help, ""},
      {"", 2, "vrdtool: no command given" + help, ""},
      {"stats", 2, "vrdtool: stats: RUN is required" + help, ""},
      {"stats --from x " + Q(vrd), 2, "vrdtool: stats: Could not convert: --from = x" + help, ""},
      {"stats --nosuch " + Q(vrd), 2,
       "vrdtool: stats: The following argument was not expected: --nosuch" + help, ""},
      {"history --every 0 " + Q(vrd), 2,
       "vrdtool: history: --every must be a whole number of steps, 1 or more" + help, ""},
      {"sea " + Q(vrd) + " --t 0 --xb 0 --from 0 --to 10 --step 0", 2,
       "vrdtool: sea: --step must be a positive number of feet, not 0" + help, ""},
      {"--version", 0, "", "VRDView2 2.0\n"},
      {"--help", 0, "", "vrdtool: inspect, export and render"},
      {"stats --help", 0, "", "Seakeeping statistics"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunTool(c.args, dir);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err.empty() ? "" : c.err + "\n");
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
    if (c.status != 0) {
      EXPECT_TRUE(r.out.empty()) << r.out;
    }
  }
}

// The files of a folder whose names begin with a dot: an export's temporaries.
std::vector<std::string> Hidden(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n[0] == '.') {
      names.push_back(n);
    }
  }
  return names;
}

TEST_F(VrdTool, ExportWithoutFfmpegIsOneLineNamingThePackage) {
  std::filesystem::create_directory(dir / "empty");
  const Result r =
      RunTool("export " + Q(vrd) + " " + Q(dir / "out.mp4"), dir, "PATH=" + Q(dir / "empty"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "vrdtool: ffmpeg not found on PATH: install the Debian package ffmpeg (apt-get "
            "install ffmpeg)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.mp4"));
  // Pictures need none; without a terminal there is no progress bar.
  const Result png = RunTool("export " + Q(vrd) + " " + Q(dir / "pics") + " --fps 10", dir,
                             "PATH=" + Q(dir / "empty"));
  ASSERT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(png.err.find('\r'), std::string::npos) << png.err;
  EXPECT_EQ(png.err.find("frames/s"), std::string::npos) << png.err;
  EXPECT_EQ(png.out,
            "exported 20 frames of " + vrd.string() + " to " + (dir / "pics").string() + "\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "pics" / "frame_000019.png"));
  EXPECT_EQ(Hidden(dir.Path()), std::vector<std::string>{});
}

TEST_F(VrdTool, ExportRefusesARangeOutsideTheRun) {
  const Result r = RunTool("export " + Q(vrd) + " " + Q(dir / "pics") + " --to 5", dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the end time 5 s lies outside the run's times 0 .. 1.9"), std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "pics"));
}

TEST_F(VrdTool, CtrlCStopsAnExportAndLeavesNothing) {
  // 30 s at 25 fps, drawn four times the size: long enough to be interrupted.
  std::filesystem::create_directory(dir / "long");
  const auto longRun = test::WriteRunFiles(dir / "long", "L1", test::SampleRun(),
                                           test::SampleBoat(), test::SteadySteps(3001, 0.01));
  for (const char* name : {"out.mp4", "frames"}) {
    SCOPED_TRACE(name);
    const auto out = dir / "long" / name;
    const auto errPath = dir / "err.txt";
    const std::string cmd = "exec " + std::string(VRDTOOL) + " export " + Q(longRun) + " " +
                            Q(out) + " --scale 4 2>" + Q(errPath);
    pid_t pid = 0;
    const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // Until the temporary output appears.
    for (int i = 0; i < 2000 && Hidden(dir / "long").empty(); ++i) {
      usleep(10000);
    }
    ASSERT_FALSE(Hidden(dir / "long").empty());
    usleep(200000);
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(errPath);
    std::stringstream text;
    text << err.rdbuf();
    const auto lines = Lines(text.str());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "vrdtool: interrupted: nothing written to " + out.string());
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(Hidden(dir / "long"), std::vector<std::string>{});
  }
}

TEST_F(VrdTool, ExportManyRunsIntoOneFolder) {
  std::filesystem::create_directory(dir / "two");
  const auto second = test::WriteRunFiles(dir / "two", "R2", test::SampleRun(), test::SampleBoat(),
                                          test::SteadySteps(11, 0.1));
  const Result r = RunTool("export " + Q(vrd) + " " + Q(second) + " --out-dir " + Q(dir / "all") +
                               " --format png --fps 10 --quiet",
                           dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "all" / "R1" / "frame_000019.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "all" / "R2" / "frame_000010.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "all" / "R2" / "frame_000011.png"));
  // A run that cannot be read fails alone, and is named.
  const Result bad = RunTool("export " + Q(vrd) + " " + Q(dir / "NONE.VRD") + " --out-dir " +
                                 Q(dir / "more") + " --format png --quiet",
                             dir);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("vrdtool: " + (dir / "NONE.VRD").string() + ": "), std::string::npos)
      << bad.err;
  EXPECT_EQ(bad.err.find(": vrdtool: "), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("1 of 2 runs failed"), std::string::npos) << bad.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "more" / "R1" / "frames.csv"));
}

// Runs stacked: R1 (1.9 s) above R2 (1 s) in one set of pictures over both runs' times, each run's
// step in frames.csv, a note when the scale is lowered; fewer than two runs are refused.
TEST_F(VrdTool, ExportComparedRunsStacked) {
  const auto second = test::WriteRunFiles(dir.Path(), "R2", test::SampleRun(), test::SampleBoat(),
                                          test::SteadySteps(11, 0.1));
  const Result r = RunTool(
      "export " + Q(vrd) + " " + Q(second) + " " + Q(dir / "both") + " --compare --fps 10", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("exported 20 frames of " + vrd.string() + ", " + second.string()),
            std::string::npos)
      << r.out;
  std::ifstream csv(dir / "both" / "frames.csv");
  std::string header;
  std::string line;
  std::getline(csv, header);
  EXPECT_EQ(header, "frame,T,JT R1,T R1,JT R2,T R2");
  for (int k = 0; k <= 15; ++k) {
    std::getline(csv, line);
  }
  EXPECT_EQ(line, "15,1.5,15,1.5,10,1");  // R2 has ended: its last step

  // One frame at scale 8, lowered to 6 to stay within 4096 pixels.
  const Result big = RunTool("export " + Q(vrd) + " " + Q(second) + " " + Q(dir / "big") +
                                 " --compare --from 1.5 --to 1.5 --scale 8",
                             dir);
  ASSERT_EQ(big.status, 0) << big.err;
  EXPECT_NE(big.err.find("vrdtool: note: The scale was lowered from 8 to 6"), std::string::npos)
      << big.err;
  // The picture's size, from its PNG header (width and height, big-endian, at bytes 16 and 20).
  const std::vector<std::uint8_t> png = test::ReadBytes(dir / "big" / "frame_000000.png");
  ASSERT_GE(png.size(), 24u);
  const auto be32 = [&png](std::size_t at) {
    return (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) |
           (std::uint32_t{png[at + 2]} << 8) | std::uint32_t{png[at + 3]};
  };
  EXPECT_EQ(be32(16), 620u * 6);
  EXPECT_EQ(be32(20), 2u * 300 * 6);
  const Result one =
      RunTool("export " + Q(vrd) + " " + Q(dir / "alone") + " --compare --fps 10", dir);
  EXPECT_EQ(one.status, 2);
  EXPECT_NE(one.err.find("--compare stacks 2 to 8 runs"), std::string::npos) << one.err;
}

// On a terminal (script(1) gives the command one), the progress bar is drawn on stderr: frames
// done of the total, the rate and the time left; --quiet leaves it out.
TEST_F(VrdTool, ProgressBarOnATerminalOnly) {
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    const std::string inner = std::string(VRDTOOL) + " export " + Q(vrd) + " " +
                              Q(dir / (quiet ? "q" : "p")) + (quiet ? " --quiet" : "");
    const std::string cmd = "script -qec " + Q(inner) + " /dev/null </dev/null";
    Result r;
    std::FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) {
      r.out.append(buf.data(), n);  // the terminal's output: stdout and stderr together
    }
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << r.out;
    EXPECT_EQ(r.out.find("48/48 frames") != std::string::npos, !quiet) << r.out;
    EXPECT_EQ(r.out.find("frames/s") != std::string::npos, !quiet) << r.out;
    EXPECT_EQ(r.out.find("left") != std::string::npos, !quiet) << r.out;
  }
}

// Runs with known impacts: in every block of 10 steps 0.1 s apart the acceleration is -0.5 g
// but for its sixth step at `peak` g, so every block holds one impact closed on both sides.
// (The stored single of peak x 32.18 ft/s^2 reads back as peak to about 1e-7.)
std::vector<test::Step> ImpactSteps(int blocks, float peak) {
  std::vector<test::Step> steps = test::SteadySteps(blocks * 10, 0.1);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].values[2] = static_cast<float>((i % 10 == 5 ? peak : -0.5) * 32.18);
  }
  return steps;
}

class VrdToolStats : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir / "a");
    std::filesystem::create_directory(dir / "b");
    runA = test::WriteRunFiles(dir / "a", "A1", test::SampleRun(), test::SampleBoat(),
                               ImpactSteps(12, 2.0f));
    runB = test::WriteRunFiles(dir / "b", "B1", test::SampleRun(), test::SampleBoat(),
                               ImpactSteps(30, 1.5f));
  }
  test::TempDir dir;
  std::filesystem::path runA;
  std::filesystem::path runB;
};

std::vector<std::string> Keys(const nlohmann::json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) {
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The keys of a JSON object in the order they were written.
std::vector<std::string> KeysInOrder(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) {
    keys.push_back(key);
  }
  return keys;
}

TEST_F(VrdToolStats, JsonHasTheKeysAndNullForEmptyFigures) {
  const Result r = RunTool("stats --json " + Q(runA), dir, "LC_ALL=de_DE.UTF-8");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  using Names = std::vector<std::string>;
  // The statistics' keys in their order, the spectral figures after them.
  EXPECT_EQ(KeysInOrder(nlohmann::ordered_json::parse(r.out)),
            (Names{"speed_kt", "heave_ft", "pitch_deg", "accel_g", "heave_cycles", "pitch_cycles",
                   "impacts", "exposure", "spectral"}));
  const Names series{"max", "mean", "min", "std", "t_max", "t_min"};
  for (const char* s : {"speed_kt", "heave_ft", "pitch_deg", "accel_g"}) {
    EXPECT_EQ(Keys(j[s]), series) << s;
  }
  const Names cycles{"mean_double_amplitude", "mean_period_s", "n", "significant_double_amplitude"};
  EXPECT_EQ(Keys(j["heave_cycles"]), cycles);
  EXPECT_EQ(Keys(j["pitch_cycles"]), cycles);
  EXPECT_EQ(Keys(j["impacts"]),
            (Names{"a1_100_g", "a1_10_g", "a1_3_g", "max_g", "n", "per_minute"}));
  EXPECT_EQ(Keys(j["exposure"]), (Names{"crest_factor", "minutes_to_action", "minutes_to_limit",
                                        "msdv", "rms_wk", "vdv"}));
  // 20 ft/s = 11.857 kt; the acceleration -0.5 g with 12 peaks of 2 g at 0.5 s.
  EXPECT_DOUBLE_EQ(j["speed_kt"]["mean"].get<double>(), 20.0 * 3600.0 / 6072.0);
  EXPECT_NEAR(j["accel_g"]["max"].get<double>(), 2.0, 1e-6);
  EXPECT_DOUBLE_EQ(j["accel_g"]["t_max"].get<double>(), 0.5);
  EXPECT_EQ(j["impacts"]["n"], 12);
  EXPECT_NEAR(j["impacts"]["a1_10_g"].get<double>(), 2.0, 1e-6);
  EXPECT_TRUE(j["impacts"]["a1_100_g"].is_null());
  // A level boat: heave and pitch never cross their mean.
  EXPECT_EQ(j["heave_cycles"]["n"], 0);
  EXPECT_TRUE(j["heave_cycles"]["mean_double_amplitude"].is_null());
  EXPECT_TRUE(j["pitch_cycles"]["mean_period_s"].is_null());
  EXPECT_GT(j["exposure"]["vdv"].get<double>(), 0.0);
  EXPECT_GT(j["exposure"]["minutes_to_limit"].get<double>(),
            j["exposure"]["minutes_to_action"].get<double>());
  // Spectral figures of 120 samples 0.1 s apart: the impacts give the acceleration a spectrum
  // with its periods; the level boat and the flat sea have no periods at all.
  EXPECT_EQ(Keys(j["spectral"]), (Names{"accel", "heave", "pitch", "wave"}));
  for (const char* s : {"heave", "pitch", "accel", "wave"}) {
    EXPECT_EQ(Keys(j["spectral"][s]), (Names{"significant_double_amplitude", "tp_s", "tz_s"})) << s;
  }
  EXPECT_GT(j["spectral"]["accel"]["tp_s"].get<double>(), 0.0);
  EXPECT_GT(j["spectral"]["accel"]["tz_s"].get<double>(), 0.0);
  EXPECT_GT(j["spectral"]["accel"]["significant_double_amplitude"].get<double>(), 0.0);
  EXPECT_EQ(j["spectral"]["wave"]["significant_double_amplitude"].get<double>(), 0.0);
  EXPECT_TRUE(j["spectral"]["wave"]["tz_s"].is_null());
  EXPECT_TRUE(j["spectral"]["heave"]["tp_s"].is_null());

  // A range of one step: every figure that needs more than one is null.
  const Result one = RunTool("stats --json --from 0.95 --to 1.05 " + Q(runA), dir);
  ASSERT_EQ(one.status, 0) << one.err;
  const auto e = nlohmann::json::parse(one.out);
  EXPECT_EQ(e["speed_kt"]["std"], 0.0);
  EXPECT_EQ(e["impacts"]["n"], 0);
  EXPECT_TRUE(e["heave_cycles"]["mean_period_s"].is_null());
  EXPECT_TRUE(e["exposure"]["rms_wk"].is_null());
  EXPECT_TRUE(e["spectral"]["heave"]["significant_double_amplitude"].is_null());
}

// A time history without its run file: the statistics and the motions' spectral figures, the
// wave's empty (its sea is the run file's), and one message saying why.
TEST_F(VrdToolStats, HistoryWithoutItsRunFileHasNoWaveFigures) {
  std::filesystem::create_directory(dir / "alone");
  std::filesystem::copy_file(dir / "a" / "A1.PTS", dir / "alone" / "A1.PTS");
  const Result r = RunTool("stats --json " + Q(dir / "alone" / "A1.PTS"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["impacts"]["n"], 12);
  EXPECT_GT(j["spectral"]["accel"]["significant_double_amplitude"].get<double>(), 0.0);
  for (const char* figure : {"significant_double_amplitude", "tz_s", "tp_s"}) {
    EXPECT_TRUE(j["spectral"]["wave"][figure].is_null()) << figure;
  }
  const auto lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_EQ(lines[0], "vrdtool: message: " + (dir / "alone" / "A1.PTS").string() +
                          ": the wave at the boat needs the run's sea (File not found: " +
                          (dir / "alone" / "A1.VRD").string() +
                          "): its spectral figures are empty");
}

TEST_F(VrdToolStats, TableHasAUnitOnEveryLine) {
  const Result r = RunTool("stats --from 1 --to 5.95 " + Q(runA), dir, "LC_ALL=de_DE.UTF-8");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_GT(lines.size(), 40u);
  bool sawImpacts = false;
  for (const std::string& line : lines) {
    if (line.rfind("  ", 0) == 0) {
      // "  Label   value unit": a value and a unit after it.
      EXPECT_GE(std::count(line.begin(), line.end(), ' '), 3) << line;
      EXPECT_EQ(line.find(','), std::string::npos) << line;
    }
    if (line.find("  Impacts") == 0) {
      sawImpacts = true;
      EXPECT_NE(line.find(" 5 impacts"), std::string::npos) << line;  // at 1.5 .. 5.5 s
    }
  }
  EXPECT_TRUE(sawImpacts) << r.out;
}

TEST_F(VrdToolStats, SeveralRunsGiveOneCsvRowEach) {
  const Result r = RunTool("stats " + Q(runA) + " " + Q(runB), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  const auto header = Fields(lines[0]);
  ASSERT_EQ(header.size(), 4u + 4 * 6 + 2 * 4 + 6 + 6 + 4 * 3);
  EXPECT_EQ(header[0], "run");
  const auto column = [&](const std::string& name) {
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name;
    return static_cast<std::size_t>(at - header.begin());
  };
  const auto a = Fields(lines[1]);
  const auto b = Fields(lines[2]);
  ASSERT_EQ(a.size(), header.size());
  ASSERT_EQ(b.size(), header.size());
  EXPECT_EQ(a[0], runA.string());
  EXPECT_EQ(b[0], runB.string());
  EXPECT_EQ(a[column("steps")], "120");
  EXPECT_EQ(b[column("steps")], "300");
  EXPECT_EQ(a[column("impacts_n")], "12");
  EXPECT_EQ(b[column("impacts_n")], "30");
  EXPECT_NEAR(ReadNumber<double>(a[column("impacts_max_g")]), 2.0, 1e-6);
  EXPECT_NEAR(ReadNumber<double>(b[column("impacts_a1_10_g")]), 1.5, 1e-6);
  EXPECT_EQ(a[column("impacts_a1_100_g")], "");  // empty figure, empty field
  EXPECT_EQ(a[column("heave_cycles_mean_period_s")], "");
  // The spectral figures close the row, named by their keys.
  EXPECT_EQ(header[header.size() - 12], "spectral_heave_significant_double_amplitude");
  EXPECT_EQ(header.back(), "spectral_wave_tp_s");
  EXPECT_GT(ReadNumber<double>(b[column("spectral_accel_tp_s")]), 0.0);
  EXPECT_EQ(a[column("spectral_heave_tz_s")], "");
}

// One bad run among good ones fails the command the way every command fails: one line naming
// the file, status 1, nothing on stdout.
TEST_F(VrdToolStats, BadRunFailsTheCommand) {
  test::WriteBytes(dir / "b" / "B1.PTS", std::vector<std::uint8_t>(10, 0));
  for (const std::string& args :
       {"stats " + Q(runA) + " " + Q(dir / "NONE.VRD"), "stats --csv " + Q(runA) + " " + Q(runB),
        "stats --from x " + Q(runA), "stats --json --csv " + Q(runA)}) {
    SCOPED_TRACE(args);
    const Result r = RunTool(args, dir);
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  const Result missing = RunTool("stats " + Q(runA) + " " + Q(dir / "NONE.VRD"), dir);
  EXPECT_EQ(missing.status, 1);
  const auto lines = Lines(missing.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "vrdtool: File not found: " + (dir / "NONE.VRD").string());
  const Result shortFile = RunTool("stats " + Q(runB), dir);
  EXPECT_EQ(shortFile.status, 1);
  EXPECT_NE(shortFile.err.find("B1.PTS"), std::string::npos) << shortFile.err;
}

// A folder of runs for `vrdtool series`: A1 and B1 as above, C1 with its run file cut short, D1
// without its history and E1 without its boat file; the cache under the test's own folder.
class VrdToolSeries : public VrdToolStats {
 protected:
  void SetUp() override {
    VrdToolStats::SetUp();
    set = dir / "set";
    std::filesystem::create_directory(set);
    for (const auto& [name, steps] :
         {std::pair{"A1", ImpactSteps(12, 2.0f)}, std::pair{"B1", ImpactSteps(30, 1.5f)},
          std::pair{"C1", ImpactSteps(5, 1.0f)}, std::pair{"D1", ImpactSteps(5, 1.0f)}}) {
      test::WriteRunFiles(set, name, test::SampleRun(), test::SampleBoat(), steps);
    }
    std::filesystem::resize_file(set / "C1.VRD", 10);
    std::filesystem::remove(set / "D1.PTS");
    RunParams lost = test::SampleRun();
    SetBoatFileName(lost, "GONE.BOT");
    test::WriteRunFiles(set, "E1", lost, test::SampleBoat(), ImpactSteps(5, 1.0f));
    std::filesystem::remove(set / "GONE.BOT");
    env = "XDG_CACHE_HOME=" + Q(dir / "cache");
  }
  std::filesystem::path set;
  std::string env;
};

// The JSON: the folder, a row per run in name order with exactly the keys given, and "stats"
// exactly what `vrdtool stats RUN --json` prints; rows of runs that cannot be opened say why on
// one line naming the file, and the command still succeeds.
TEST_F(VrdToolSeries, JsonRowsInNameOrderWithTheStatsOfEachRun) {
  const Result r = RunTool("series --json " + Q(set), dir, env);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(j["folder"], set.string());
  ASSERT_EQ(j["runs"].size(), 5u);
  const std::vector<std::string> keys{
      "run",        "path",      "ok",        "error",     "case",           "boat_file",
      "hull_type",  "length_ft", "weight_lb", "sea_state", "wave_height_ft", "heading",
      "duration_s", "steps",     "stats"};
  const std::vector<std::string> names{"A1", "B1", "C1", "D1", "E1"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto& row = j["runs"][i];
    SCOPED_TRACE(names[i]);
    std::vector<std::string> got;
    for (const auto& [key, value] : row.items()) {
      got.push_back(key);
    }
    EXPECT_EQ(got, keys);
    EXPECT_EQ(row["run"], names[i]);
    EXPECT_EQ(row["path"], (set / (names[i] + ".VRD")).string());
  }
  const auto& a = j["runs"][0];
  EXPECT_EQ(a["ok"], true);
  EXPECT_TRUE(a["error"].is_null());
  EXPECT_EQ(a["case"], "A test case.");
  EXPECT_EQ(a["boat_file"], "SAMPLE.BOT");
  EXPECT_EQ(a["hull_type"], 2);
  EXPECT_EQ(a["length_ft"], 40.0);
  EXPECT_EQ(a["sea_state"], "Flat Sea");
  EXPECT_TRUE(a["wave_height_ft"].is_null());  // flat water
  EXPECT_TRUE(a["heading"].is_null());
  EXPECT_EQ(a["steps"], 120);
  EXPECT_DOUBLE_EQ(a["duration_s"].get<double>(), 11.9);
  // The statistics exactly as `vrdtool stats --json` prints them, spectral figures and all.
  for (const std::size_t i : {0u, 1u}) {
    const Result stats = RunTool("stats --json " + Q(set / (names[i] + ".VRD")), dir);
    ASSERT_EQ(stats.status, 0) << stats.err;
    const auto expected = nlohmann::ordered_json::parse(stats.out);
    ASSERT_TRUE(expected.contains("spectral"));
    EXPECT_EQ(j["runs"][i]["stats"], expected) << names[i];
  }
  const std::vector<std::pair<std::size_t, std::string>> failures{
      {2, "Read beyond end of file: " + (set / "C1.VRD").string()},
      {3, "Missing PTH file (" + (set / "D1.PTS").string() + ")"},
      {4, "Boat File Not Found! (" + (set / "GONE.BOT").string() + ")"}};
  for (const auto& [i, error] : failures) {
    const auto& row = j["runs"][i];
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(row["ok"], false);
    EXPECT_EQ(row["error"], error);
    for (const char* key : {"case", "boat_file", "steps", "stats"}) {
      EXPECT_TRUE(row[key].is_null()) << key;
    }
  }
  // The messages of the runs on stderr, in the order of the runs.
  EXPECT_NE(r.err.find("D1.PTS"), std::string::npos) << r.err;
}

// A second call reads the rows of the unchanged good runs from the cache under XDG_CACHE_HOME,
// with the same output; --no-cache neither reads nor writes it.
TEST_F(VrdToolSeries, TheCacheGivesTheSameOutputAndNoCacheLeavesItAlone) {
  const Result first = RunTool("series --json " + Q(set), dir, env);
  ASSERT_EQ(first.status, 0) << first.err;
  const auto entries = dir / "cache" / "vrdview2" / "series";
  std::size_t count = 0;
  for (const auto& e : std::filesystem::directory_iterator(entries)) {
    EXPECT_EQ(e.path().extension(), ".row") << e.path();
    ++count;
  }
  EXPECT_EQ(count, 2u);  // A1 and B1; the runs that cannot be opened are not kept
  const Result second = RunTool("series --json " + Q(set), dir, env);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(second.err, first.err);

  const std::string other = "XDG_CACHE_HOME=" + Q(dir / "other");
  const Result none = RunTool("series --json --no-cache " + Q(set), dir, other);
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, first.out);
  EXPECT_FALSE(std::filesystem::exists(dir / "other"));
}

// CSV: a header, then a row per run with the statistics in the columns of `vrdtool stats --csv`
// (the spectral ones too);
// a run that cannot be opened has its error and empty figures. The text table has a line per run.
TEST_F(VrdToolSeries, CsvAndTable) {
  const Result r = RunTool("series --csv " + Q(set), dir, env);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 6u) << r.out;
  const auto header = Fields(lines[0]);
  ASSERT_EQ(header.size(), 14u + 4 * 6 + 2 * 4 + 6 + 6 + 4 * 3);
  EXPECT_EQ(header[0], "run");
  EXPECT_EQ(header[13], "steps");
  EXPECT_EQ(header[14], "speed_kt_mean");
  const auto column = [&](const std::string& name) {
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name;
    return static_cast<std::size_t>(at - header.begin());
  };
  const auto a = Fields(lines[1]);
  const auto c = Fields(lines[3]);
  ASSERT_EQ(a.size(), header.size());
  ASSERT_EQ(c.size(), header.size());
  EXPECT_EQ(a[column("ok")], "true");
  EXPECT_EQ(a[column("impacts_n")], "12");
  EXPECT_NEAR(ReadNumber<double>(a[column("impacts_a1_10_g")]), 2.0, 1e-6);
  EXPECT_EQ(c[column("run")], "C1");
  EXPECT_EQ(c[column("ok")], "false");
  EXPECT_NE(c[column("error")].find("C1.VRD"), std::string::npos);
  for (std::size_t k = column("speed_kt_mean"); k < c.size(); ++k) {
    EXPECT_EQ(c[k], "") << header[k];  // no figures
  }

  const Result table = RunTool("series " + Q(set), dir, env);
  ASSERT_EQ(table.status, 0) << table.err;
  const auto text = Lines(table.out);
  ASSERT_EQ(text.size(), 2u + 5u) << table.out;  // the folder, the headings, a line per run
  EXPECT_NE(text[1].find("A1/10 (g)"), std::string::npos) << text[1];
  EXPECT_EQ(text[2].rfind("A1", 0), 0u) << text[2];
  EXPECT_NE(text[4].find("Read beyond end of file"), std::string::npos) << text[4];
}

TEST_F(VrdToolSeries, AFolderThatCannotBeReadFailsAnEmptyOneDoesNot) {
  const Result missing = RunTool("series " + Q(dir / "none"), dir, env);
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.out.empty());
  EXPECT_NE(missing.err.find("none"), std::string::npos) << missing.err;
  std::filesystem::create_directory(dir / "empty");
  const Result empty = RunTool("series --json " + Q(dir / "empty"), dir, env);
  ASSERT_EQ(empty.status, 0) << empty.err;
  EXPECT_TRUE(nlohmann::json::parse(empty.out)["runs"].empty());
}

// A design series for `vrdtool limits`: the sample boat in sinusoidal head seas of 1 and 2 ft at
// three speeds each, the impacts of each run all of one height (its A1/10), a flat-water run and
// one whose run file is cut short; the cache under the test's own folder.
class VrdToolLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    set = dir / "series";
    std::filesystem::create_directory(set);
    const struct {
      const char* name;
      float heightFt;
      float speedFtps;
      float peakG;
    } runs[] = {
        {"H1A", 1, 20, 1.0f}, {"H1B", 1, 30, 1.2f}, {"H1C", 1, 40, 1.4f},  // all below 1.5 g
        {"H2A", 2, 20, 1.2f}, {"H2B", 2, 30, 1.8f}, {"H2C", 2, 40, 2.4f},  // 1.5 g crossed
        {"X1", 2, 20, 1.0f},  {"Z9", 0, 25, 1.6f},
    };
    for (const auto& r : runs) {
      RunParams run = r.heightFt > 0 ? test::SampleRunInWaves(2) : test::SampleRun();
      run.WHHS = r.heightFt;
      run.WSteep = r.heightFt / 40;  // waves 40 ft long
      std::vector<test::Step> steps = test::SteadySteps(200, 0.1, r.speedFtps);
      for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].values[2] = static_cast<float>((i % 10 == 5 ? r.peakG : -0.5) * 32.18);
      }
      test::WriteRunFiles(set, r.name, run, test::SampleBoat(), steps);
    }
    std::filesystem::resize_file(set / "X1.VRD", 10);
    env = "XDG_CACHE_HOME=" + Q(dir / "cache");
  }
  test::TempDir dir;
  std::filesystem::path set;
  std::string env;
};

// The JSON: the criteria as given, the conditions in their order (flat water first, then the
// head seas by height) with their runs in rising speed, figures, passes and limits, the run
// that cannot be opened listed; the same rows as `vrdtool series` computes.
TEST_F(VrdToolLimits, JsonOfEachCondition) {
  const Result r = RunTool("limits --json " + Q(set) + " --criterion 'impacts.a1_10_g<=1.5'" +
                               " --criterion 'exposure.minutes_to_action>=0'",
                           dir, env);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(j["folder"], set.string());
  EXPECT_EQ(j["criteria"][0]["key"], "impacts.a1_10_g");
  EXPECT_EQ(j["criteria"][0]["op"], "<=");
  EXPECT_EQ(j["criteria"][0]["limit"], 1.5);
  EXPECT_EQ(j["criteria"][0]["text"], "impacts.a1_10_g<=1.5");
  ASSERT_EQ(j["conditions"].size(), 3u);
  const auto& flat = j["conditions"][0];
  EXPECT_EQ(flat["sea_state"], "Flat Sea");
  EXPECT_TRUE(flat["heading"].is_null());
  EXPECT_TRUE(flat["wave_height_ft"].is_null());
  EXPECT_EQ(flat["permitted_status"], "below the series");  // its one run has 1.6 g
  const auto& low = j["conditions"][1];
  EXPECT_EQ(low["sea_state"], "Sinusoidal Sea");
  EXPECT_EQ(low["heading"], "head");
  EXPECT_EQ(low["wave_height_ft"], 1.0);
  ASSERT_EQ(low["runs"].size(), 3u);
  EXPECT_EQ(low["limits"][0]["status"], "above the series");
  EXPECT_EQ(low["limits"][0]["limit_kt"], low["runs"][2]["speed_kt"]);
  const auto& high = j["conditions"][2];
  EXPECT_EQ(high["wave_height_ft"], 2.0);
  ASSERT_EQ(high["runs"].size(), 3u);
  std::vector<std::string> names;
  for (const auto& run : high["runs"]) {
    names.push_back(run["run"]);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"H2A", "H2B", "H2C"}));
  // 1.5 g lies between H2A (1.2 g) and H2B (1.8 g): V = V1 + (1.5 - f1) (V2 - V1) / (f2 - f1).
  const double v1 = high["runs"][0]["speed_kt"], v2 = high["runs"][1]["speed_kt"];
  const double f1 = high["runs"][0]["figures"]["impacts.a1_10_g<=1.5"];
  const double f2 = high["runs"][1]["figures"]["impacts.a1_10_g<=1.5"];
  EXPECT_EQ(high["runs"][0]["passes"]["impacts.a1_10_g<=1.5"], true);
  EXPECT_EQ(high["runs"][1]["passes"]["impacts.a1_10_g<=1.5"], false);
  EXPECT_EQ(high["limits"][0]["status"], "interpolated");
  EXPECT_NEAR(high["limits"][0]["limit_kt"].get<double>(), v1 + (1.5 - f1) * (v2 - v1) / (f2 - f1),
              1e-9);
  EXPECT_EQ(high["permitted_kt"], high["limits"][0]["limit_kt"]);
  EXPECT_EQ(high["permitted_status"], "interpolated");
  EXPECT_EQ(high["limited_by"], "impacts.a1_10_g<=1.5");
  ASSERT_EQ(j["skipped"].size(), 1u);
  EXPECT_EQ(j["skipped"][0]["run"], "X1");
  EXPECT_NE(j["skipped"][0]["error"].get<std::string>().find("X1.VRD"), std::string::npos);

  // The figures are the series rows' (from the cache the first call wrote, the same).
  const Result series = RunTool("series --json " + Q(set), dir, env);
  ASSERT_EQ(series.status, 0) << series.err;
  const auto rows = nlohmann::ordered_json::parse(series.out)["runs"];
  EXPECT_EQ(rows[1]["run"], "H1B");
  EXPECT_EQ(low["runs"][1]["speed_kt"], rows[1]["stats"]["speed_kt"]["mean"]);
  EXPECT_EQ(low["runs"][1]["figures"]["impacts.a1_10_g<=1.5"],
            rows[1]["stats"]["impacts"]["a1_10_g"]);
  const Result again = RunTool("limits --json " + Q(set) + " --criterion 'impacts.a1_10_g<=1.5'" +
                                   " --criterion 'exposure.minutes_to_action>=0' --no-cache",
                               dir, env);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, r.out);
}

// The CSV: a row per condition, a limit and a status per criterion; the table says in words
// what each status shown means and lists the run that cannot be opened.
TEST_F(VrdToolLimits, CsvAndTable) {
  const std::string criteria =
      " --criterion 'impacts.a1_10_g<=1.5' --criterion 'impacts.a1_10_g<=0.5'";
  const Result csv = RunTool("limits --csv " + Q(set) + criteria, dir, env);
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto lines = Lines(csv.out);
  ASSERT_EQ(lines.size(), 4u) << csv.out;
  EXPECT_EQ(lines[0],
            "sea_state,heading,wave_height_ft,runs,permitted_kt,permitted_status,limited_by,"
            "limit_kt_1,status_1,limit_kt_2,status_2");
  const auto high = Fields(lines[3]);
  ASSERT_EQ(high.size(), 11u);
  EXPECT_EQ(high[0], "Sinusoidal Sea");
  EXPECT_EQ(high[1], "head");
  EXPECT_EQ(high[2], "2");
  EXPECT_EQ(high[3], "3");
  EXPECT_EQ(high[5], "below the series");  // the second criterion fails at the slowest run
  EXPECT_EQ(high[6], "impacts.a1_10_g<=0.5");
  EXPECT_EQ(high[8], "interpolated");
  EXPECT_EQ(high[10], "below the series");
  EXPECT_EQ(high[4], high[9]);
  EXPECT_NE(csv.err.find("X1.VRD"), std::string::npos) << csv.err;

  const Result table = RunTool("limits " + Q(set) + criteria, dir, env);
  ASSERT_EQ(table.status, 0) << table.err;
  for (const char* text :
       {"1. impacts.a1_10_g <= 1.5 g (Impacts, A1/10)", "Sinusoidal Sea  head",
        "above the series: no run of the condition fails the criterion",
        "below the series: the slowest run of the condition already fails the criterion",
        "interpolated: the speed at which the figure reaches the limit", "X1: "}) {
    EXPECT_NE(table.out.find(text), std::string::npos) << text << "\n" << table.out;
  }
  // No condition lacks figures: that status is not explained.
  EXPECT_EQ(table.out.find("no figures:"), std::string::npos) << table.out;
}

// A criterion that cannot be read: exit 2 with one line naming it, before the folder is read;
// a folder that cannot be read: exit 1 naming it; --help shows a criterion quoted for the shell.
TEST_F(VrdToolLimits, BadCriterionUnreadableFolderAndHelp) {
  for (const char* criterion : {"'speed_kt<=30'", "'impacts.a1_10_g<1.5'",
                                "'impacts.a1_10_g<=fast'", "'impacts.nope<=1'"}) {
    SCOPED_TRACE(criterion);
    const Result r =
        RunTool("limits " + Q(dir / "none") + " --criterion " + std::string(criterion), dir, env);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    const auto err = Lines(r.err);
    ASSERT_EQ(err.size(), 1u) << r.err;
    const std::string bare(criterion + 1, std::strlen(criterion) - 2);
    EXPECT_NE(err[0].find("criterion \"" + bare + "\""), std::string::npos) << err[0];
  }
  const Result missing =
      RunTool("limits " + Q(dir / "none") + " --criterion 'impacts.a1_10_g<=1.5'", dir, env);
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.out.empty()) << missing.out;
  ASSERT_EQ(Lines(missing.err).size(), 1u) << missing.err;
  EXPECT_NE(missing.err.find((dir / "none").string()), std::string::npos) << missing.err;
  const Result none = RunTool("limits " + Q(set), dir, env);
  EXPECT_NE(none.status, 0);  // a criterion is required

  const Result help = RunTool("limits --help", dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--criterion 'impacts.a1_10_g<=1.5'"), std::string::npos) << help.out;
}

// Leaves of a statistics object and of its differences: "group.key" in order.
std::vector<std::string> Leaves(const nlohmann::json& j, const std::string& prefix = "") {
  std::vector<std::string> out;
  for (const auto& [key, value] : j.items()) {
    if (value.is_object()) {
      const auto inner = Leaves(value, prefix + key + ".");
      out.insert(out.end(), inner.begin(), inner.end());
    } else {
      out.push_back(prefix + key);
    }
  }
  return out;
}

// The JSON: the base's name, each run (base first) with its "stats" as `vrdtool stats --json`
// prints them (without its spectral figures) and its differences over the same shape without the
// times of the extremes: x - x_base, and 100 (x - x_base) / |x_base|, null where the base's
// figure is 0.
TEST_F(VrdToolSeries, CompareJson) {
  const Result r = RunTool("compare --json " + Q(runA) + " " + Q(runB), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["base"], "A1");
  ASSERT_EQ(j["runs"].size(), 2u);
  EXPECT_EQ(j["runs"][0]["run"], "A1");
  EXPECT_EQ(j["runs"][1]["run"], "B1");
  const Result statsB = RunTool("stats --json " + Q(runB), dir);
  auto expectedB = nlohmann::json::parse(statsB.out);
  expectedB.erase("spectral");
  EXPECT_EQ(j["runs"][1]["stats"], expectedB);

  std::vector<std::string> shape;
  for (const std::string& leaf : Leaves(j["runs"][0]["stats"])) {
    if (leaf.find(".t_min") == std::string::npos && leaf.find(".t_max") == std::string::npos) {
      shape.push_back(leaf);
    }
  }
  for (const auto& run : j["runs"]) {
    EXPECT_EQ(Leaves(run["difference"]), shape);
    EXPECT_EQ(Leaves(run["difference_percent"]), shape);
  }
  // The base against itself: nothing differs.
  for (const auto& [group, object] : j["runs"][0]["difference"].items()) {
    for (const auto& [key, v] : object.items()) {
      EXPECT_TRUE(v.is_null() || v == 0) << group << "." << key;
    }
  }
  const auto& b = j["runs"][1];
  EXPECT_EQ(b["difference"]["impacts"]["n"], 18);  // 30 impacts against 12
  EXPECT_DOUBLE_EQ(b["difference_percent"]["impacts"]["n"].get<double>(), 150.0);
  EXPECT_NEAR(b["difference"]["impacts"]["max_g"].get<double>(), -0.5, 1e-6);
  EXPECT_NEAR(b["difference_percent"]["impacts"]["max_g"].get<double>(), -25.0, 1e-4);
  // No heave cycles in either: a difference of 0, and no per cent of nothing.
  EXPECT_EQ(b["difference"]["heave_cycles"]["n"], 0);
  EXPECT_TRUE(b["difference_percent"]["heave_cycles"]["n"].is_null());
  EXPECT_TRUE(b["difference"]["heave_cycles"]["mean_period_s"].is_null());
  // A level boat: heave 0 in both.
  EXPECT_EQ(b["difference"]["heave_ft"]["mean"], 0.0);
  EXPECT_TRUE(b["difference_percent"]["heave_ft"]["mean"].is_null());
}

TEST_F(VrdToolSeries, CompareCsvAndTable) {
  const Result r = RunTool("compare --csv " + Q(runA) + " " + Q(runB) + " --from 1", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  const auto header = Fields(lines[0]);
  const std::size_t stats = 4 * 6 + 2 * 4 + 6 + 6;
  const std::size_t compared = stats - 8;  // without the t_min and t_max of four series
  ASSERT_EQ(header.size(), 5 + stats + 2 * compared);
  const auto column = [&](const std::string& name) {
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name;
    return static_cast<std::size_t>(at - header.begin());
  };
  EXPECT_EQ(std::count(header.begin(), header.end(), "difference_speed_kt_t_min"), 0);
  const auto b = Fields(lines[2]);
  ASSERT_EQ(b.size(), header.size());
  EXPECT_EQ(b[column("run")], "B1");
  EXPECT_EQ(b[column("t0_s")], "1");
  EXPECT_EQ(b[column("difference_impacts_n")], "18");  // 29 impacts from 1 s against 11
  EXPECT_EQ(b[column("difference_percent_heave_cycles_n")], "");

  const Result table = RunTool("compare " + Q(runA) + " " + Q(runB), dir);
  ASSERT_EQ(table.status, 0) << table.err;
  const auto text = Lines(table.out);
  ASSERT_GT(text.size(), 40u);
  EXPECT_NE(text[1].find("A1 (base)"), std::string::npos) << text[1];
  EXPECT_NE(text[1].find("B1"), std::string::npos) << text[1];
  bool sawImpacts = false;
  for (const std::string& line : text) {
    if (line.rfind("  Impacts ", 0) == 0) {
      sawImpacts = true;
      EXPECT_NE(line.find(" 12 "), std::string::npos) << line;
      EXPECT_NE(line.find("30 (+150.0 %)"), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(sawImpacts) << table.out;
}

// A run that cannot be opened ends the command with its one-line error; one run is not a
// comparison.
TEST_F(VrdToolSeries, CompareFailures) {
  const Result missing = RunTool("compare --json " + Q(runA) + " " + Q(dir / "NONE.VRD"), dir);
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.out.empty()) << missing.out;
  const auto lines = Lines(missing.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "vrdtool: File not found: " + (dir / "NONE.VRD").string());
  const Result one = RunTool("compare " + Q(runA), dir);
  EXPECT_NE(one.status, 0);
  EXPECT_TRUE(one.out.empty()) << one.out;
}

// Runs in the sinusoidal sea (head seas, 2 ft high, 40 ft long) and on flat water, 256 steps
// 0.01 s apart: heave a sine of 0.5 ft at 0.9 Hz, pitch level, and an acceleration of 0.2 g at
// 2 Hz.
class VrdToolSpectra : public ::testing::Test {
 protected:
  static std::vector<test::Step> Steps(int n) {
    std::vector<test::Step> steps = test::SteadySteps(n, 0.01);
    for (test::Step& s : steps) {
      s.values[0] = static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * 0.9 * s.t));
      s.values[2] = static_cast<float>(0.2 * 32.18 * std::sin(2 * 3.14159265358979 * 2 * s.t));
    }
    return steps;
  }
  void SetUp() override {
    std::filesystem::create_directory(dir / "flat");
    run = test::WriteRunFiles(dir.Path(), "W1", test::SampleRunInWaves(2), test::SampleBoat(),
                              Steps(256));
    flat =
        test::WriteRunFiles(dir / "flat", "F1", test::SampleRun(), test::SampleBoat(), Steps(256));
  }
  test::TempDir dir;
  std::filesystem::path run;
  std::filesystem::path flat;
};

TEST_F(VrdToolSpectra, JsonHasTheKeysAndNullForEmptyFigures) {
  const Result r = RunTool("spectra --json " + Q(run), dir, "LC_ALL=de_DE.UTF-8");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  const auto j = nlohmann::ordered_json::parse(r.out);
  using Names = std::vector<std::string>;
  EXPECT_EQ(KeysInOrder(j), (Names{"fs_hz", "segment", "segments", "df_hz", "frequency_hz", "psd",
                                   "moments", "response"}));
  // n = 256: L = 64, K = (256 - 64) / 32 + 1 = 7, 33 frequencies 100/64 Hz apart.
  // (The median interval of times i x 0.01 s is 0.01 s to the rounding of those products.)
  EXPECT_NEAR(j["fs_hz"].get<double>(), 100.0, 1e-9);
  EXPECT_EQ(j["segment"], 64);
  EXPECT_EQ(j["segments"], 7);
  EXPECT_NEAR(j["df_hz"].get<double>(), 100.0 / 64, 1e-9);
  ASSERT_EQ(j["frequency_hz"].size(), 33u);
  const Names series{"heave", "pitch", "accel", "wave"};
  EXPECT_EQ(KeysInOrder(j["psd"]), series);
  EXPECT_EQ(KeysInOrder(j["moments"]), series);
  for (const std::string& s : series) {
    SCOPED_TRACE(s);
    EXPECT_EQ(j["psd"][s].size(), 33u);
    EXPECT_EQ(KeysInOrder(j["moments"][s]),
              (Names{"m0", "m1", "m2", "m4", "significant_double_amplitude", "tz_s", "tp_s"}));
  }
  // The level pitch has no energy: no periods, and no coherence anywhere.
  EXPECT_EQ(j["moments"]["pitch"]["m0"].get<double>(), 0.0);
  EXPECT_TRUE(j["moments"]["pitch"]["tz_s"].is_null());
  EXPECT_TRUE(j["moments"]["pitch"]["tp_s"].is_null());
  EXPECT_GT(j["moments"]["heave"]["tz_s"].get<double>(), 0.0);
  const Names motions{"heave", "pitch", "accel"};
  EXPECT_EQ(KeysInOrder(j["response"]), motions);
  for (const std::string& m : motions) {
    SCOPED_TRACE(m);
    EXPECT_EQ(KeysInOrder(j["response"][m]), (Names{"magnitude", "phase_deg", "coherence"}));
    // Where the wave has no energy the response is null; at its peak it is a number.
    const auto& magnitude = j["response"][m]["magnitude"];
    ASSERT_EQ(magnitude.size(), 33u);
    EXPECT_TRUE(
        std::any_of(magnitude.begin(), magnitude.end(), [](auto& v) { return v.is_null(); }));
    EXPECT_TRUE(
        std::any_of(magnitude.begin(), magnitude.end(), [](auto& v) { return v.is_number(); }));
  }
  const auto& pitchCoherence = j["response"]["pitch"]["coherence"];
  EXPECT_TRUE(std::all_of(pitchCoherence.begin(), pitchCoherence.end(),
                          [](auto& v) { return v.is_null(); }));

  // A flat sea: nothing for the motions to answer.
  const Result f = RunTool("spectra --json " + Q(flat), dir);
  ASSERT_EQ(f.status, 0) << f.err;
  const auto k = nlohmann::json::parse(f.out);
  EXPECT_TRUE(k["response"].is_null());
  EXPECT_EQ(k["moments"]["wave"]["m0"].get<double>(), 0.0);
}

TEST_F(VrdToolSpectra, CsvHasOneRowPerFrequencyWithUnitsInTheHeader) {
  for (const auto& file : {run, flat}) {
    SCOPED_TRACE(file.string());
    const Result r = RunTool("spectra --csv --from 0 " + Q(file), dir, "LC_ALL=de_DE.UTF-8");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u + 33);
    EXPECT_EQ(lines[0],
              "encounter_frequency_hz,heave_psd_ft2_per_hz,pitch_psd_deg2_per_hz,"
              "accel_psd_g2_per_hz,wave_psd_ft2_per_hz,heave_magnitude_ft_per_ft,heave_phase_deg,"
              "heave_coherence,pitch_magnitude_deg_per_ft,pitch_phase_deg,pitch_coherence,"
              "accel_magnitude_g_per_ft,accel_phase_deg,accel_coherence");
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const auto fields = Fields(lines[i]);
      ASSERT_EQ(fields.size(), 14u) << lines[i];
      EXPECT_NEAR(ReadNumber<double>(fields[0]), double(i - 1) * 100.0 / 64, 1e-9);
      EXPECT_GE(ReadNumber<double>(fields[1]), 0.0);
    }
    // The flat sea's response columns are all empty.
    if (file == flat) {
      EXPECT_EQ(lines[10].substr(lines[10].size() - 9), ",,,,,,,,,");
    }
  }
}

TEST_F(VrdToolSpectra, TableGivesTheMomentsWithUnitsAtFrequenciesOfEncounter) {
  const Result r = RunTool("spectra " + Q(run), dir, "LC_ALL=de_DE.UTF-8");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Frequencies of encounter"), std::string::npos) << r.out;
  const auto lines = Lines(r.out);
  for (const char* needed :
       {"  m0", "  Significant double amplitude", "  Segment", "  Heave magnitude"}) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(needed, 0) == 0;
    })) << needed;
  }
  for (const std::string& line : lines) {
    if (line.rfind("  m", 0) == 0) {
      // "  m0   value unit": the unit after the value, a number with a decimal point.
      EXPECT_TRUE(line.find(" ft^2") != std::string::npos ||
                  line.find(" deg^2") != std::string::npos ||
                  line.find(" g^2") != std::string::npos)
          << line;
    }
  }
}

// No spectrum: one line naming the count of samples and the file (after the message that says
// why, when the steps have no even interval), status 1, nothing on stdout.
TEST_F(VrdToolSpectra, NoSpectrumExitsOneNamingTheCount) {
  std::filesystem::create_directory(dir / "short");
  const auto shortRun = test::WriteRunFiles(dir / "short", "S1", test::SampleRunInWaves(2),
                                            test::SampleBoat(), Steps(40));
  std::vector<test::Step> still = Steps(200);
  still[80].t = still[79].t;
  std::filesystem::create_directory(dir / "still");
  const auto stillRun = test::WriteRunFiles(dir / "still", "T1", test::SampleRunInWaves(2),
                                            test::SampleBoat(), still);
  const struct {
    std::string args;
    std::string line;
    std::vector<std::string> messages;
  } cases[] = {
      {"spectra " + Q(shortRun),
       "vrdtool: 40 samples in the range of " + shortRun.string() +
           ": a spectrum needs at least 64",
       {}},
      {"spectra --json --from 1 --to 1.5 " + Q(run),
       "vrdtool: 51 samples in the range of " + run.string() + ": a spectrum needs at least 64",
       {}},
      {"spectra --csv " + Q(stillRun),
       "vrdtool: no spectrum of " + stillRun.string() +
           ": its steps in the range have no even interval",
       {(dir / "still" / "T1.PTS").string() +
        ": the time stands still at step 80 (0.790 s): spectra need rising times"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunTool(c.args, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    const auto lines = Lines(r.err);
    ASSERT_EQ(lines.size(), c.messages.size() + 1) << r.err;
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(lines[i], "vrdtool: message: " + c.messages[i]);
    }
    EXPECT_EQ(lines.back(), c.line);
  }
}

// The case book, read back with poppler's tools: the number of pages, the text of a page, the
// images it holds.
int PdfPages(const std::filesystem::path& pdf, const test::TempDir& dir) {
  const Result r = RunCommand("pdfinfo " + Q(pdf), dir);
  EXPECT_EQ(r.status, 0) << r.err;
  const auto at = r.out.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(r.out.c_str() + at + 6);
}

std::string PdfText(const std::filesystem::path& pdf, int page, const test::TempDir& dir) {
  const std::string p = std::to_string(page);
  const Result r = RunCommand("pdftotext -layout -f " + p + " -l " + p + " " + Q(pdf) + " -", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// The book of the delivered runs, made by make-demo on a desktop whose numbers have a decimal
// comma: the title page, the runs table (landscape, a line per run with its A1/10) and two pages
// per run, three for a run in a seaway; each run's first page names it and shows its A1/10 as the
// statistics compute it (with a decimal point) and its spectral figures; its second page holds
// its frames' text lines as text; the third the response to the wave at frequencies of
// encounter; and the PDF holds no picture larger than the icon (64 x 64): the frames and plots
// are vectors.
TEST(CaseBook, OfTheDemoRuns) {
  test::TempDir dir;
  const auto demo = dir / "demo";
  const Result made = RunTool("make-demo " + Q(demo), dir, "LC_ALL=de_DE.UTF-8");
  ASSERT_EQ(made.status, 0) << made.err;
  const auto pdf = demo / "Cases.pdf";
  ASSERT_TRUE(std::filesystem::is_regular_file(pdf));

  std::vector<std::string> runs;
  for (const auto& e : std::filesystem::directory_iterator(demo)) {
    if (e.path().extension() == ".VRD") {
      runs.push_back(e.path().stem().string());
    }
  }
  std::sort(runs.begin(), runs.end());
  ASSERT_EQ(runs.size(), 10u);
  // The first page of each run, and whether its sea is a seaway (not flat).
  std::vector<int> firstPages;
  std::vector<bool> seaways;
  int pages = 2;
  for (const std::string& run : runs) {
    RunParams params{};
    ReadRunFile(demo / (run + ".VRD"), params);
    SeaModel sea;
    Messages messages;
    SetUpSea(params, sea, messages);
    firstPages.push_back(pages + 1);
    seaways.push_back(!sea.Flat);
    pages += sea.Flat ? 2 : 3;
  }
  EXPECT_GT(std::count(seaways.begin(), seaways.end(), true), 0);
  EXPECT_GT(std::count(seaways.begin(), seaways.end(), false), 0);
  EXPECT_EQ(PdfPages(pdf, dir), pages);

  const std::string contents = PdfText(pdf, 1, dir);
  EXPECT_NE(contents.find("Runs table"), std::string::npos) << contents;
  const Result sizes = RunCommand("pdfinfo -f 1 -l 3 " + Q(pdf), dir);
  EXPECT_NE(sizes.out.find("Page    2 size:  842 x 595 pts (A4)"), std::string::npos)
      << sizes.out;  // landscape
  EXPECT_NE(sizes.out.find("Page    3 size:  595 x 842 pts (A4)"), std::string::npos) << sizes.out;
  const std::vector<std::string> table = Lines(PdfText(pdf, 2, dir));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i]);
    const int first = firstPages[i];
    EXPECT_NE(contents.find(runs[i]), std::string::npos);
    EXPECT_NE(contents.find(" " + std::to_string(first) + "\n"), std::string::npos) << contents;

    TimeHistory h;
    Messages messages;
    ASSERT_EQ(OpenHistory(h, (demo / runs[i]).string(), messages), OpenResult::Opened);
    const RunStats stats =
        ComputeRunStats(ReadRunSeries(h, h.StepTimes.front(), h.StepTimes.back()));
    CloseHistory(h);
    std::string a110;
    for (const FigureLine& row : FigureLines(RunFigures{stats, {}}, FigureTableOptions{})) {
      a110 = row.Label == "A1/10" ? row.Values.at(0) : a110;
    }
    ASSERT_FALSE(a110.empty());
    const std::string page = PdfText(pdf, first, dir);
    EXPECT_NE(page.find(runs[i]), std::string::npos);
    const auto row = page.find("A1/10");
    ASSERT_NE(row, std::string::npos) << page;
    const std::string line = page.substr(row, page.find('\n', row) - row);
    EXPECT_NE(line.find(" " + a110 + " "), std::string::npos) << line;
    // The run's line of the runs table, with the same A1/10.
    const auto tableLine = std::find_if(table.begin(), table.end(), [&](const std::string& l) {
      return l.find(runs[i] + " ") != std::string::npos;
    });
    ASSERT_NE(tableLine, table.end());
    EXPECT_NE(tableLine->find(" " + a110 + " "), std::string::npos) << *tableLine;
    EXPECT_NE(page.find("Spectral"), std::string::npos) << page;
    EXPECT_NE(page.find("Peak period Tp"), std::string::npos) << page;

    const std::string frames = PdfText(pdf, first + 1, dir);
    EXPECT_NE(frames.find("Start: step 0"), std::string::npos) << frames;
    EXPECT_NE(frames.find("0.000000"), std::string::npos) << frames;  // the start's text line
    EXPECT_NE(frames.find("kt"), std::string::npos) << frames;
    if (seaways[i]) {
      const std::string response = PdfText(pdf, first + 2, dir);
      EXPECT_NE(response.find(runs[i] + ": response to the wave"), std::string::npos) << response;
      EXPECT_NE(response.find("Frequency of encounter (Hz)"), std::string::npos) << response;
    }
  }

  const Result images = RunCommand("pdfimages -list " + Q(pdf), dir);
  ASSERT_EQ(images.status, 0) << images.err;
  std::istringstream lines(images.out);
  std::string line;
  std::getline(lines, line);  // the column names
  std::getline(lines, line);  // the rule under them
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int page = 0, num = 0, width = 0, height = 0;
    std::string type;
    fields >> page >> num >> type >> width >> height;
    EXPECT_LE(width, 64) << line;
    EXPECT_LE(height, 64) << line;
  }
}

// A folder with a good run and a damaged one (its run file cut short): the book is made, with
// two pages for the good run and one saying why for the damaged one, both in the contents, and
// the damaged run's error in its line of the runs table.
TEST_F(VrdTool, CaseBookGivesADamagedRunItsPage) {
  const auto folder = dir / "set";
  std::filesystem::create_directory(folder);
  test::WriteRunFiles(folder, "A1", test::SampleRun(), test::SampleBoat(),
                      test::SteadySteps(40, 0.05));
  test::WriteRunFiles(folder, "B2", test::SampleRun(), test::SampleBoat(),
                      test::SteadySteps(40, 0.05));
  std::filesystem::resize_file(folder / "B2.VRD", 10);
  const auto pdf = dir / "book.pdf";
  const Result r = RunTool("case-book " + Q(folder) + " " + Q(pdf), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("1 cannot be opened"), std::string::npos) << r.out;
  EXPECT_EQ(PdfPages(pdf, dir), 1 + 1 + 2 + 1);
  const std::string contents = PdfText(pdf, 1, dir);
  EXPECT_NE(contents.find("A1"), std::string::npos) << contents;
  EXPECT_NE(contents.find("B2"), std::string::npos) << contents;
  EXPECT_NE(contents.find("cannot be opened"), std::string::npos) << contents;
  const std::string table = PdfText(pdf, 2, dir);
  EXPECT_NE(table.find("Read beyond end of file"), std::string::npos) << table;
  const std::string damaged = PdfText(pdf, 5, dir);
  EXPECT_NE(damaged.find("B2"), std::string::npos) << damaged;
  EXPECT_NE(damaged.find("This run cannot be opened"), std::string::npos) << damaged;
  EXPECT_NE(damaged.find("B2.VRD"), std::string::npos) << damaged;
  // The default name is DIR/Cases.pdf, and no temporary is left beside it.
  const Result again = RunTool("case-book " + Q(folder), dir);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Cases.pdf"));
  EXPECT_TRUE(Hidden(folder).empty());
}

// The cover says what --title, --project and --client give, the footers carry the title, and a
// run's page prints its title line once, above the rest of its description. Outside a desktop
// session (no XDG_RUNTIME_DIR) stderr stays empty, and the one run is "1 run".
TEST_F(VrdTool, CaseBookCoverAndARunsTitleOnce) {
  const auto folder = dir / "set";
  std::filesystem::create_directory(folder);
  test::WriteRunFiles(folder, "A1", test::SampleRun(), test::SampleBoat(),
                      test::SteadySteps(40, 0.05));
  std::ofstream(folder / "A1.TXT") << "A1: a test hull at speed\r\nWhat the run shows.\r\n";
  const auto pdf = dir / "book.pdf";
  const Result r = RunTool("case-book " + Q(folder) + " " + Q(pdf) +
                               " --title 'Sea trials' --project 'PB-40' --client 'The yard'",
                           dir, "env -u XDG_RUNTIME_DIR");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto said = Lines(r.out);
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(),
            "wrote " + pdf.string() + ": " + std::to_string(PdfPages(pdf, dir)) + " pages, 1 run");
  const std::string cover = PdfText(pdf, 1, dir);
  for (const char* text : {"Sea trials", "Project: PB-40", "Client: The yard"}) {
    EXPECT_NE(cover.find(text), std::string::npos) << text << "\n" << cover;
  }
  const std::string page = PdfText(pdf, 3, dir);
  EXPECT_NE(page.find("Sea trials"), std::string::npos) << page;  // the footer
  const auto first = page.find("a test hull at speed");
  ASSERT_NE(first, std::string::npos) << page;
  EXPECT_EQ(page.find("a test hull at speed", first + 1), std::string::npos) << page;
  EXPECT_NE(page.find("What the run shows."), std::string::npos) << page;
}

// More runs than one page of the runs table holds: the table goes on on a second landscape page
// with its headings, and the runs' pages (and their numbers in the contents) follow it.
TEST_F(VrdTool, TheRunsTableTakesAsManyPagesAsTheRunsNeed) {
  const auto folder = dir / "many";
  std::filesystem::create_directory(folder);
  for (int i = 1; i <= 21; ++i) {
    test::WriteRunFiles(folder, "R" + std::string(i < 10 ? "0" : "") + std::to_string(i),
                        test::SampleRun(), test::SampleBoat(), test::SteadySteps(20, 0.05));
  }
  const auto pdf = dir / "book.pdf";
  const Result r = RunTool("case-book " + Q(folder) + " " + Q(pdf), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(PdfPages(pdf, dir), 1 + 2 + 2 * 21);
  const std::string contents = PdfText(pdf, 1, dir);
  EXPECT_NE(contents.find("R01"), std::string::npos) << contents;
  const auto first = contents.find("R01");
  EXPECT_NE(contents.substr(first, contents.find('\n', first) - first).find(" 4"),
            std::string::npos)
      << contents;
  const std::string one = PdfText(pdf, 2, dir);
  const std::string two = PdfText(pdf, 3, dir);
  EXPECT_NE(one.find("R20 "), std::string::npos) << one;
  EXPECT_EQ(one.find("R21 "), std::string::npos) << one;
  EXPECT_NE(two.find("Runs table (continued)"), std::string::npos) << two;
  EXPECT_NE(two.find("A1/10"), std::string::npos) << two;  // the headings again
  EXPECT_NE(two.find("R21 "), std::string::npos) << two;
  EXPECT_NE(PdfText(pdf, 4, dir).find("R01"), std::string::npos);
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

// With criteria the case book has an "Operating limits" page after the runs table: the diagram
// and the table, the criteria named, in the contents; the runs' pages follow it. A criterion
// that cannot be read writes no book.

TEST_F(VrdToolLimits, CaseBookHasTheLimitsPage) {
  const auto pdf = dir / "book.pdf";
  const Result r = RunTool(
      "case-book " + Q(set) + " " + Q(pdf) + " --criterion 'impacts.a1_10_g<=1.5'", dir, env);
  ASSERT_EQ(r.status, 0) << r.err;
  // The title, the runs table, the limits, then 3 pages for each run in waves, 2 for the flat
  // one and 1 for the one that cannot be opened.
  EXPECT_EQ(PdfPages(pdf, dir), 1 + 1 + 1 + 6 * 3 + 2 + 1);
  const std::string contents = PdfText(pdf, 1, dir);
  const auto entry = contents.find("Operating limits");
  ASSERT_NE(entry, std::string::npos) << contents;
  const std::string line = contents.substr(entry, contents.find('\n', entry) - entry);
  EXPECT_NE(line.find("impacts.a1_10_g<=1.5"), std::string::npos) << line;
  EXPECT_TRUE(Trimmed(line).ends_with(" 3")) << line;
  const auto first = contents.find("H1A");
  ASSERT_NE(first, std::string::npos) << contents;
  EXPECT_TRUE(Trimmed(contents.substr(first, contents.find('\n', first) - first)).ends_with(" 4"))
      << contents;

  const std::string page = PdfText(pdf, 3, dir);
  for (const char* text : {"Operating limits", "impacts.a1_10_g <= 1.5 g (Impacts, A1/10)",
                           "Wave height (ft)", "Permitted speed (kt)", "Sinusoidal Sea",
                           "interpolated", "above the series", "below the series", "X1"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
  }
  EXPECT_NE(PdfText(pdf, 4, dir).find("H1A"), std::string::npos);

  const auto bad = dir / "bad.pdf";
  const Result refused =
      RunTool("case-book " + Q(set) + " " + Q(bad) + " --criterion 'exposure<=1'", dir, env);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("criterion \"exposure<=1\""), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(bad));
}

// More seas than the first limits page holds: the table goes on on a page of its own with its
// headings, and the runs' pages (and their numbers in the contents) follow it.
TEST_F(VrdTool, TheLimitsTableTakesAsManyPagesAsTheSeasNeed) {
  const auto folder = dir / "seas";
  std::filesystem::create_directory(folder);
  for (int i = 1; i <= 10; ++i) {
    RunParams run = test::SampleRunInWaves(2);
    run.WHHS = static_cast<float>(i) / 4;  // 0.25 to 2.5 ft, a sea each
    run.WSteep = run.WHHS / 40;
    test::WriteRunFiles(folder, "S" + std::string(i < 10 ? "0" : "") + std::to_string(i), run,
                        test::SampleBoat(), test::SteadySteps(20, 0.05));
  }
  const auto pdf = dir / "book.pdf";
  const Result r =
      RunTool("case-book " + Q(folder) + " " + Q(pdf) + " --criterion 'impacts.a1_10_g<=1.5'", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(PdfPages(pdf, dir), 1 + 1 + 2 + 2 * 10);
  const std::string first = PdfText(pdf, 3, dir);
  const std::string second = PdfText(pdf, 4, dir);
  EXPECT_NE(first.find("Operating limits"), std::string::npos) << first;
  EXPECT_NE(first.find(" 0.25 "), std::string::npos) << first;
  EXPECT_EQ(first.find(" 2.50 "), std::string::npos) << first;
  EXPECT_NE(second.find("Operating limits (continued)"), std::string::npos) << second;
  EXPECT_NE(second.find("Permitted"), std::string::npos) << second;  // the headings again
  EXPECT_NE(second.find(" 2.50 "), std::string::npos) << second;
  const std::string contents = PdfText(pdf, 1, dir);
  const auto s01 = contents.find("S01");
  ASSERT_NE(s01, std::string::npos) << contents;
  EXPECT_TRUE(Trimmed(contents.substr(s01, contents.find('\n', s01) - s01)).ends_with(" 5"))
      << contents;
  EXPECT_NE(PdfText(pdf, 5, dir).find("S01"), std::string::npos);
}

}  // namespace
}  // namespace vrd
