// Numbers as text: the one decimal grammar and the fixed and shortest forms, the same under a
// comma-decimal locale as under the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "core/numbers.h"

namespace vrd {
namespace {

TEST(ParseDecimal, AcceptsOnlyTheGrammar) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"2.5", 2.5},
      {"+2.5", 2.5},
      {"-2.5", -2.5},
      {"2.", 2.0},
      {".5", 0.5},
      {"1e3", 1000.0},
      {"1.5E-2", 0.015},
      {"007", 7.0},
      {"", std::nullopt},
      {".", std::nullopt},
      {"+", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {" 2.5", std::nullopt},
      {"2.5 ", std::nullopt},
      {"2,5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"1e999", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDecimal(c.text), c.value);
  }
}

TEST(FormatFixed, MatchesPrintfInTheCLocale) {
  EXPECT_EQ(FormatFixed(0.0, 12, 6), "    0.000000");
  EXPECT_EQ(FormatFixed(-0.25, 12, 6), "   -0.250000");
  EXPECT_EQ(FormatFixed(123456789.5, 12, 6), "123456789.500000");  // wider: not padded
  EXPECT_EQ(FormatFixed(1.0, 10, 2), "      1.00");
  EXPECT_EQ(FormatFixed(0.333f, 10, 2), "      0.33");
  EXPECT_EQ(FormatFixed(2.675, 0, 2), "2.67");  // 2.675 is 2.67499999... as a double
  EXPECT_EQ(FormatFixed(1e300, 1, 1).size(), 303u);
}

TEST(ShortestText, ReadsBackToTheSameValue) {
  for (const double v : {0.1, 1.0 / 3.0, 1e-300, 123456.789, -2.5}) {
    EXPECT_EQ(ParseDecimal(ShortestText(v)), v) << ShortestText(v);
  }
  EXPECT_EQ(ShortestText(0.1f), "0.1");
  EXPECT_EQ(ShortestText(0.1), "0.1");
  EXPECT_EQ(GroupThousands(0), "0");
  EXPECT_EQ(GroupThousands(999), "999");
  EXPECT_EQ(GroupThousands(1000), "1,000");
  EXPECT_EQ(GroupThousands(1234567890), "1,234,567,890");
}

// A desktop set to a comma-decimal language (the program's Qt application adopts it into the C
// locale at start) changes nothing that is read or written.
TEST(Numbers, TheSameUnderACommaDecimalLocale) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
      << "the de_DE.UTF-8 locale is missing (scripts/install-deps generates it)";
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  EXPECT_EQ(FormatFixed(1.25, 12, 6), "    1.250000");
  EXPECT_EQ(FormatFixed(1.0, 10, 2), "      1.00");
  EXPECT_EQ(ParseDecimal("2.5"), 2.5);
  EXPECT_EQ(ParseDecimal("2,5"), std::nullopt);
  EXPECT_EQ(ShortestText(0.1), "0.1");
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
}  // namespace vrd
