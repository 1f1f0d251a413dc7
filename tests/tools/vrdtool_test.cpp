// vrdtool as a user runs it: JSON that reads back the stored values, pictures, and failures
// that are one line on stderr with exit status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "files/data_files.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs vrdtool with `args` (already quoted for the shell).
Result RunTool(const std::string& args, const test::TempDir& dir) {
  const auto errPath = dir / "stderr.txt";
  const std::string cmd = std::string(VRDTOOL) + " " + args + " 2>'" + errPath.string() + "'";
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

std::string Q(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

class VrdTool : public ::testing::Test {
 protected:
  void SetUp() override {
    RunParams run = test::SampleRun();
    run.Waves = 2;
    run.WHHS = 2;
    run.WSteep = 0.05f;
    vrd =
        test::WriteRunFiles(dir.path(), "R1", run, test::SampleBoat(), test::SteadySteps(20, 0.1));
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
}

TEST_F(VrdTool, FrameJsonAndPicture) {
  const auto png = dir / "f.png";
  const Result r = RunTool("frame " + Q(vrd) + " --step 3 --json --png " + Q(png), dir);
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

// Every failure: one line on stderr naming the file and the fault, status 1, nothing else.
TEST_F(VrdTool, FailuresAreOneLineWithStatusOne) {
  std::vector<std::uint8_t> shortBoat(401, 0);
  test::WriteBytes(dir / "SHORT.BOT", shortBoat);
  const struct {
    std::string args;
    std::string mustName;
  } cases[] = {
      {"info " + Q(dir / "NONE.VRD"), "NONE.VRD"},
      {"info " + Q(dir / "SHORT.BOT"), "Read beyond end of file"},
      {"info " + Q(dir / "stderr.txt"), "not a .VRD, .BOT or .PTS"},
      {"frame " + Q(vrd) + " --step 20", "outside 0..19"},
      {"stations " + Q(dir / "SHORT.BOT"), "SHORT.BOT"},
      {"track " + Q(dir / "NONE.VRD"), "NONE"},
      {"sea " + Q(vrd) + " --t 0 --xb 0 --from 0 --to 10 --step 0", "step"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunTool(c.args, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.mustName), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
}  // namespace vrd
