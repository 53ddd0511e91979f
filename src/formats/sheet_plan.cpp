/*
 * Keeps the figures a workbook needs beyond its cells: sheet names, rows per sheet, column widths
 * and sums. Start resets them all, OpenSheet begins a sheet, and for each row Account widens the
 * columns and adds to the sums while TakeRow counts the row on the current sheet. Once the rows
 * are done, Width and the two formula builders read what was gathered. The free functions at the
 * end measure and clean text for it and for the writers.
 */
#include "formats/sheet_plan.h"

#include <algorithm>

#include "common/cp866.h"
#include "formats/text_fields.h"

namespace debitor {
namespace {

constexpr size_t kSheetNameLimit = 31;  // what Excel takes
constexpr double kWidestColumn = 80;

// The first count characters of UTF-8 text.
std::string FirstCharacters(std::string_view utf8, size_t count) {
  size_t at = 0;
  // Steps by whole code points, so the cut never falls inside a character.
  for (size_t n = 0; n < count && at < utf8.size(); ++n) NextCodePoint(utf8, at);
  return std::string(utf8.substr(0, at));
}

// A sheet name that Excel and Calc take: no []:*?/\ and no quote at an end.
std::string SheetBase(std::string_view title) {
  std::string clean;
  for (size_t at = 0; at < title.size();) {
    char32_t code = NextCodePoint(title, at);
    bool banned = code < 0x20 || code == '[' || code == ']' || code == ':' || code == '*' || code == '?' ||
                  code == '/' || code == '\\' || code == 0xFFFD;
    // One character for one: "a/b" becomes "a_b".
    AppendUtf8(clean, banned ? U'_' : code);
  }
  while (!clean.empty() && (clean.front() == '\'' || clean.front() == ' ')) clean.erase(0, 1);
  while (!clean.empty() && (clean.back() == '\'' || clean.back() == ' ')) clean.pop_back();
  if (clean.empty()) clean = "Лист";
  return clean;
}

// A quote inside the name is doubled, as formulas want: Bob's becomes 'Bob''s'.
std::string Quoted(const std::string& name) {
  std::string out = "'";
  for (char c : name) {
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  return out + "'";
}

}  // namespace

void SheetPlan::Start(const std::vector<SinkColumn>& columns, std::string_view title, uint32_t sheet_rows) {
  columns_ = columns;
  base_ = SheetBase(title);
  limit_ = sheet_rows;
  row_ = 0;
  names_.clear();
  sheet_data_rows_.clear();
  data_rows_ = 0;
  widths_.assign(columns.size(), 0);
  sums_.assign(columns.size(), 0);
  for (size_t i = 0; i < columns.size(); ++i) {
    // A bold header is about a tenth wider than its characters.
    widths_[i] = (TextWidth(columns[i].title) * 11 + 9) / 10;
    // A date takes ten characters, as in 31.12.2024.
    if (columns[i].kind == CellKind::Date) widths_[i] = std::max<size_t>(widths_[i], 10);
  }
  if (!columns.empty()) widths_[0] = std::max<size_t>(widths_[0], 5);  // «Итого»
}

const std::string& SheetPlan::OpenSheet() {
  std::string name;
  if (names_.empty()) {
    name = FirstCharacters(base_, kSheetNameLimit);
  } else {
    std::string suffix = " (" + std::to_string(names_.size() + 1) + ")";
    // The base is shortened, not the suffix: " (2)" takes 4 of the 31 characters and leaves 27.
    // The suffix is ASCII, so its size in bytes is its length in characters.
    name = FirstCharacters(base_, kSheetNameLimit - suffix.size()) + suffix;
  }
  names_.push_back(name);
  sheet_data_rows_.push_back(0);
  row_ = 1;  // after the header row
  return names_.back();
}

uint32_t SheetPlan::TakeRow() {
  // The returned row counts from 0 with the header at 0, so the first data row is 1, which a
  // spreadsheet calls row 2.
  if (row_ > 0) ++sheet_data_rows_.back();
  return row_++;
}

bool SheetPlan::Account(std::span<const Cell> cells) {
  ++data_rows_;
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& cell = cells[i];
    size_t width = 1;
    switch (cell.kind) {
      case CellKind::Text:
        width = TextWidth(cell.text);
        break;
      case CellKind::Flag:
        break;
      case CellKind::Amount:
        // After a false the table has to be given up: the row count and the sums already changed
        // are not put back.
        if (__builtin_add_overflow(sums_[i], cell.kopecks, &sums_[i])) return false;
        width = AmountWidth(cell.kopecks);
        break;
      case CellKind::Date:
        width = cell.year == 0 ? TextWidth(cell.text) : 10;
        break;
    }
    widths_[i] = std::max(widths_[i], width);
  }
  return true;
}

double SheetPlan::Width(size_t column) const {
  size_t width = widths_[column];
  if (columns_[column].kind == CellKind::Amount) {
    // A total can be wider than every amount above it: twice 600,00 is 6 characters wide, but 1
    // 200,00 takes 8.
    width = std::max(width, AmountWidth(sums_[column]));
  }
  return std::min(static_cast<double>(width) + 2, kWidestColumn);
}

std::string SheetPlan::ColumnLetters(size_t column) {
  std::string letters;
  // There is no zero digit, hence the n - 1: column 25 is Z, and 26 gives n = 27, then n = 1, so
  // AA.
  for (size_t n = column + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters;
}

std::string SheetPlan::ExcelSum(size_t column) const {
  std::string letters = ColumnLetters(column);
  std::string ranges;
  size_t used = 0;
  for (uint32_t rows : sheet_data_rows_) used += rows > 0 ? 1 : 0;
  for (size_t sheet = 0; sheet < names_.size(); ++sheet) {
    uint32_t rows = sheet_data_rows_[sheet];
    if (rows == 0) continue;
    if (!ranges.empty()) ranges += ",";
    // Only a sum over one sheet that is the totals row's own is written
    // without the sheet's name.
    if (used > 1 || sheet + 1 != names_.size()) ranges += Quoted(names_[sheet]) + "!";
    ranges += letters + "2:" + letters + std::to_string(rows + 1);
  }
  return "=SUM(" + ranges + ")";
}

// Sheets without data are skipped, and the last sheet, which holds the totals, goes unnamed.
// Column 1 with 3 rows on T and 2 on the last sheet gives of:=SUM([$'T'.B2:.B4];[.B2:.B3]).
std::string SheetPlan::OdfSum(size_t column) const {
  std::string letters = ColumnLetters(column);
  std::string ranges;
  for (size_t sheet = 0; sheet < names_.size(); ++sheet) {
    uint32_t rows = sheet_data_rows_[sheet];
    if (rows == 0) continue;
    if (!ranges.empty()) ranges += ";";
    ranges += '[';
    if (sheet + 1 != names_.size()) {
      ranges += '$';
      ranges += Quoted(names_[sheet]);
    }
    ranges += '.';
    ranges += letters;
    ranges += "2:.";
    ranges += letters;
    ranges += std::to_string(rows + 1);
    ranges += ']';
  }
  return "of:=SUM(" + ranges + ")";
}

size_t AmountWidth(int64_t kopecks) {
  std::string text;
  AppendAmount(text, kopecks, ',');
  // Leaves out the comma, two decimals and a minus; every three digits then add a separator:
  // -1234567,89 has 11 characters and 7 digits, so 13.
  size_t digits = text.size() - 3 - (kopecks < 0 ? 1 : 0);
  return text.size() + (digits - 1) / 3;
}

size_t TextWidth(std::string_view utf8) {
  size_t widest = 0;
  size_t from = 0;
  for (;;) {
    size_t end = utf8.find('\n', from);
    std::string_view line = utf8.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
    widest = std::max(widest, CharacterCount(line));
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  return widest;
}

std::string XmlSafeText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    char32_t code = NextCodePoint(utf8, at);
    // XML 1.0 cannot hold these characters even escaped, and one of them would make the whole
    // document unreadable.
    if ((code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0xFFFE || code == 0xFFFF) {
      code = '?';
    }
    AppendUtf8(out, code);
  }
  return out;
}

}  // namespace debitor
