// The dates of the command line: DD.MM.YYYY, DD.MM.YY (a two-digit year
// below 90 is 20YY, else 19YY) and YYYY-MM-DD, each a real calendar day
// (29 February only in a leap year).
#pragma once

#include <optional>
#include <string_view>

namespace debitor {

struct CommandDate {
  int Year = 0;  // e.g. 2026
  int Month = 0;
  int Day = 0;

  friend bool operator==(const CommandDate&, const CommandDate&) = default;
};

bool IsLeapYear(int year);
// The date the text names, or nothing when it names none.
std::optional<CommandDate> ParseCommandDate(std::string_view text);
// Today's local date by the machine's own clock (the command line runs
// before, and without, the program's machine).
CommandDate CommandToday();

}  // namespace debitor
