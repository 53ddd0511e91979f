/*
 * Turns cell values into text or day numbers and walks UTF-8 for the conversions. AppendCp1251 and
 * CharacterCount both step through NextCodePoint, so they agree on what counts as one character,
 * malformed bytes included. The Append functions add to the end of the string they are given and
 * keep what it already holds.
 */
#include "formats/text_fields.h"

#include <charconv>

namespace debitor {
namespace {

// The sign is not counted in the width: -5 at width 4 gives "-0005". Callers pass 32-bit values,
// so the negation cannot overflow.
void AppendPadded(std::string& out, int64_t value, int width) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value);
  (void)ec;
  if (value < 0) out.push_back('-');
  for (auto n = end - digits; n < width; ++n) out.push_back('0');
  out.append(digits, end);
}

// CP1251 bytes 0x80-0xBF by code point (0xC0-0xFF are U+0410-U+044F).
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Returns the byte, or -1 when there is none. U+0416 falls in the contiguous range and gives 0x416
// - 0x410 + 0xC0 = 0xC6; the rest is searched in the table, where a zero entry stands for no
// character.
int Cp1251FromUnicode(char32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  if (code >= 0x0410 && code <= 0x044F) return static_cast<int>(code - 0x0410 + 0xC0);
  for (int i = 0; i < 64; ++i) {
    if (kCp1251High[i] != 0 && kCp1251High[i] == code) return 0x80 + i;
  }
  return -1;
}

}  // namespace

// The sign is written apart because the quotient can lose it: -5 kopecks has magnitude 5, giving 0
// whole and 05 after the point, so "-0,05" with a comma.
void AppendAmount(std::string& out, int64_t kopecks, char point) {
  // The magnitude as unsigned, so that the most negative value has one too.
  uint64_t magnitude = kopecks < 0 ? 0 - static_cast<uint64_t>(kopecks) : static_cast<uint64_t>(kopecks);
  if (kopecks < 0) out.push_back('-');
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, magnitude / 100);
  (void)ec;
  out.append(digits, end);
  out.push_back(point);
  unsigned cents = static_cast<unsigned>(magnitude % 100);
  out.push_back(static_cast<char>('0' + cents / 10));
  out.push_back(static_cast<char>('0' + cents % 10));
}

void AppendIsoDate(std::string& out, int32_t year, int32_t month, int32_t day) {
  AppendPadded(out, year, 4);
  out.push_back('-');
  AppendPadded(out, month, 2);
  out.push_back('-');
  AppendPadded(out, day, 2);
}

void AppendDottedDate(std::string& out, int32_t year, int32_t month, int32_t day) {
  AppendPadded(out, day, 2);
  out.push_back('.');
  AppendPadded(out, month, 2);
  out.push_back('.');
  AppendPadded(out, year, 4);
}

// Needs at < text.size(). The bytes D0 96 give 0x10 shifted left by 6, plus 0x16, which is U+0416.
// Each failure moves on by a single byte, so a valid character right after a broken one is still
// found and loops over the text always end.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  int length = 0;
  char32_t code = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, least = 0x10000;
  }
  if (length == 0 || at + static_cast<size_t>(length) > text.size()) {
    ++at;
    return 0xFFFD;
  }
  for (int i = 1; i < length; ++i) {
    unsigned char next = byte(at + static_cast<size_t>(i));
    if ((next & 0xC0u) != 0x80u) {
      ++at;
      return 0xFFFD;
    }
    code = (code << 6) | (next & 0x3Fu);
  }
  // Rejects overlong forms, surrogates and values past the Unicode range. E0 80 80, for example,
  // decodes to 0, below the least value 0x800 of three bytes.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++at;
    return 0xFFFD;
  }
  at += static_cast<size_t>(length);
  return code;
}

void AppendCp1251(std::string& out, std::string_view utf8) {
  for (size_t at = 0; at < utf8.size();) {
    int byte = Cp1251FromUnicode(NextCodePoint(utf8, at));
    out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
}

size_t CharacterCount(std::string_view utf8) {
  size_t count = 0;
  for (size_t at = 0; at < utf8.size(); ++count) NextCodePoint(utf8, at);
  return count;
}

// The year is taken to begin in March, so a leap day comes last and shifts no other month. For
// 1900-03-01, era is 4, yoe 300, doy 0 and doe 109572; that is day -25508 from 1970 and 61 as
// returned.
int64_t SpreadsheetDay(int32_t year, int32_t month, int32_t day) {
  // Days from 1970-01-01 (civil calendar), then moved to 1899-12-30.
  int64_t y = year - (month <= 2 ? 1 : 0);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t mp = (month + 9) % 12;
  // The fraction gives the days before the month, counted from March: 0 for March, 31 for April,
  // 61 for May.
  int64_t doy = (153 * mp + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t unix_days = era * 146097 + doe - 719468;
  return unix_days + 25569;
}

}  // namespace debitor
