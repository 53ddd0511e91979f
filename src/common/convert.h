// Date and amount conversions.  Dates are the text DD.MM.YY; a two-digit year
// below 90 means 20YY.  Amounts are decimal text in the files and 64-bit
// floating point in computation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace debitor {

// A date of the books; the year counts from 1900.
struct BookDate {
  uint16_t Year = 0;
  uint16_t Month = 0;
  uint16_t Day = 0;
};

// The date of the eight bytes DD.MM.YY (any separators), or none when they
// are not digits or not a day of the calendar (29.02 only in a leap year,
// 2000 among them).
std::optional<BookDate> ValidDate(const void* text8);
// The date of DD.MM.YY taken as it stands, without any check: each group is
// its two bytes less '0', times ten for the first.
BookDate ParseDate(const void* text8);
// Whether date A is on or before date B.
bool CompareDates(uint16_t yearA, uint16_t monthA, uint16_t dayA, uint16_t yearB, uint16_t monthB,
                  uint16_t dayB);
bool CompareDates(const BookDate& a, const BookDate& b);

struct ParsedAmount {
  double Value = 0;     // 0 when the text is not a number
  uint16_t Status = 0;  // 0 for a number, else the 1-based position where it failed
};
// The amount in the first `width` bytes of text, up to the first blank or NUL.
ParsedAmount CheckAmount(const void* text, uint8_t width);
// CheckAmount's value alone: 0 for a text that is not a number.
double ParseAmount(const void* text, uint8_t width);
std::string FormatAmount(double value, int width, int decimals);

}  // namespace debitor
