// What the spreadsheet formats share: rows placed on sheets of a bounded
// number of rows (the header row on each, the totals row at the very end),
// the sheets' names, the widths that fit the texts, the sums of the Amount
// columns in kopecks, and the SUM formula over every sheet.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sink.h"

namespace debitor {

class SheetPlan {
 public:
  void Start(const std::vector<SinkColumn>& columns, std::string_view title, uint32_t sheet_rows);

  const std::vector<SinkColumn>& columns() const { return columns_; }
  // True when the next row does not fit on the current sheet (or there is
  // none yet); then OpenSheet names the next one.
  bool SheetFull() const { return names_.empty() || row_ >= limit_; }
  const std::string& OpenSheet();
  // The 0-based row on the current sheet that the next row takes (counted
  // as taken), the header row being row 0.
  uint32_t TakeRow();
  // The same for the totals row, which is no data row.
  uint32_t TakeTotalsRow() { return row_++; }
  size_t sheets() const { return names_.size(); }
  const std::string& sheet_name(size_t i) const { return names_[i]; }

  // Measures and sums one data row; false when a sum overflows.
  bool Account(std::span<const Cell> cells);
  int64_t sum(size_t column) const { return sums_[column]; }
  bool any_rows() const { return data_rows_ > 0; }
  // Column widths in characters, the header counted.
  double Width(size_t column) const;

  // The SUM of an Amount column over the data rows of every sheet, as Excel
  // writes it ("=SUM(E2:E9)", "=SUM('A'!E2:E1048576,'A (2)'!E2:E3)") or as
  // OpenDocument does ("of:=SUM([.E2:.E9])", with ';' between ranges).
  std::string ExcelSum(size_t column) const;
  std::string OdfSum(size_t column) const;

  // A column's letters: 0 -> A, 25 -> Z, 26 -> AA.
  static std::string ColumnLetters(size_t column);

 private:
  std::vector<SinkColumn> columns_;
  std::string base_;
  uint32_t limit_ = 0;
  uint32_t row_ = 0;
  std::vector<std::string> names_;
  std::vector<uint32_t> sheet_data_rows_;
  uint64_t data_rows_ = 0;
  std::vector<size_t> widths_;
  std::vector<int64_t> sums_;
};

// Characters of the amount as "# ##0,00" shows it.
size_t AmountWidth(int64_t kopecks);
// The longest line of a text, in characters.
size_t TextWidth(std::string_view utf8);
// Text fit for an XML document: a malformed UTF-8 byte becomes U+FFFD and a
// control character other than tab, LF and CR becomes '?'.
std::string XmlSafeText(std::string_view utf8);

}  // namespace debitor
