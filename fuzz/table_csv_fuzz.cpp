// The CSV table writers over random tables: random columns of every kind and
// random rows (Cyrillic and other letters, quotes, commas, semicolons, CR,
// LF, NUL, bytes that are not UTF-8, amounts at the edges of 64 bits, dates
// valid and not) written as `csv` and as `csv-excel`, and the file read back
// by a strict RFC 4180 reader of this file's own.
//
// Invariants:
// - the file reads back as exactly one header record and one record per row
//   (csv-excel: and the totals row), every record with one field per column,
//   records ended by LF (csv) or CR LF (csv-excel), no blank line and no bare
//   CR or LF outside a quoted field;
// - each field is the cell as this file spells it: the text as it stands
//   (csv) or in CP1251 (csv-excel), a character CP1251 lacks and a byte that
//   is not UTF-8 written as '?'; flags 0/1; amounts as rubles, a point (csv)
//   or a comma (csv-excel) and two digits of kopecks; dates YYYY-MM-DD (csv)
//   or DD.MM.YYYY (csv-excel), a date that is not valid as its text;
// - the csv-excel totals row holds "Итого" first, then for each amount
//   column the sum of its kopecks added up here in 128 bits, nothing in the
//   other columns; a column whose running sum leaves 64 bits fails that row
//   (the writer then answers with the failure) and nothing is claimed of the
//   file.
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "formats/table.h"
#include "fuzz_support.h"

namespace {

using debitor::CellKind;
using debitor::fuzz::Check;
using debitor::fuzz::Fail;
using debitor::fuzz::Input;
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;

// A piece of text: its UTF-8 bytes and the CP1251 bytes it must become.
struct Piece {
  const char* utf8;
  const char* cp1251;
  size_t utf8Size;  // NUL counted
};

constexpr Piece kPieces[] = {
    {"a", "a", 1},
    {"Z", "Z", 1},
    {" ", " ", 1},
    {"7", "7", 1},
    {",", ",", 1},
    {";", ";", 1},
    {"\"", "\"", 1},
    {"\n", "\n", 1},
    {"\r", "\r", 1},
    {"\0", "\0", 1},
    {"\t", "\t", 1},
    {"\xD0\x90", "\xC0", 2},          // А
    {"\xD1\x8F", "\xFF", 2},          // я
    {"\xD0\x81", "\xA8", 2},          // Ё
    {"\xD1\x91", "\xB8", 2},          // ё
    {"\xD0\x96", "\xC6", 2},          // Ж
    {"\xE2\x84\x96", "\xB9", 3},      // №
    {"\xE2\x82\xAC", "\x88", 3},      // €
    {"\xC2\xAB", "\xAB", 2},          // «
    {"\xE2\x80\x94", "\x97", 3},      // —
    {"\xC3\xA9", "?", 2},             // é: not in CP1251
    {"\xE4\xB8\xAD", "?", 3},         // a CJK letter
    {"\xF0\x9F\x98\x80", "?", 4},     // beyond 16 bits
    {"\xFF", "?", 1},                 // never a UTF-8 byte
    {"\x80", "?", 1},                 // a continuation without a lead
};
constexpr uint32_t kPieceCount = sizeof kPieces / sizeof kPieces[0];

struct Text {
  std::string utf8, cp1251;
};

Text RandomText(Input& in, uint32_t maxPieces) {
  Text t;
  uint32_t n = in.Below(maxPieces + 1);
  for (uint32_t i = 0; i < n; ++i) {
    const Piece& p = kPieces[in.Below(kPieceCount)];
    t.utf8.append(p.utf8, p.utf8Size);
    t.cp1251.append(p.cp1251, p.cp1251[0] == '\0' ? 1 : std::char_traits<char>::length(p.cp1251));
  }
  return t;
}

int64_t RandomAmount(Input& in) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  switch (in.Below(10)) {
    case 0: return kMax;
    case 1: return kMin;
    case 2: return kMax - static_cast<int64_t>(in.Below(200));
    case 3: return kMin + static_cast<int64_t>(in.Below(200));
    case 4: return 0;
    case 5: return static_cast<int64_t>(in.Below(201)) - 100;
    default: {
      uint64_t v = 0;
      for (int i = 0; i < 8; ++i) v = (v << 8) | in.Byte();
      return static_cast<int64_t>(v >> in.Below(64));
    }
  }
}

