/*
 * Turns the text of a date into a checked year, month and day. ParseCommandDate picks the form by
 * length and separators, Digits reads each part and gives -1 for a bad one, and Checked has the
 * last word on the calendar.
 */
#include "cli/command_date.h"

#include "platform/real_clock.h"

namespace debitor {

namespace {

// The number the text's digits make, or -1 when it is not all digits of the
// given count.
int Digits(std::string_view text, size_t count) {
  if (text.size() != count) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Every part must be at least 1, which also turns away the -1 of Digits; the YYYY-MM-DD branch
// relies on that.
std::optional<CommandDate> Checked(int year, int month, int day) {
  static constexpr int kLongest[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || month < 1 || month > 12 || day < 1) return std::nullopt;
  int longest = kLongest[month] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  if (day > longest) return std::nullopt;
  return CommandDate{year, month, day};
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

std::optional<CommandDate> ParseCommandDate(std::string_view text) {
  if (text.size() == 10 && text[4] == '-' && text[7] == '-')
    return Checked(Digits(text.substr(0, 4), 4), Digits(text.substr(5, 2), 2), Digits(text.substr(8, 2), 2));
  if ((text.size() == 10 || text.size() == 8) && text[2] == '.' && text[5] == '.') {
    int day = Digits(text.substr(0, 2), 2), month = Digits(text.substr(3, 2), 2);
    int year = Digits(text.substr(6), text.size() - 6);
    // 89 becomes 2089 and 90 becomes 1990. Without the test for year >= 0, a bad year of -1 would
    // become 1999 and pass.
    if (year >= 0 && text.size() == 8) year += year < 90 ? 2000 : 1900;
    if (day < 0 || month < 0) return std::nullopt;
    return Checked(year, month, day);
  }
  return std::nullopt;
}

CommandDate CommandToday() {
  CommandDate today;
  RealClock().Today(today.Year, today.Month, today.Day);
  return today;
}

}  // namespace debitor
