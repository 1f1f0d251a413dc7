// The time-history reader: record layout per LastValue, step times, step-index mismatches and
// the headers that are refused.
#include <gtest/gtest.h>

#include <cstring>

#include "core/errors.h"
#include "files/history.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

using test::Step;
using test::TempDir;

// The callback captures this, so a Collect must stay where it was built: a copy's callback would
// still append to the first object's list. shown is declared before messages and so exists before
// a message can arrive.
struct Collect {
  std::vector<std::string> shown;
  Messages messages{[this](const std::string& t) { shown.push_back(t); }};
};

// The first record of a step holds 12 values and each later one 16, so the count rises at
// LastValue 12 and 28. For 109 there are 110 values: 12 in the first record, and the other 98 need
// 7 more, which makes 8.
TEST(History, BlocksPerStep) {
  EXPECT_EQ(BlocksPerStep(11), 1);
  EXPECT_EQ(BlocksPerStep(12), 2);
  EXPECT_EQ(BlocksPerStep(27), 2);
  EXPECT_EQ(BlocksPerStep(28), 3);
  EXPECT_EQ(BlocksPerStep(109), 8);
}

class ValuesAcrossRecords : public ::testing::TestWithParam<int> {};

// Every value lands at its index whatever the number of records per step; the file is
// exactly as long as the layout says.
TEST_P(ValuesAcrossRecords, ReadsEveryValueOfEveryStep) {
  const int lastValue = GetParam();
  TempDir dir;
  std::vector<Step> steps;
  for (int jt = 0; jt < 3; ++jt) {
    std::vector<float> v(static_cast<std::size_t>(lastValue) + 1);
    for (int i = 0; i <= lastValue; ++i) {
      // Step and index are both readable in the value: step 2, index 12 holds 2012. With i at most
      // 109 no two values in the file are equal, so a value from the wrong step or record shows
      // up.
      v[static_cast<std::size_t>(i)] = jt * 1000.0f + i;
    }
    steps.push_back(Step{jt, 0.5 * jt, v});
  }
  test::WriteHistory(dir / "H.PTS", test::MakeHeader(2, lastValue, 0, 1), steps);
  // One 64-byte header record comes before the steps. With LastValue 28 a step takes 3 records, so
  // three steps give 64 * (1 + 9) = 640 bytes.
  EXPECT_EQ(std::filesystem::file_size(dir / "H.PTS"),
            64u * (1 + 3 * static_cast<unsigned>(BlocksPerStep(lastValue))));

  Collect c;
  TimeHistory h;
  ASSERT_EQ(OpenHistory(h, (dir / "H").string(), c.messages), OpenResult::Opened);
  // Opening already loads all step times. Multiples of 0.5 are exact in binary, so they can be
  // compared with ==.
  EXPECT_EQ(h.StepTimes, (std::vector<double>{0, 0.5, 1.0}));
  float values[kValuesPerStep];
  // The order 2, 0, 1 makes each read find its own step; a reader that merely carried on from the
  // previous one would fail here.
  for (int jt : {2, 0, 1}) {
    // No stored value is negative, so a -1 left after the read marks an element that ReadStep did
    // not write.
    std::fill(std::begin(values), std::end(values), -1.0f);
    EXPECT_EQ(ReadStep(h, jt, values, c.messages), 0.5 * jt);
    for (int i = 0; i <= lastValue; ++i) {
      ASSERT_EQ(values[i], jt * 1000.0f + i) << i;
    }
    // At the largest LastValue the next index is beyond any a history can have, so there is
    // nothing to check.
    if (lastValue < kMaxLastValue) {
      EXPECT_EQ(values[lastValue + 1], -1.0f);  // untouched
    }
  }
  int visited = 0;
  // Both bounds are inclusive: 0 to 2 gives three visits.
  ReadSteps(
      h, 0, 2,
      [&](int jt, double t, const float* v) {
        EXPECT_EQ(t, 0.5 * jt);
        EXPECT_EQ(v[lastValue], jt * 1000.0f + lastValue);
        ++visited;
      },
      c.messages);
  EXPECT_EQ(visited, 3);
  EXPECT_TRUE(c.shown.empty());
  CloseHistory(h);
  EXPECT_FALSE(h.HistoryOpen);
  EXPECT_TRUE(h.StepTimes.empty());
}

// The values sit on both sides of each change in record count (11 and 12, 27 and 28), with the
// smallest and largest accepted LastValue at the ends.
INSTANTIATE_TEST_SUITE_P(LastValue, ValuesAcrossRecords, ::testing::Values(0, 11, 12, 27, 28, 109));

