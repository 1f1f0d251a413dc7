// The one pass over a history: every step handed over exactly once whatever the number of
// parts, in step order within a part; the same StepTimes however many parts read them; byte
// offsets in 64 bits (a step beyond 2^31 bytes of a sparse file); step-index mismatches kept
// as their first few and a count.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "core/errors.h"
#include "files/history.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

using test::Step;
using test::TempDir;

// n steps of `lastValue` + 1 values; step i holds T = 0.25 i and Values[k] = 1000 i + k.
std::vector<Step> NumberedSteps(int n, int lastValue) {
  std::vector<Step> steps;
  for (int i = 0; i < n; ++i) {
    std::vector<float> v(static_cast<std::size_t>(lastValue) + 1);
    for (int k = 0; k <= lastValue; ++k) {
      v[static_cast<std::size_t>(k)] = 1000.0f * static_cast<float>(i) + static_cast<float>(k);
    }
    steps.push_back(Step{i, 0.25 * i, v});
  }
  return steps;
}

TEST(HistoryPass, EveryStepOnceInOrderWithinEachPartWhateverTheParts) {
  const struct {
    int steps;
    int lastValue;
  } files[] = {{1, 11}, {7, 0}, {5000, 11}, {3001, 109}, {40000, 27}};
  for (const auto& f : files) {
    TempDir dir;
    test::WriteHistory(dir / "H.PTS", test::MakeHeader(f.steps - 1, f.lastValue),
                       NumberedSteps(f.steps, f.lastValue));
    Messages messages;
    for (const int parts : {1, 2, 3, 7}) {
      SCOPED_TRACE(std::to_string(f.steps) + " steps, LastValue " + std::to_string(f.lastValue) +
                   ", " + std::to_string(parts) + " parts");
      std::vector<int> seen;
      std::vector<float> lastValues;
      std::vector<std::int64_t> nextOfPart;
      int partsBegun = 0;
      std::mutex mutex;
      bool inOrder = true;
      const StepFiller filler{
          [&](const TimeHistory& h, std::int64_t first, std::int64_t last, int n) {
            EXPECT_EQ(first, 0);
            EXPECT_EQ(last, h.Header.LastStep);
            partsBegun = n;
            seen.assign(static_cast<std::size_t>(last) + 1, 0);
            lastValues.assign(seen.size(), -1.0f);
            nextOfPart.assign(static_cast<std::size_t>(n), -1);
          },
          [&](int part, const StepBlock& b) {
            std::lock_guard<std::mutex> lock(mutex);
            std::int64_t& next = nextOfPart[static_cast<std::size_t>(part)];
            inOrder &= next < 0 || next == b.First;
            next = b.First + static_cast<std::int64_t>(b.Count);
            for (std::size_t i = 0; i < b.Count; ++i) {
              const auto jt = static_cast<std::size_t>(b.First) + i;
              ++seen[jt];
              EXPECT_EQ(b.StoredJT(i), static_cast<std::int32_t>(jt));
              EXPECT_EQ(b.T(i), 0.25 * static_cast<double>(jt));
              lastValues[jt] = b.Value(i, f.lastValue);
              // Beyond LastValue a value reads as 0, as in a cleared step buffer.
              if (f.lastValue < kMaxLastValue) {
                EXPECT_EQ(b.Value(i, f.lastValue + 1), 0.0f);
              }
            }
          }};
      TimeHistory h;
      ASSERT_EQ(OpenHistory(h, (dir / "H").string(), messages, {filler}, parts),
                OpenResult::Opened);
      EXPECT_EQ(partsBegun, std::min(parts, f.steps));
      EXPECT_TRUE(inOrder);
      for (std::size_t jt = 0; jt < seen.size(); ++jt) {
        ASSERT_EQ(seen[jt], 1) << jt;
        ASSERT_EQ(lastValues[jt], 1000.0f * static_cast<float>(jt) + f.lastValue) << jt;
        ASSERT_EQ(h.StepTimes[jt], 0.25 * static_cast<double>(jt)) << jt;
      }
    }
  }
}

