// Date and amount conversions.  Dates are the text DD.MM.YY; a two-digit year
// below 90 means 20YY.  Amounts are decimal text in the files and 64-bit
// floating point in computation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace debitor {

// Filled by ValidDate and ParseDate; the year counts from 1900.
extern uint16_t DateDay;
extern uint16_t DateMonth;
extern uint16_t DateYear;
// Set by ParseAmount: 0 for a number, else the 1-based position where it failed.
extern uint16_t AmountStatus;

bool ValidDate(const void* text8);
void ParseDate(const void* text8);
bool CompareDates(uint16_t yearA, uint16_t monthA, uint16_t dayA, uint16_t yearB, uint16_t monthB,
                  uint16_t dayB);
double ParseAmount(const void* text, uint8_t width);
std::string FormatAmount(double value, int width, int decimals);

}  // namespace debitor