// Rubles, the point and two digits, from the magnitude in 128 bits.
std::string Spell(Wide kopecks, char point) {
  std::string s;
  UWide m = kopecks < 0 ? static_cast<UWide>(-kopecks) : static_cast<UWide>(kopecks);
  UWide rubles = m / 100;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rubles % 10)));
    rubles /= 10;
  } while (rubles != 0);
  if (kopecks < 0) s += '-';
  s += digits;
  s += point;
  int cents = static_cast<int>(m % 100);
  s += static_cast<char>('0' + cents / 10);
  s += static_cast<char>('0' + cents % 10);
  return s;
}

std::string Digits(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// The strict reader: records of fields; false with why when the bytes are
// not such a file.
bool ReadCsv(const std::string& s, char sep, bool crlf, std::vector<std::vector<std::string>>& records,
             std::string& why) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t start = i;
    std::vector<std::string> record;
    for (;;) {
      std::string field;
      if (i < s.size() && s[i] == '"') {
        ++i;
        for (;;) {
          if (i >= s.size()) {
            why = "a quoted field without its closing quote";
            return false;
          }
          if (s[i] == '"') {
            if (i + 1 < s.size() && s[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          field += s[i++];
        }
      } else {
        while (i < s.size() && s[i] != sep && s[i] != '"' && s[i] != '\r' && s[i] != '\n') field += s[i++];
        if (i < s.size() && s[i] == '"') {
          why = "a quote inside an unquoted field";
          return false;
        }
      }
      record.push_back(field);
      if (i < s.size() && s[i] == sep) {
        ++i;
        continue;
      }
      break;
    }
    const bool blank = i == start;
    if (crlf) {
      if (s.compare(i, 2, "\r\n") != 0) {
        why = "a record not ended by CR LF at byte " + std::to_string(i);
        return false;
      }
      i += 2;
    } else {
      if (i >= s.size() || s[i] != '\n') {
        why = "a record not ended by LF at byte " + std::to_string(i);
        return false;
      }
      i += 1;
    }
    if (blank) {
      why = "a blank line, which readers take for no record";
      return false;
    }
    records.push_back(std::move(record));
  }
  return true;
}

std::string Show(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  debitor::fuzz::EnterWorkDirectory();
  debitor::fuzz::ClearWorkDirectory();
  Input in(data, size);
  const bool excel = in.Flag();
  const char sep = excel ? ';' : ',';
  const char point = excel ? ',' : '.';

  const uint32_t ncols = 1 + in.Below(6);
  std::vector<std::string> keys, titlesUtf8, titlesCp;
  std::vector<debitor::Column> columns;
  std::vector<CellKind> kinds;
  for (uint32_t c = 0; c < ncols; ++c) {
    kinds.push_back(static_cast<CellKind>(in.Below(4)));
    keys.push_back("k" + std::to_string(c));
    Text t = RandomText(in, 4);
    titlesUtf8.push_back("\xD0\x96" + t.utf8);  // never empty
    titlesCp.push_back("\xC6" + t.cp1251);
  }
  for (uint32_t c = 0; c < ncols; ++c) columns.push_back({keys[c], titlesUtf8[c], kinds[c]});

  debitor::TableWriter writer;
  const std::string path = "table.csv";
  debitor::TableResult r = writer.OpenPath(excel ? "csv-excel" : "csv", path);
  Check(r.ok(), "the writer could not open its file");
  r = writer.Begin(columns, "sheet");
  Check(r.ok(), "the columns were refused", r.detail);

  std::vector<std::vector<std::string>> expected;
  {
    std::vector<std::string> header;
    for (uint32_t c = 0; c < ncols; ++c) header.push_back(excel ? titlesCp[c] : keys[c]);
    expected.push_back(header);
  }
  std::vector<Wide> sums(ncols, 0);
  bool overflowed = false;
  const uint32_t nrows = in.Below(9);
  for (uint32_t row = 0; row < nrows && !overflowed; ++row) {
    std::vector<debitor::Cell> cells;
    std::vector<std::string> fields;
    for (uint32_t c = 0; c < ncols; ++c) {
      switch (kinds[c]) {
        case CellKind::Text: {
          Text t = RandomText(in, 6);
          cells.push_back(debitor::TextCell(t.utf8));
          fields.push_back(excel ? t.cp1251 : t.utf8);
          break;
        }
        case CellKind::Flag: {
          bool on = in.Flag();
          cells.push_back(debitor::FlagCell(on));
          fields.push_back(on ? "1" : "0");
          break;
        }
        case CellKind::Amount: {
          int64_t k = RandomAmount(in);
          cells.push_back(debitor::AmountCell(k));
          fields.push_back(Spell(k, point));
          sums[c] += k;
          if (sums[c] > std::numeric_limits<int64_t>::max() || sums[c] < std::numeric_limits<int64_t>::min())
            overflowed = true;
          break;
        }
        case CellKind::Date: {
          if (in.Below(4) == 0) {
            Text t = RandomText(in, 6);
            cells.push_back(debitor::InvalidDateCell(t.utf8));
            fields.push_back(excel ? t.cp1251 : t.utf8);
          } else {
            int y = 1 + static_cast<int>(in.Below(9999)), m = 1 + static_cast<int>(in.Below(12)),
                d = 1 + static_cast<int>(in.Below(28));
            cells.push_back(debitor::DateCell(y, m, d));
            fields.push_back(excel ? Digits(d, 2) + "." + Digits(m, 2) + "." + Digits(y, 4)
                                   : Digits(y, 4) + "-" + Digits(m, 2) + "-" + Digits(d, 2));
          }
          break;
        }
      }
    }
    r = writer.Row(cells);
    if (excel && overflowed) {
      Check(!r.ok(), "a row whose column sum leaves 64 bits was accepted");
    } else {
      Check(r.ok(), "a row was refused", r.detail);
      expected.push_back(fields);
    }
  }
  r = writer.Finish();
  if (excel && overflowed) {
    Check(!r.ok(), "the writer finished well after a failed row");
    return 0;
  }
  Check(r.ok(), "the writer did not finish", r.detail);
  if (excel) {
    std::vector<std::string> totals;
    for (uint32_t c = 0; c < ncols; ++c) {
      if (c == 0) {
        totals.push_back("\xC8\xF2\xEE\xE3\xEE");  // Итого in CP1251
      } else {
        totals.push_back(kinds[c] == CellKind::Amount ? Spell(sums[c], point) : std::string());
      }
    }
    expected.push_back(totals);
  }

  const std::string bytes = debitor::fuzz::ReadFile(path);
  std::vector<std::vector<std::string>> records;
  std::string why;
  if (!ReadCsv(bytes, sep, excel, records, why)) Fail("the file is not CSV", why + ": " + Show(bytes));
  Check(records.size() == expected.size(), "the file holds another number of records",
        std::to_string(records.size()) + " for " + std::to_string(expected.size()) + ": " + Show(bytes));
  for (size_t i = 0; i < records.size(); ++i) {
    Check(records[i].size() == expected[i].size(), "a record holds another number of fields",
          "record " + std::to_string(i) + ": " + Show(bytes));
    for (size_t c = 0; c < records[i].size(); ++c)
      Check(records[i][c] == expected[i][c], "a field reads back otherwise",
            "record " + std::to_string(i) + " field " + std::to_string(c) + ": " + Show(records[i][c]) +
                " for " + Show(expected[i][c]));
  }
  return 0;
}
