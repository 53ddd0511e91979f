#include <gtest/gtest.h>

#include <string>

#include "common/convert.h"

namespace debitor {
namespace {

TEST(ValidDate, AcceptsAndRefuses) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"31.12.99", true},  {"01.01.00", true},  {"28.02.96", true}, {"29.02.96", false},
               {"29.02.00", false}, {"31.04.98", false}, {"30.04.98", true}, {"00.05.98", false},
               {"15.13.98", false}, {"15.00.98", false}, {"1a.05.98", false}, {"15/05/98", true},
               {"  .  .  ", false}, {"31.12.89", true},  {"32.01.90", false}};
  for (const auto& c : cases) EXPECT_EQ(ValidDate(c.text), c.valid) << c.text;
  ASSERT_TRUE(ValidDate("31.12.99"));
  EXPECT_EQ(DateYear, 99);
  ASSERT_TRUE(ValidDate("01.01.00"));
  EXPECT_EQ(DateYear, 100);
  EXPECT_EQ(DateDay, 1);
  EXPECT_EQ(DateMonth, 1);
  // Filled as far as it got.
  EXPECT_FALSE(ValidDate("12.3x.98"));
  EXPECT_EQ(DateDay, 12);
  EXPECT_EQ(DateMonth, 30);
}

TEST(ParseDate, YearsAndOrder) {
  ParseDate("31.12.89");
  uint16_t y1 = DateYear, m1 = DateMonth, d1 = DateDay;
  EXPECT_EQ(y1, 189);
  ParseDate("01.01.90");
  EXPECT_EQ(DateYear, 90);
  EXPECT_FALSE(CompareDates(y1, m1, d1, DateYear, DateMonth, DateDay));
  EXPECT_TRUE(CompareDates(DateYear, DateMonth, DateDay, y1, m1, d1));
  EXPECT_TRUE(CompareDates(90, 1, 1, 90, 1, 1));
  EXPECT_TRUE(CompareDates(98, 5, 31, 98, 6, 1));
  EXPECT_FALSE(CompareDates(98, 6, 2, 98, 6, 1));
}

TEST(ParseAmount, ValuesAndStatus) {
  struct Case {
    std::string text;
    double value;
    uint16_t status;
  } cases[] = {
      {"125.50           ", 125.5, 0},
      {"                 ", 0, 1},
      {"12,50            ", 0, 3},
      {"-5.00            ", -5, 0},
      {".5               ", 0.5, 0},
      {"12.              ", 12, 0},
      {"abc              ", 0, 1},
      {"1e3              ", 1000, 0},
      {"1e               ", 0, 3},
      {"12345678901234.56", 12345678901234.56, 0},
      {std::string("7.25\0xxxxxxxxxxxx", 17), 7.25, 0},
      {"1.2 3            ", 1.2, 0},
      {"inf              ", 0, 1},
      {"0x10             ", 0, 2},
      {"1e999            ", 0, 1},
      {"-1e400           ", 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ParseAmount(c.text.data(), 17), c.value) << c.text;
    EXPECT_EQ(AmountStatus, c.status) << c.text;
  }
}

TEST(FormatAmount, FixedPointRightAligned) {
  EXPECT_EQ(FormatAmount(1234.5, 17, 2), std::string(10, ' ') + "1234.50");
  EXPECT_EQ(FormatAmount(-5, 17, 2), std::string(12, ' ') + "-5.00");
  EXPECT_EQ(FormatAmount(0, 17, 2), std::string(13, ' ') + "0.00");
  EXPECT_EQ(FormatAmount(0.004, 17, 2), std::string(13, ' ') + "0.00");
  EXPECT_EQ(FormatAmount(-0.001, 17, 2), std::string(13, ' ') + "0.00");
  EXPECT_EQ(FormatAmount(1e17, 17, 2), "100000000000000000.00");  // not cut
  EXPECT_EQ(FormatAmount(700, 17, 2).size(), 17u);
}

}  // namespace
}  // namespace debitor
