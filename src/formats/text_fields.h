// The texts of the cells: amounts and dates by integer arithmetic (no
// locale), UTF-8 walked by code point, CP1251 for the Russian spreadsheet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace debitor {

// kopecks as [-]digits, point, two digits; no thousands separator.
void AppendAmount(std::string& out, int64_t kopecks, char point);
// YYYY-MM-DD.
void AppendIsoDate(std::string& out, int32_t year, int32_t month, int32_t day);
// DD.MM.YYYY.
void AppendDottedDate(std::string& out, int32_t year, int32_t month, int32_t day);

// The next code point of UTF-8 text from position at (moved past it); a byte
// that does not start a well-formed sequence is U+FFFD and moves on by one.
char32_t NextCodePoint(std::string_view text, size_t& at);
// UTF-8 to CP1251; a character CP1251 lacks becomes '?'.
void AppendCp1251(std::string& out, std::string_view utf8);
// Characters of UTF-8 text (code points).
size_t CharacterCount(std::string_view utf8);

// Days from 1899-12-30 (the spreadsheet day number) of a valid date.
int64_t SpreadsheetDay(int32_t year, int32_t month, int32_t day);

}  // namespace debitor
