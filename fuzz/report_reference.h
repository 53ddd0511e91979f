// The report targets' own reading of the books, written apart from the code
// they check and kept plain: dates, periods, amounts in kopecks, their sums
// and the figures as the reports print them.  Nothing here calls the
// system's conversions.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>

namespace debitor::fuzz {

// A date as (year from 1900, month, day); the journal's DD.MM.YY read as it
// stands: each group is ten times its first byte less '0' plus its second
// less '0', kept in 16 bits; a year below 90 is 20YY.
struct RefDate {
  uint16_t year = 0, month = 0, day = 0;
  bool operator<=(const RefDate& o) const {
    return std::tie(year, month, day) <= std::tie(o.year, o.month, o.day);
  }
};

inline RefDate ReadDate(const char* t) {
  auto group = [&](int g) {
    int v = 10 * (static_cast<uint8_t>(t[3 * g]) - '0') + (static_cast<uint8_t>(t[3 * g + 1]) - '0');
    return static_cast<uint16_t>(v);
  };
  RefDate d{group(2), group(1), group(0)};
  if (d.year < 90) d.year = static_cast<uint16_t>(d.year + 100);
  return d;
}

// A period field: a day of the calendar in DD.MM.YY (digits, any separator),
// 29 February only in a leap year; otherwise none.
inline bool ReadValidDate(const char* t, RefDate& out) {
  for (int i : {0, 1, 3, 4, 6, 7})
    if (t[i] < '0' || t[i] > '9') return false;
  RefDate d = ReadDate(t);
  int year = d.year + 1900;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > days[d.month - 1]) return false;
  out = d;
  return true;
}

struct RefPeriod {
  RefDate from{90, 1, 1}, to{189, 12, 31};
  bool ok = true;  // from on or before to
};

inline RefPeriod ReadPeriod(const std::string& from8, const std::string& to8) {
  RefPeriod p;
  ReadValidDate(from8.data(), p.from);
  ReadValidDate(to8.data(), p.to);
  p.ok = p.from <= p.to;
  return p;
}

// A sum of kopecks as the reports keep it: exact, until an amount that no
// figure can show (10^18 kopecks or more) or a sum that grows that far
// makes it "too large", with the sign it had then, for good.
struct RefSum {
  int64_t v = 0;
  bool huge = false;
  bool negative = false;

  static constexpr int64_t kLimit = 1000000000000000000LL;

  RefSum& operator+=(const RefSum& o) {
    if (huge) return *this;
    if (o.huge) {
      huge = true;
      negative = o.negative;
      return *this;
    }
    v += o.v;
    if (v >= kLimit || v <= -kLimit) {
      huge = true;
      negative = v < 0;
    }
    return *this;
  }
  RefSum Negated() const {
    RefSum r = *this;
    r.v = -v;
    r.negative = !negative;
    return r;
  }
  bool BelowZero() const { return huge ? negative : v < 0; }
  bool Zero() const { return !huge && v == 0; }
  RefSum Size() const { return BelowZero() ? Negated() : *this; }
};

// The amount of a record: its 17 bytes up to the first blank or NUL must be
// an optional sign, digits with at most one point (one digit at least), and
// an optional exponent (e, a sign, digits); anything else, or a value too
// large for a double, is 0.  Digits with at most two decimals are read
// exactly; other forms through a double, rounded to whole kopecks.
inline RefSum ReadAmount(const char* t17) {
  std::string s;
  for (int i = 0; i < 17 && t17[i] != ' ' && t17[i] != 0; ++i) s += t17[i];
  size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++digits;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++digits;
  if (digits == 0) return {};
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t e = i + 1, expDigits = 0;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    for (; e < s.size() && s[e] >= '0' && s[e] <= '9'; ++e) ++expDigits;
    if (expDigits == 0) return {};
    i = e;
  }
  if (i != s.size()) return {};
  // Digits with at most two decimals and no exponent are a count of kopecks
  // as they stand: read them digit by digit, no double in between.
  const size_t point = s.find('.');
  const bool exponent = s.find_first_of("eE") != std::string::npos;
  if (!exponent && (point == std::string::npos || s.size() - point - 1 <= 2)) {
    const bool minus = s[0] == '-';
    std::string digitsOnly;
    for (char c : s)
      if (c >= '0' && c <= '9') digitsOnly += c;
    const size_t decimals = point == std::string::npos ? 0 : s.size() - point - 1;
    digitsOnly.append(2 - decimals, '0');
    size_t first = digitsOnly.find_first_not_of('0');
    RefSum r;
    if (first == std::string::npos) return r;
    digitsOnly = digitsOnly.substr(first);
    if (digitsOnly.size() > 18) {
      r.huge = true;
      r.negative = minus;
      return r;
    }
    int64_t v = std::stoll(digitsOnly);
    if (v >= RefSum::kLimit) {
      r.huge = true;
      r.negative = minus;
      return r;
    }
    r.v = minus ? -v : v;
    return r;
  }
  errno = 0;
  double value = std::strtod(s.c_str(), nullptr);
  if (std::isinf(value)) return {};  // too large for a double: no amount
  RefSum r;
  double kopecks = value * 100;
  if (std::fabs(kopecks) >= 1e18) {
    r.huge = true;
    r.negative = kopecks < 0;
    return r;
  }
  r.v = static_cast<int64_t>(std::llround(kopecks));
  return r;
}

// The figure of the reports: 17 places, right-aligned, a minus sign, two
// decimals; stars when it does not fit.
inline std::string RefFigure(const RefSum& s) {
  const std::string stars(17, '*');
  if (s.huge) return stars;
  int64_t size = s.v < 0 ? -s.v : s.v;
  std::string digits = std::to_string(static_cast<long long>(size / 100));
  int cents = static_cast<int>(size % 100);
  std::string text = (s.v < 0 ? "-" : "") + digits + "." + static_cast<char>('0' + cents / 10) +
                     static_cast<char>('0' + cents % 10);
  if (text.size() > 17) return stars;
  return std::string(17 - text.size(), ' ') + text;
}

}  // namespace debitor::fuzz
