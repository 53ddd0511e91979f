// Amounts in whole kopecks and the dates of the records.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/convert.h"
#include "ledger/receivables.h"

namespace debitor {

namespace {

bool OutOfRange(Kopecks v) { return v >= kKopecksOutOfRange || v <= -kKopecksOutOfRange; }

// The common shape read directly and exactly: an optional sign, digits, and
// an optional point with up to two decimals, nothing else before the first
// blank; a whole part of 10^16 or more is out of range.  False for anything
// else, which goes through the full conversion.
bool PlainAmount(const char* t, size_t n, Kopecks& out) {
  constexpr Kopecks kWholeLimit = kKopecksOutOfRange / 100;
  size_t i = 0;
  bool negative = false;
  if (i < n && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  Kopecks whole = 0;
  size_t digits = 0;
  bool tooLarge = false;
  for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) {
    if (!tooLarge) whole = whole * 10 + (t[i] - '0');
    if (whole >= kWholeLimit) tooLarge = true;
  }
  Kopecks fraction = 0;
  size_t decimals = 0;
  if (i < n && t[i] == '.') {
    for (++i; i < n && t[i] >= '0' && t[i] <= '9'; ++i, ++decimals) {
      if (decimals == 2) return false;
      fraction = fraction * 10 + (t[i] - '0');
    }
  }
  if (i != n || digits + decimals == 0) return false;
  if (tooLarge) {
    out = negative ? -kKopecksOutOfRange : kKopecksOutOfRange;
    return true;
  }
  if (decimals == 1) fraction *= 10;
  out = whole * 100 + fraction;
  if (negative) out = -out;
  return true;
}

}  // namespace

Kopecks AmountKopecks(const char* text17, bool* notANumber) {
  if (notANumber) *notANumber = false;
  size_t n = 0;
  while (n < 17 && text17[n] != ' ' && text17[n] != 0) ++n;
  Kopecks plain;
  if (PlainAmount(text17, n, plain)) return plain;
  const ParsedAmount parsed = CheckAmount(text17, 17);
  double value = parsed.Value;
  if (parsed.Status != 0) {
    if (notANumber) *notANumber = true;
    return 0;
  }
  double kopecks = value * 100;
  if (!(std::fabs(kopecks) < static_cast<double>(kKopecksOutOfRange)))
    return kopecks < 0 ? -kKopecksOutOfRange : kKopecksOutOfRange;
  return std::llround(kopecks);
}

void PutKopecks(Kopecks value, char* out, int width) {
  size_t places = width > 0 ? static_cast<size_t>(width) : 0;
  char text[32];
  size_t at = sizeof text;
  bool fits = !OutOfRange(value);
  if (fits) {
    // Two digits at a time from a table: a report prints millions of figures.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    auto pair = [&](unsigned long long two) {
      at -= 2;
      std::memcpy(text + at, kPairs + 2 * two, 2);
    };
    unsigned long long size = static_cast<unsigned long long>(value < 0 ? -value : value);
    pair(size % 100);
    text[--at] = '.';
    size /= 100;
    for (; size >= 100; size /= 100) pair(size % 100);
    if (size >= 10)
      pair(size);
    else
      text[--at] = static_cast<char>('0' + size);
    if (value < 0) text[--at] = '-';
    fits = sizeof text - at <= places;
  }
  if (!fits) {
    std::memset(out, '*', places);
    return;
  }
  size_t length = sizeof text - at;
  std::memset(out, ' ', places - length);
  std::memcpy(out + places - length, text + at, length);
}

std::string FormatKopecks(Kopecks value, int width) {
  std::string text(width > 0 ? static_cast<size_t>(width) : 0, ' ');
  PutKopecks(value, text.data(), width);
  return text;
}

LedgerDate RecordDate(const char* text8) { return ParseDate(text8); }

bool OnOrBefore(const LedgerDate& a, const LedgerDate& b) { return CompareDates(a, b); }

}  // namespace debitor
