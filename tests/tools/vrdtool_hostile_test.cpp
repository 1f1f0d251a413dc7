// Hostile time histories through vrdtool in a child whose address space is limited to 400 MB:
// a long gap at the end or in the middle, times standing still, running backwards, one absurd
// time. Each command ends with exit 0, or exit 1 with one final line naming the file, never a
// signal or an allocation failure, and its JSON holds only numbers and nulls as figures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"

extern char** environ;

namespace vrd {
namespace {

namespace fs = std::filesystem;

// The address space a child may take: enough for vrdtool and Qt's libraries and the
// statistics of a few thousand steps, far below what an unbounded resampling of a long gap
// would ask for (gigabytes).
constexpr rlim_t kAddressSpaceLimit = 400ull * 1024 * 1024;  // bytes

// The address sanitizer reserves terabytes of address space for its shadow memory, so a
// sanitized vrdtool cannot start under any such limit: there the commands run without it (the
// sanitizer then looks at what they do), and the normal build holds the limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif

struct ChildResult {
  bool exited = false;  // ended by exit, not by a signal
  int status = -1;      // exit status when exited
  int signal = 0;       // the signal that ended it otherwise
  std::string out;
  std::string err;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs vrdtool with `args` in a child whose address space is limited to kAddressSpaceLimit
// (set in the child before exec, so that only vrdtool is limited); stdout and stderr go to files
// of `dir`. Everything the child needs is prepared before the fork: between fork and exec it
// calls only setrlimit, open, dup2, execve and _exit.
ChildResult RunToolLimited(const std::vector<std::string>& args, const fs::path& dir) {
  const std::string outPath = (dir / "stdout.txt").string();
  const std::string errPath = (dir / "stderr.txt").string();
  std::vector<std::string> words{VRDTOOL};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) {
    argv.push_back(w.data());
  }
  argv.push_back(nullptr);
  const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};

  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
        (kLimitAddressSpace && setrlimit(RLIMIT_AS, &limit) != 0)) {
      _exit(127);
    }
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  ChildResult r;
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return r;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  r.exited = WIFEXITED(status);
  r.status = r.exited ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.out = ReadText(outPath);
  r.err = ReadText(errPath);
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Every number in `j` (at any depth) is finite: JSON has no NaN or infinity, but a writer that
// turned one into a huge literal or a parser that read one back would show it here.
void ExpectNumbersOrNull(const nlohmann::json& j, const std::string& where) {
  if (j.is_object()) {
    for (const auto& [key, value] : j.items()) {
      ExpectNumbersOrNull(value, where + "." += key);
    }
  } else if (j.is_array()) {
    for (std::size_t i = 0; i < j.size(); ++i) {
      ExpectNumbersOrNull(j[i], where + "[" + std::to_string(i) + "]");
    }
  } else if (j.is_number()) {
    EXPECT_TRUE(std::isfinite(j.get<double>())) << where;
  } else {
    EXPECT_TRUE(j.is_null() || j.is_string() || j.is_boolean()) << where << ": " << j.dump();
  }
}

// 2,000 steps 0.01 s apart of a boat heaving, pitching and slamming at 0.7 Hz: a series with
// cycles, impacts and an exposure, so that every figure has something to compute.
constexpr int kSteps = 2000;
constexpr double kDt = 0.01;  // s

std::vector<test::Step> WavySteps() {
  std::vector<test::Step> steps;
  for (int i = 0; i < kSteps; ++i) {
    const double t = i * kDt;
    const double phase = 2 * M_PI * 0.7 * t;  // rad
    std::vector<float> v(12, 0.0f);
    v[0] = static_cast<float>(0.5 * std::sin(phase));         // ft, heave
    v[2] = static_cast<float>(48.0 * std::sin(2 * phase));    // ft/s^2, about 1.5 g
    v[3] = static_cast<float>(0.05 * std::sin(phase + 1.0));  // rad, pitch
    v[6] = static_cast<float>(30.0 * t);                      // ft, position
    v[7] = 30.0f;                                             // ft/s
    v[8] = 2000.0f;                                           // no surface tilt
    steps.push_back(test::Step{i, t, v});
  }
  return steps;
}

struct HostileTimes {
  const char* name;
  std::function<void(std::vector<test::Step>&)> spoil;
  const char* note;  // a fragment of the statistics' message about the times
  // The fault that keeps the viewer (and so spectra and export, which load the run as it does)
  // from showing the run; empty when it shows it.
  const char* loadFault = "";
};

const HostileTimes kHostileTimes[] = {
    {"LastTime200000s", [](auto& s) { s.back().t = 200000.0; },
     "R1.PTS: a gap of 199,980 s after step 1,998: exposure figures need evenly spaced steps"},
    {"LastTime1e9s", [](auto& s) { s.back().t = 1e9; },
     "R1.PTS: a gap of 999,999,980 s after step 1,998: exposure figures need evenly spaced steps"},
    {"SecondHalfShifted50000s",
     [](auto& s) {
       for (std::size_t i = s.size() / 2; i < s.size(); ++i) {
         s[i].t += 50000.0;
       }
     },
     "R1.PTS: a gap of 50,000 s after step 999: exposure figures need evenly spaced steps"},
    {"TimesStandStill",
     [](auto& s) {
       for (int i = 501; i < 510; ++i) {
         s[i].t = s[500].t;
       }
     },
     "R1.PTS: the time stands still at step 501 (5.000 s): cycle periods, the impact rate and "
     "exposure figures need rising times"},
    {"TimesRunBackwards", [](auto& s) { s[700].t -= 3.0; },
     "R1.PTS: the time runs backwards at step 700 (from 6.990 s to 4.000 s)"},
    {"OneAbsurdTime", [](auto& s) { s[1200].t = 1e300; },
     "R1.PTS: the time runs backwards at step 1,201 (from 1e+300 s to 12.010 s)"},
    // The smoothed track of the video runs to 1e300 s, beyond a single's range: the run is not
    // shown, and the loaders say so naming it. The statistics and the history read it still.
    {"AbsurdLastTime", [](auto& s) { s.back().t = 1e300; },
     "R1.PTS: a gap of 1e+300 s after step 1,998: exposure figures need evenly spaced steps",
     "Floating point overflow: "},
};

class HostileHistory : public ::testing::TestWithParam<HostileTimes> {};

TEST_P(HostileHistory, EveryCommandEndsWithAnAnswerUnder400MB) {
  const HostileTimes& c = GetParam();
  test::TempDir dir;
  std::vector<test::Step> steps = WavySteps();
  c.spoil(steps);
  const fs::path vrd =
      test::WriteRunFiles(dir.Path(), "R1", test::SampleRunInWaves(), test::SampleBoat(), steps);
  const std::string run = vrd.string();
  const std::string pictures = (dir / "frames").string();
  const std::vector<std::vector<std::string>> commands = {
      {"stats", "--json", run},
      {"spectra", "--json", run},
      {"history", run},
      {"export", run, pictures, "--from", "0", "--to", "1", "--fps", "10"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const ChildResult r = RunToolLimited(args, dir.Path());
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal << "\n" << r.err;
    EXPECT_EQ(r.err.find("bad_alloc"), std::string::npos) << r.err;
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.err;
    if (r.status == 1) {
      // Messages first, one line each; the failure is the last line and names the run.
      const auto lines = Lines(r.err);
      ASSERT_FALSE(lines.empty());
      for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("vrdtool: message: ", 0), 0u) << lines[i];
      }
      EXPECT_NE(lines.back().find("R1."), std::string::npos) << lines.back();
      if (*c.loadFault != '\0' && (args[0] == "spectra" || args[0] == "export")) {
        EXPECT_EQ(lines.back(), "vrdtool: " + std::string(c.loadFault) + run);
      }
      continue;
    }
    if (*c.loadFault != '\0') {
      EXPECT_TRUE(args[0] == "stats" || args[0] == "history") << "a run the viewer cannot show";
    }
    if (args[1] == "--json") {
      const auto j = nlohmann::json::parse(r.out, nullptr, /*allow_exceptions=*/false);
      ASSERT_FALSE(j.is_discarded()) << r.out.substr(0, 500);
      ExpectNumbersOrNull(j, args[0]);
    }
  }

