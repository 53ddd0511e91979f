#include "common/convert.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace debitor {

namespace {

bool Digit(uint8_t c) { return c >= '0' && c <= '9'; }

// For a well-formed decimal text whose value does not fit a double: whether
// it is too large (rather than too small), from the position of its first
// significant digit and its exponent.
bool TooLarge(const uint8_t* t, size_t n) {
  size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  long magnitude = 0;  // the power of ten of the first significant digit, + 1
  bool seen = false, point = false;
  for (; i < n && t[i] != 'e' && t[i] != 'E'; ++i) {
    if (t[i] == '.') {
      point = true;
    } else if (!seen && t[i] == '0') {
      if (point) --magnitude;
    } else {
      seen = true;
      if (!point) ++magnitude;
    }
  }
  long exponent = 0;
  if (i < n) {
    bool negative = t[i + 1] == '-';
    for (size_t e = i + 1; e < n; ++e)
      if (Digit(t[e]) && exponent < 100000) exponent = exponent * 10 + (t[e] - '0');
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent > 0;
}

}  // namespace

std::optional<BookDate> ValidDate(const void* text8) {
  const auto* t = static_cast<const uint8_t*>(text8);
  for (int g = 0; g < 3; ++g)
    if (!Digit(t[g * 3]) || !Digit(t[g * 3 + 1])) return std::nullopt;
  const BookDate date = ParseDate(text8);
  if (date.Day == 0 || date.Month == 0 || date.Month > 12) return std::nullopt;
  static const uint16_t kLongest[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const unsigned year = 1900u + date.Year;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const uint16_t longest = date.Month == 2 && leap ? 29 : kLongest[date.Month];
  if (date.Day > longest) return std::nullopt;
  return date;
}

BookDate ParseDate(const void* text8) {
  const auto* t = static_cast<const uint8_t*>(text8);
  auto group = [&](int g) {
    return static_cast<uint16_t>(10 * (t[g * 3] - 0x30) + (t[g * 3 + 1] - 0x30));
  };
  BookDate date{group(2), group(1), group(0)};
  if (date.Year < 90) date.Year = static_cast<uint16_t>(date.Year + 100);
  return date;
}

bool CompareDates(uint16_t yearA, uint16_t monthA, uint16_t dayA, uint16_t yearB, uint16_t monthB,
                  uint16_t dayB) {
  if (yearA != yearB) return yearA < yearB;
  if (monthA != monthB) return monthA < monthB;
  return dayA <= dayB;
}

bool CompareDates(const BookDate& a, const BookDate& b) {
  return CompareDates(a.Year, a.Month, a.Day, b.Year, b.Month, b.Day);
}

// The standard decimal conversion: optional sign, digits with an optional
// point and fraction (at least one digit), optional exponent.  Gives the
// number of characters that form a number from the start (0 when none) and
// whether they are the whole text.
ParsedAmount CheckAmount(const void* text, uint8_t width) {
  const auto* t = static_cast<const uint8_t*>(text);
  size_t n = 0;
  while (n < width && t[n] != ' ' && t[n] != 0) ++n;
  // Validate the shape ourselves so that the failing position is exact and
  // no locale, hex or "inf"/"nan" form slips through.
  size_t i = 0;
  auto fail = [](size_t pos) { return ParsedAmount{0.0, static_cast<uint16_t>(pos + 1)}; };
  if (n == 0) return fail(0);
  if (t[i] == '+' || t[i] == '-') ++i;
  size_t digits = 0;
  while (i < n && Digit(t[i])) {
    ++i;
    ++digits;
  }
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && Digit(t[i])) {
      ++i;
      ++digits;
    }
  }
  if (digits == 0) return fail(i);
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    size_t e = i + 1;
    if (e < n && (t[e] == '+' || t[e] == '-')) ++e;
    size_t expDigits = 0;
    while (e < n && Digit(t[e])) {
      ++e;
      ++expDigits;
    }
    if (expDigits == 0) return fail(e);
    i = e;
  }
  if (i != n) return fail(i);
  // The conversion itself is locale-free: the point is a full stop whatever
  // LC_NUMERIC says.
  const char* first = reinterpret_cast<const char*>(t);
  const char* last = first + n;
  if (*first == '+') ++first;
  double value = 0;
  std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small for a double counts as 0; too big (1e999) is no amount: it
    // would turn every sum it joins into infinity.
    if (!TooLarge(t, n)) return {t[0] == '-' ? -0.0 : 0.0, 0};
    return fail(0);
  }
  if (r.ec != std::errc() || r.ptr != last || !std::isfinite(value)) return fail(0);
  return {value, 0};
}

double ParseAmount(const void* text, uint8_t width) { return CheckAmount(text, width).Value; }

std::string FormatAmount(double value, int width, int decimals) {
  size_t places = width > 0 ? static_cast<size_t>(width) : 0;
  // A figure that does not fit its places, or no number at all, shows as
  // stars over exactly its places.
  const std::string stars(places, '*');
  if (!std::isfinite(value)) return stars;
  char buffer[400];
  std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
  if (r.ec != std::errc()) return stars;
  std::string text(buffer, r.ptr);
  // A value that rounds to zero prints without a minus sign.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  if (text.size() > places) return stars;
  text.insert(0, places - text.size(), ' ');
  return text;
}

}  // namespace debitor
