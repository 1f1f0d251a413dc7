// Message counting: at most three boxes of a kind per command, then one summary.
#include <gtest/gtest.h>

#include "core/messages.h"

namespace vrd {
namespace {

TEST(Messages, StormIsCutToThreeBoxesAndASummary) {
  std::vector<std::string> shown, log;
  Messages m([&](const std::string& t) { shown.push_back(t); });
  m.AttachLog(&log);
  {
    CommandScope command(m);
    for (int i = 0; i < 1000000; ++i) {
      m.Report("PTH JT ERROR!", "PTH JT ERROR!" + std::to_string(i) + " 1");
    }
    m.Report("AXB ERR");
  }
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], "PTH JT ERROR!0 1");
  EXPECT_EQ(shown[2], "PTH JT ERROR!2 1");
  EXPECT_EQ(shown[3], "AXB ERR");
  EXPECT_EQ(shown[4], "PTH JT ERROR! occurred 999,997 more times");
  EXPECT_EQ(log.size(), 1000001u);
}

// Occurrences counted without their texts join the command's summary; outside a command, and
// in the log, they are one line.
TEST(Messages, OccurrencesWithoutTextsJoinTheSummary) {
  std::vector<std::string> shown, log;
  Messages m([&](const std::string& t) { shown.push_back(t); });
  m.AttachLog(&log);
  {
    CommandScope command(m);
    for (int i = 0; i < 3; ++i) {
      m.Report("PTH JT ERROR!", "PTH JT ERROR!" + std::to_string(i) + " 1");
    }
    m.ReportMore("PTH JT ERROR!", 1234567);
    m.ReportMore("PTH JT ERROR!", 0);
    EXPECT_EQ(m.CountThisCommand(), 1234570u);
  }
  EXPECT_EQ(shown.back(), "PTH JT ERROR! occurred 1,234,567 more times");
  EXPECT_EQ(shown.size(), 4u);
  EXPECT_EQ(log.back(), "PTH JT ERROR! occurred 1,234,567 more times");
  m.ReportMore("PTH JT ERROR!", 2);
  EXPECT_EQ(shown.back(), "PTH JT ERROR! occurred 2 more times");
}

TEST(Messages, CountsStartAfreshForEachCommandAndNestedScopesCountAsOne) {
  std::vector<std::string> shown;
  Messages m([&](const std::string& t) { shown.push_back(t); });
  for (int c = 0; c < 2; ++c) {
    CommandScope outer(m);
    CommandScope inner(m);
    for (int i = 0; i < 3; ++i) {
      m.Report("AXB ERR");
    }
  }
  EXPECT_EQ(shown.size(), 6u);  // three per command, no summary
}

}  // namespace
}  // namespace vrd
