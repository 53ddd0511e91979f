// The command line's date reader over random texts: raw bytes, and dates of
// every form with days and months at and past their ends, one character
// sometimes changed, put in or taken out.
//
// Invariants:
// - the reader names a date exactly when this file's own reader does: the
//   whole text is DD.MM.YYYY, DD.MM.YY (a year below 90 is 20YY, else 19YY)
//   or YYYY-MM-DD, digits where digits stand, and the day is a real one of
//   the calendar of std::chrono (29 February only in a leap year), year 1 at
//   the earliest;
// - the date it names is that one; it never crashes whatever the bytes.
// (The command line as a whole is not run here: its commands read and write
// the books of the data directory.)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/command_date.h"
#include "fuzz_support.h"

namespace {

using debitor::fuzz::Check;
using debitor::fuzz::Input;

struct Ymd {
  int y, m, d;
};

bool AllDigits(const std::string& s, size_t from, size_t count) {
  if (from + count > s.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

int Number(const std::string& s, size_t from, size_t count) { return std::stoi(s.substr(from, count)); }

std::optional<Ymd> Reference(const std::string& s) {
  Ymd v{};
  if (s.size() == 10 && AllDigits(s, 0, 4) && s[4] == '-' && AllDigits(s, 5, 2) && s[7] == '-' &&
      AllDigits(s, 8, 2)) {
    v = {Number(s, 0, 4), Number(s, 5, 2), Number(s, 8, 2)};
  } else if ((s.size() == 10 || s.size() == 8) && AllDigits(s, 0, 2) && s[2] == '.' && AllDigits(s, 3, 2) &&
             s[5] == '.' && AllDigits(s, 6, s.size() - 6)) {
    v = {Number(s, 6, s.size() - 6), Number(s, 3, 2), Number(s, 0, 2)};
    if (s.size() == 8) v.y += v.y < 90 ? 2000 : 1900;
  } else {
    return std::nullopt;
  }
  if (v.y < 1 || v.m < 1 || v.m > 12 || v.d < 1 || v.d > 31) return std::nullopt;
  std::chrono::year_month_day day{std::chrono::year{v.y}, std::chrono::month{static_cast<unsigned>(v.m)},
                                  std::chrono::day{static_cast<unsigned>(v.d)}};
  if (!day.ok()) return std::nullopt;
  return v;
}

std::string Formed(Input& in) {
  int y = static_cast<int>(in.Below(10000)), m = static_cast<int>(in.Below(14)),
      d = static_cast<int>(in.Below(33));
  // Years of leap days and their exceptions come often.
  static constexpr int kYears[] = {1900, 2000, 2024, 2025, 2100, 2400, 1, 0, 9999, 1989, 1990};
  if (in.Flag()) y = kYears[in.Below(sizeof kYears / sizeof kYears[0])];
  char buf[32];
  switch (in.Below(3)) {
    case 0: std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y); break;
    case 1: std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", d, m, y % 100); break;
    default: std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d); break;
  }
  std::string s = buf;
  switch (in.Below(4)) {
    case 0: s[in.Below(static_cast<uint32_t>(s.size()))] = static_cast<char>(in.Byte()); break;
    case 1: s.insert(in.Below(static_cast<uint32_t>(s.size() + 1)), 1, static_cast<char>(in.Byte())); break;
    case 2: s.erase(in.Below(static_cast<uint32_t>(s.size())), 1); break;
    default: break;
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  while (!in.Empty()) {
    std::string text = in.Flag() ? in.Bytes(16) : Formed(in);
    std::optional<debitor::CommandDate> got = debitor::ParseCommandDate(text);
    std::optional<Ymd> want = Reference(text);
    Check(got.has_value() == want.has_value(), want ? "a date was not read" : "a text that names no date was read",
          text);
    if (got) {
      Check(got->Year == want->y && got->Month == want->m && got->Day == want->d, "a date read as another",
            text + " as " + std::to_string(got->Day) + "." + std::to_string(got->Month) + "." +
                std::to_string(got->Year));
    }
  }
  return 0;
}