  // The statistics answer: the figures that need no time differences are there, the reason
  // for the missing ones is one message naming the file, and the exposure is null.
  const ChildResult stats = RunToolLimited({"stats", "--json", run}, dir.Path());
  ASSERT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.err.find(c.note), std::string::npos) << stats.err;
  const auto j = nlohmann::json::parse(stats.out);
  EXPECT_NEAR(j["heave_ft"]["max"].get<double>(), 0.5, 1e-6);
  EXPECT_GT(j["heave_ft"]["std"].get<double>(), 0.3);
  EXPECT_GT(j["impacts"]["n"].get<int>(), 20);
  EXPECT_GT(j["heave_cycles"]["n"].get<int>(), 10);
  EXPECT_TRUE(j["exposure"]["vdv"].is_null());
  EXPECT_TRUE(j["spectral"]["heave"]["significant_double_amplitude"].is_null());

  // The pictures of the short range: 0 .. 1 s at 10 frames a second.
  if (*c.loadFault != '\0') {
    return;
  }
  EXPECT_TRUE(fs::exists(dir / "frames" / "frame_000010.png"));
  EXPECT_FALSE(fs::exists(dir / "frames" / "frame_000011.png"));
}

INSTANTIATE_TEST_SUITE_P(Times, HostileHistory, ::testing::ValuesIn(kHostileTimes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vrd