TEST(History, StepIndexMismatchIsReportedAndTheStepStillUsed) {
  TempDir dir;
  auto steps = test::SteadySteps(3, 0.1);
  // The second step now carries index 5 in the file while its position is still 1. The message
  // gives the stored index first, then the requested one.
  steps[1].jt = 5;
  test::WriteHistory(dir / "H.PTS", test::MakeHeader(2), steps);
  Collect c;
  TimeHistory h;
  ASSERT_EQ(OpenHistory(h, (dir / "H").string(), c.messages), OpenResult::Opened);
  EXPECT_TRUE(c.shown.empty());  // loading the step times does not compare JT
  float values[kValuesPerStep];
  EXPECT_DOUBLE_EQ(ReadStep(h, 1, values, c.messages), 0.1);
  EXPECT_EQ(values[7], 20.0f);
  // A second read of the same step reports again: the mismatch is checked on each read, not
  // remembered.
  ReadStep(h, 1, values, c.messages);
  EXPECT_EQ(c.shown, (std::vector<std::string>{"PTH JT ERROR!5 1", "PTH JT ERROR!5 1"}));
}

TEST(History, MissingFileAndOldFormat) {
  TempDir dir;
  Collect c;
  TimeHistory h;
  // The caller passes the path without extension; OpenHistory adds .PTS, as the message below
  // shows.
  EXPECT_EQ(OpenHistory(h, (dir / "NONE").string(), c.messages), OpenResult::NoFile);
  EXPECT_EQ(c.shown, std::vector<std::string>{"No file\n" + (dir / "NONE.PTS").string()});
  EXPECT_EQ(std::int32_t{h.Header.LastStep}, -1);
  EXPECT_TRUE(h.HistoryBase.empty());
  // An old format mark is an ordinary return value with a message, whereas the faults in
  // RefusedHeaders are thrown as InOutError.
  for (std::int16_t mark : {31999, 0}) {
    auto header = test::MakeHeader(0);
    header.FormatMark = mark;
    test::WriteHistory(dir / "OLD.PTS", header, test::SteadySteps(1, 0.1));
    // The collector is shared by both passes, and the exact comparison below would fail if the
    // first message were still there.
    c.shown.clear();
    EXPECT_EQ(OpenHistory(h, (dir / "OLD").string(), c.messages), OpenResult::OldFormat);
    EXPECT_EQ(c.shown, std::vector<std::string>{"OLD PTH FILE FORMAT, MUST CONVERT"});
    EXPECT_FALSE(h.HistoryOpen);
  }
}

TEST(History, LowerCaseExtensionIsFound) {
  TempDir dir;
  test::WriteHistory(dir / "run.pts", test::MakeHeader(0), test::SteadySteps(1, 0.1));
  Collect c;
  TimeHistory h;
  EXPECT_EQ(OpenHistory(h, (dir / "run").string(), c.messages), OpenResult::Opened);
  EXPECT_EQ(h.StepTimes.size(), 1u);
}

