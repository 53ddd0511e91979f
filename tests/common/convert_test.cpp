/*
 * Checks the conversions of dates and amounts against tables of texts and the results they must
 * give. The amount tables are plain functions, so the same rows run once in ordinary tests and
 * once more inside the CommaLocale fixture. That fixture builds a Russian locale once for its
 * suite, loads it before the test and goes back to the C locale after it. The locale belongs to
 * the whole process, so leaving it set would change the conditions of later tests.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/convert.h"

#include "support/promised.h"

namespace debitor {
namespace {

TEST(ValidDate, AcceptsAndRefuses) {
  // The digits and the calendar decide, not the separators: 15/05/98 is accepted, while 1a.05.98
  // and the blank date are refused.
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"31.12.99", true},  {"01.01.00", true},  {"28.02.96", true}, {"29.02.96", true},
               {"29.02.00", true},  {"31.04.98", false}, {"30.04.98", true}, {"00.05.98", false},
               {"15.13.98", false}, {"15.00.98", false}, {"1a.05.98", false}, {"15/05/98", true},
               {"  .  .  ", false}, {"31.12.89", true},  {"32.01.90", false},
               // 29 February: only in a leap year (YY below 90 is 20YY, so 28 is 2028 and 89 is 2089).
               {"29.02.28", true},  {"29.02.27", false}, {"29.02.92", true}, {"29.02.90", false},
               {"29.02.89", false}, {"29.02.88", true},  {"30.02.96", false}, {"30.02.00", false},
               {"29.03.97", true},  {"28.02.97", true}};
  for (const auto& c : cases) EXPECT_EQ(ValidDate(c.text).has_value(), c.valid) << c.text;
  std::optional<BookDate> d = ValidDate("31.12.99");
  ASSERT_TRUE(d);
  // Years count from 1900, and a YY below 90 belongs to the next century: 99 stays 99, and 00
  // becomes 100.
  EXPECT_EQ(d->Year, 99);
  EXPECT_EQ(d->Month, 12);
  EXPECT_EQ(d->Day, 31);
  d = ValidDate("01.01.00");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Year, 100);
  EXPECT_EQ(d->Day, 1);
  EXPECT_EQ(d->Month, 1);
  EXPECT_FALSE(ValidDate("12.3x.98"));
}

TEST(ParseDate, YearsAndOrder) {
  const BookDate a = ParseDate("31.12.89");
  // 89 is below 90 and becomes 189, that is 2089, while 90 stays 1990. So 31.12.89 is later than
  // 01.01.90, as the comparisons below require.
  EXPECT_EQ(a.Year, 189);
  EXPECT_EQ(a.Month, 12);
  EXPECT_EQ(a.Day, 31);
  const BookDate b = ParseDate("01.01.90");
  EXPECT_EQ(b.Year, 90);
  EXPECT_FALSE(CompareDates(a, b));
  EXPECT_TRUE(CompareDates(b, a));
  EXPECT_FALSE(CompareDates(a.Year, a.Month, a.Day, b.Year, b.Month, b.Day));
  // Taken as it stands: a group that is no number still gives its figure.
  const BookDate odd = ParseDate("3:.1;.8:");
  // Each character counts as its distance from '0', so ':' is 10 and ';' is 11: "3:" gives 30 + 10
  // = 40 and "1;" gives 10 + 11 = 21.
  EXPECT_EQ(odd.Day, 40);
  EXPECT_EQ(odd.Month, 21);
  EXPECT_EQ(odd.Year, 90);  // 8: is 90, no longer below 90
  // Equal dates give true: the comparison means "not later than", not "earlier than".
  EXPECT_TRUE(CompareDates(90, 1, 1, 90, 1, 1));
  EXPECT_TRUE(CompareDates(98, 5, 31, 98, 6, 1));
  EXPECT_FALSE(CompareDates(98, 6, 2, 98, 6, 1));
}

// The conversion tables, run under the C locale and again under a locale
// whose decimal separator is a comma: no byte may change.
void ExpectParseTable() {
  struct Case {
    // A std::string, because one row has a zero byte inside and is built with its length; the zero
    // ends the number as a blank does.
    std::string text;
    double value;
    // 0 for a good amount, otherwise the place, counted from 1, of the character that stops the
    // reading: the comma in "12,50" is the third. A number too large for a double gives 1, and a
    // refused text has the value 0.
    uint16_t status;
  } cases[] = {
      {"125.50           ", 125.5, 0},
      {"0.75             ", 0.75, 0},
      {"100.25           ", 100.25, 0},
      {"                 ", 0, 1},
      {"12,50            ", 0, 3},
      {"-5.00            ", -5, 0},
      {"+5.5             ", 5.5, 0},
      {".5               ", 0.5, 0},
      {"12.              ", 12, 0},
      {"abc              ", 0, 1},
      {"1e3              ", 1000, 0},
      {"2.5E-1           ", 0.25, 0},
      {"1e               ", 0, 3},
      {"12345678901234.56", 12345678901234.56, 0},
      {std::string("7.25\0xxxxxxxxxxxx", 17), 7.25, 0},
      {"1.2 3            ", 1.2, 0},
      {"inf              ", 0, 1},
      {"nan              ", 0, 1},
      {"0x10             ", 0, 2},
      {"1e999            ", 0, 1},
      {"-1e400           ", 0, 1},
      {"0.00001e-400     ", 0, 0},  // too small for a double: 0
      {"99999999999999999", 1e17, 0},
      {"1e308            ", 1e308, 0},
  };
  for (const auto& c : cases) {
    // The length is passed because the field need not end in a blank: "12345678901234.56" fills
    // all 17 places.
    const ParsedAmount parsed = CheckAmount(c.text.data(), 17);
    EXPECT_DOUBLE_EQ(parsed.Value, c.value) << c.text;
    EXPECT_EQ(parsed.Status, c.status) << c.text;
    // ParseAmount must give the same value as CheckAmount, including 0 for a text that is refused.
    EXPECT_DOUBLE_EQ(ParseAmount(c.text.data(), 17), c.value) << c.text;
  }
}

void ExpectFormatTable() {
  const std::string stars(17, '*');
  struct Case {
    // The text is always 17 places wide. A value that rounds to zero has no minus, as -0.001
    // shows. 99999999999999.00 just fits, but its negative would need 18 places and becomes stars.
    double value;
    std::string text;
  } const cases[] = {
      {1234.5, std::string(10, ' ') + "1234.50"},
      {-5, std::string(12, ' ') + "-5.00"},
      {0, std::string(13, ' ') + "0.00"},
      {0.004, std::string(13, ' ') + "0.00"},
      {-0.001, std::string(13, ' ') + "0.00"},
      {125.5 + 0.75, std::string(11, ' ') + "126.25"},
      {100.25, std::string(11, ' ') + "100.25"},
      {0.125, std::string(13, ' ') + "0.12"},  // exactly half-way: to even
      {0.375, std::string(13, ' ') + "0.38"},
      {99999999999999.0, "99999999999999.00"},  // 17 places: it fits
      {-9999999999999.99, "-9999999999999.99"},
      // A figure that needs more than its 17 places, or no number at all.
      {-99999999999999.0, stars},
      {1e17, stars},
      {1e300, stars},
      {1e308 + 1e308, stars},
      {-(1e308 + 1e308), stars},
      {std::nan(""), stars},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatAmount(c.value, 17, 2), c.text) << c.value;
  // "12.50" needs five places, so a width of four gives stars and no cut figure, and a width of
  // five gives the number without padding.
  EXPECT_EQ(FormatAmount(12.5, 4, 2), "****");
  EXPECT_EQ(FormatAmount(12.5, 5, 2), "12.50");
  // With no decimals the point goes too, and 2.5, exactly half-way, is rounded to the even 2.
  EXPECT_EQ(FormatAmount(2.5, 3, 0), "  2");
}

TEST(ParseAmount, ValuesAndStatus) { ExpectParseTable(); }

TEST(FormatAmount, FixedPointRightAlignedOrStarsWhenItDoesNotFit) { ExpectFormatTable(); }

// A Russian locale, built into a folder of the test's own: its decimal
// separator is a comma, as on the operators' machines.
class CommaLocale : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A writable array, since mkdtemp puts the real name in place of the X's. If it fails, built_
    // stays false and SetUp skips the test.
    char pattern[] = "/tmp/debitor-locale-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    std::string command = "localedef -i ru_RU -f UTF-8 " + folder_ + "/ru_RU.UTF-8 >/dev/null 2>&1";
    built_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    // An empty name means that no folder was made, so there is nothing to remove.
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  void SetUp() override {
    if (!built_) DEBITOR_SKIP_PROMISED("localedef could not build ru_RU.UTF-8 (is the locales package installed?)");
    // glibc looks for locales in LOCPATH, so it has to be set before setlocale is called.
    setenv("LOCPATH", folder_.c_str(), 1);
    if (!setlocale(LC_ALL, "ru_RU.UTF-8")) DEBITOR_SKIP_PROMISED("the built ru_RU.UTF-8 locale does not load");
    // Makes sure that the comma is really in force; otherwise the tables would pass without having
    // tried anything.
    ASSERT_STREQ(localeconv()->decimal_point, ",");
  }
  void TearDown() override {
    setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }

  // Static, because the suite's set-up and tear-down are static functions and share the folder
  // with every test of the fixture.
  static inline std::string folder_;
  static inline bool built_ = false;
};

TEST_F(CommaLocale, TheConversionTablesGiveTheSameBytes) {
  ExpectParseTable();
  ExpectFormatTable();
  // The date conversions too.
  const std::optional<BookDate> d = ValidDate("31.12.99");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Year, 99);
}

}  // namespace
}  // namespace debitor