// A filler that fails ends the pass with its error, the earliest part's first, and the open
// leaves the history closed; a time that is not a number is the file's fault whichever part
// read it.
TEST(HistoryPass, ErrorsOfAnyPartEndTheOpen) {
  TempDir dir;
  auto steps = NumberedSteps(1000, 11);
  steps[900].t = std::nan("");
  steps[700].t = std::numeric_limits<double>::infinity();
  test::WriteHistory(dir / "H.PTS", test::MakeHeader(999), steps);
  Messages messages;
  for (const int parts : {1, 2, 4}) {
    SCOPED_TRACE(parts);
    TimeHistory h;
    try {
      OpenHistory(h, (dir / "H").string(), messages, {}, parts);
      ADD_FAILURE() << "accepted";
    } catch (const InOutError& e) {
      EXPECT_EQ(e.Fault(), "Invalid numeric input (step 700: T is inf)");
    }
    EXPECT_FALSE(h.HistoryOpen);
    EXPECT_TRUE(h.StepTimes.empty());
  }
  test::WriteHistory(dir / "G.PTS", test::MakeHeader(999), NumberedSteps(1000, 11));
  const StepFiller failing{nullptr, [](int part, const StepBlock& b) {
                             if (b.First + static_cast<std::int64_t>(b.Count) > 300) {
                               throw std::runtime_error("part " + std::to_string(part));
                             }
                           }};
  TimeHistory h;
  EXPECT_THROW(OpenHistory(h, (dir / "G").string(), messages, {failing}, 4), std::runtime_error);
  ASSERT_EQ(OpenHistory(h, (dir / "G").string(), messages), OpenResult::Opened);
  try {
    PassSteps(h, 0, 999, {failing}, 4);
    ADD_FAILURE() << "passed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "part 1");  // parts 1, 2 and 3 all fail; the earliest is raised
  }
  EXPECT_THROW(PassSteps(h, 0, 1000, {}, 1), InOutError);  // beyond LastStep
}

// The step at 2^31 bytes and beyond, in a sparse file of 2 GiB that holds three written steps:
// the step reader and the pass position at (jt x BlocksPerStep + 1) x 64 in 64 bits.
TEST(HistoryPass, StepsBeyondTwoGigabytesAreReadWhereTheyLie) {
  TempDir dir;
  const std::int64_t kFar = 33554432;  // (kFar x 1 + 1) x 64 = 2^31 + 64
  const auto path = dir / "FAR.PTS";
  test::WriteHistory(path, test::MakeHeader(static_cast<int>(kFar) + 1), {});
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  for (const std::int64_t jt : {kFar - 1, kFar, kFar + 1}) {
    HistorySampleRecord r{};
    r.JT = static_cast<std::int32_t>(jt);
    r.T = 0.5 * static_cast<double>(jt);
    r.Values[6] = static_cast<float>(jt % 1000);
    const auto at = static_cast<off_t>((jt + 1) * 64);
    ASSERT_EQ(::pwrite(fd, &r, sizeof r, at), static_cast<ssize_t>(sizeof r));
  }
  ::close(fd);
  ASSERT_EQ(std::filesystem::file_size(path),
            std::uintmax_t{64} * static_cast<std::uintmax_t>(kFar + 3));

  // Opened by hand: the whole pass over 2 GiB of zeros is not what is tested here.
  TimeHistory h;
  h.Path = path;
  h.File = OpenRegularFile(path);
  h.Header = test::MakeHeader(static_cast<int>(kFar) + 1);
  h.BlocksPerStep = 1;
  h.HistoryOpen = true;
  EXPECT_EQ(StepOffset(h, kFar), (std::uint64_t{1} << 31) + 64);
  std::vector<std::string> shown;
  Messages messages([&](const std::string& t) { shown.push_back(t); });
  float values[kValuesPerStep] = {};
  for (const std::int64_t jt : {kFar - 1, kFar, kFar + 1}) {
    EXPECT_EQ(ReadStep(h, static_cast<int>(jt), values, messages), 0.5 * static_cast<double>(jt));
    EXPECT_EQ(values[6], static_cast<float>(jt % 1000));
  }
  // Two parts at once: each writes only the slots of its own steps.
  std::vector<double> times(3, -1.0);
  PassSteps(h, kFar - 1, kFar + 1,
            {StepFiller{nullptr,
                        [&](int, const StepBlock& b) {
                          for (std::size_t i = 0; i < b.Count; ++i) {
                            const std::int64_t jt = b.First + static_cast<std::int64_t>(i);
                            times[static_cast<std::size_t>(jt - (kFar - 1))] =
                                b.StoredJT(i) == jt ? b.T(i) : -2.0;
                          }
                        }}},
            2);
  EXPECT_EQ(times, (std::vector<double>{0.5 * (kFar - 1), 0.5 * kFar, 0.5 * (kFar + 1)}));
  EXPECT_TRUE(shown.empty());
}

TEST(JtMismatches, FirstFewInStepOrderAcrossPartsThenACount) {
  JtMismatches a, b;
  a.Note(7, 0);
  a.Note(9, 5);
  b.Note(40, 30);
  b.Note(41, 31);
  b.Note(42, 32);
  a.Append(b);
  EXPECT_EQ(a.Count, 5u);
  std::vector<std::string> shown;
  Messages messages([&](const std::string& t) { shown.push_back(t); });
  {
    CommandScope command(messages);
    a.Report(messages);
  }
  EXPECT_EQ(shown,
            (std::vector<std::string>{"PTH JT ERROR!7 0", "PTH JT ERROR!9 5", "PTH JT ERROR!40 30",
                                      "PTH JT ERROR! occurred 2 more times"}));
}

}  // namespace
}  // namespace vrd