// Headers that cannot describe a drawable history are refused at open with the file's name
// and the fault; the history stays closed and nothing large is allocated.
TEST(History, RefusedHeaders) {
  // A size of 64 + 63 leaves the first step one byte short, so none is complete. LastStep
  // 2147483647 promises one step more than a 32-bit int can count.
  const struct {
    const char* name;
    int lastStep;
    int lastValue;
    int stepsWritten;
    std::size_t truncateTo;  // 0: as written
    const char* fault;
  } cases[] = {
      {"LastValue 110", 0, 110, 1, 0, "LastValue 110 is outside 0..109"},
      {"LastValue -1", 0, -1, 1, 0, "LastValue -1 is outside 0..109"},
      {"LastValue 32767", 0, 32767, 1, 0, "LastValue 32767"},
      {"LastStep -1", -1, 11, 0, 0, "has no steps"},
      {"no complete step", 2, 11, 3, 64 + 63, "promises 3 steps, the file holds 0"},
      {"header only", 2147483647, 11, 0, 0, "promises 2147483648 steps, the file holds 0"},
      {"header cut", 0, 11, 1, 63, "shorter than its 64-byte header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto header = test::MakeHeader(c.lastStep, 11);
    header.LastValue = static_cast<std::int16_t>(c.lastValue);
    test::WriteHistory(dir / "H.PTS", header, test::SteadySteps(c.stepsWritten, 0.1));
    if (c.truncateTo != 0) {
      std::filesystem::resize_file(dir / "H.PTS", c.truncateTo);
    }
    Collect col;
    TimeHistory h;
    try {
      OpenHistory(h, (dir / "H").string(), col.messages);
      // This failure is not fatal, so the checks that the history stayed closed still run for the
      // row.
      ADD_FAILURE() << "accepted";
    } catch (const InOutError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("H.PTS"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(h.HistoryOpen);
    EXPECT_FALSE(h.File);
    EXPECT_TRUE(h.StepTimes.empty());
  }
}

// A run still being computed, or a copy cut short: the file holds fewer complete steps than its
// header promises. It opens with the steps it holds, after one message naming the file and both
// counts, and nothing is allocated for the steps it does not hold.
TEST(History, ShortHistoryOpensWithTheCompleteStepsItHolds) {
  // In the first row the file is 255 bytes, one short of three 64-byte steps, so two count. In the
  // third a step takes 128 bytes, and resize_file lengthens the file from 576 to 640, adding half
  // of a fifth step that must not count.
  const struct {
    const char* name;
    int lastStep;  // as the header says
    int lastValue;
    int stepsWritten;
    std::size_t truncateTo;  // 0: as written
    int held;
    const char* counts;
  } cases[] = {
      {"last step cut", 2, 11, 3, 64 + 64 * 3 - 1, 2, "holds 2 of the 3 steps"},
      {"thousands", 3000, 11, 1500, 0, 1500, "holds 1,500 of the 3,001 steps"},
      {"cut in a later record", 9, 27, 4, 64 + 128 * 4 + 64, 4, "holds 4 of the 10 steps"},
      {"LastStep huge", 2147483647, 11, 3, 0, 3, "holds 3 of the 2,147,483,648 steps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    test::WriteHistory(dir / "H.PTS", test::MakeHeader(c.lastStep, c.lastValue),
                       test::SteadySteps(c.stepsWritten, 0.1));
    if (c.truncateTo != 0) {
      std::filesystem::resize_file(dir / "H.PTS", c.truncateTo);
    }
    Collect col;
    TimeHistory h;
    ASSERT_EQ(OpenHistory(h, (dir / "H").string(), col.messages), OpenResult::Opened);
    EXPECT_EQ(col.shown, std::vector<std::string>{FullPath(dir / "H.PTS") + " " + c.counts +
                                                  " its header promises; showing those"});
    // LastStep is lowered to the last step held, so loops up to it stay inside the file;
    // PromisedSteps keeps the header's count, in 64 bits because 2147483647 + 1 overflows 32.
    EXPECT_EQ(std::int32_t{h.Header.LastStep}, c.held - 1);
    EXPECT_EQ(h.PromisedSteps, std::int64_t{c.lastStep} + 1);
    ASSERT_EQ(h.StepTimes.size(), static_cast<std::size_t>(c.held));
    // Equal capacity and size show that memory was reserved for the held steps. Reserving for
    // 2,147,483,648 doubles would take 16 GiB.
    EXPECT_EQ(h.StepTimes.capacity(), h.StepTimes.size());
    EXPECT_DOUBLE_EQ(h.StepTimes.back(), 0.1 * (c.held - 1));
    float values[kValuesPerStep];
    EXPECT_DOUBLE_EQ(ReadStep(h, c.held - 1, values, col.messages), 0.1 * (c.held - 1));
    // The limit is the held count, not the promised one. The error is thrown and not sent to
    // messages, so the count below stays at one.
    EXPECT_THROW(ReadStep(h, c.held, values, col.messages), InOutError);
    EXPECT_EQ(col.shown.size(), 1u);
  }
}

TEST(History, ReadOutsideTheStepsIsAnInOutError) {
  TempDir dir;
  test::WriteHistory(dir / "H.PTS", test::MakeHeader(1), test::SteadySteps(2, 0.1));
  Collect c;
  TimeHistory h;
  ASSERT_EQ(OpenHistory(h, (dir / "H").string(), c.messages), OpenResult::Opened);
  float values[kValuesPerStep];
  // With two steps the valid indexes are 0 and 1, so 2 and -1 are the nearest ones outside on
  // either side.
  EXPECT_THROW(ReadStep(h, 2, values, c.messages), InOutError);
  EXPECT_THROW(ReadStep(h, -1, values, c.messages), InOutError);
}

}  // namespace
}  // namespace vrd
