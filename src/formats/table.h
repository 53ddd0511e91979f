// The streaming table: columns once, then rows one by one, written out as
// CSV for programs, CSV for a Russian spreadsheet, XLSX or ODS.  A writer
// keeps no rows: memory stays the same whatever the number of rows.  Every
// step answers with a result; nothing throws.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace debitor {

enum class CellKind : uint8_t { Text, Flag, Amount, Date };

struct Column {
  std::string_view key;    // the CSV header for programs, e.g. "customer"
  std::string_view title;  // the Russian header (UTF-8) of csv-excel, xlsx and ods
  CellKind kind;           // Amount columns are summed in the totals row
};

// Text: UTF-8 text, trailing blanks already trimmed.  Flag: kopecks holds 0
// or 1.  Amount: kopecks.  Date: year/month/day when valid; a date that is not
// valid has year 0 and text holding it as it stands (UTF-8).
struct Cell {
  CellKind kind = CellKind::Text;
  int64_t kopecks = 0;
  int32_t year = 0, month = 0, day = 0;
  std::string text;
};

Cell TextCell(std::string text);
Cell FlagCell(bool on);
Cell AmountCell(int64_t kopecks);
Cell DateCell(int32_t year, int32_t month, int32_t day);
// A date as it stands in a book, when it is not a valid date.
Cell InvalidDateCell(std::string text);

enum class TableError : uint8_t {
  None,
  UnknownFormat,  // no format of that name
  Open,           // the output could not be opened (error holds errno)
  Write,          // writing the output failed (error holds errno)
  Shape,          // a row whose cells do not match the columns, or a step out of order
  Library,        // the spreadsheet library refused (detail says what)
};

struct TableResult {
  TableError status = TableError::None;
  int error = 0;       // errno, for Open and Write
  std::string detail;  // what failed, for Shape and Library (ASCII)
  bool ok() const { return status == TableError::None; }
};

// What failed, in Russian (UTF-8): "файл не записан: на диске нет места",
// "файл не создаётся: нет доступа", ...; the same bytes under any locale.
std::string DescribeTableResult(const TableResult& result);
// Why alone: "на диске нет места", "нет доступа", ...
std::string TableFailureReason(const TableResult& result);

class TableSink;  // one format's writing, behind the writer

// One format, described by values.
struct TableFormat {
  std::string_view name;       // "csv", "csv-excel", "xlsx", "ods"
  std::string_view extension;  // ".csv", ".xlsx", ...
  bool binary;                 // not for a terminal
  std::string_view caption;    // the choice shown on the screen (UTF-8)
  std::unique_ptr<TableSink> (*make)();
};

// Every table format, in the order the screen offers them.
std::span<const TableFormat> TableFormats();
// The format of that name, or nullptr.
const TableFormat* FindTableFormat(std::string_view name);

// Rows beyond this many on one sheet (the header row counted) go on to the
// next sheet, for xlsx and ods.
inline constexpr uint32_t kSheetRowLimit = 1048576;

class TableWriter {
 public:
  TableWriter();
  ~TableWriter();
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  // Opens the writer on a format name and an output: a file descriptor (the
  // writer does not close it) or a path (created or truncated, mode 0644,
  // closed by Finish).  Binary formats written to a descriptor are built in a
  // private temporary file and copied to it on Finish.
  TableResult OpenFd(std::string_view format, int fd);
  TableResult OpenPath(std::string_view format, const std::string& path);

  // The columns (the writer keeps its own copy of their texts) and the title
  // of the sheet (xlsx, ods; at most 31 characters are used).
  TableResult Begin(std::span<const Column> columns, std::string_view sheet_title);
  // One row, one cell per column, each of its column's kind.
  TableResult Row(std::span<const Cell> cells);
  // The totals row where the format has one, then everything flushed.  After
  // a failure Finish still releases what the writer holds and answers with
  // the first failure.
  TableResult Finish();

  // For tests: rows per sheet, the header row counted (at least 3).
  void SetSheetRowLimit(uint32_t rows);

 private:
  TableResult Fail(TableResult result);
  std::unique_ptr<TableSink> sink_;
  TableResult failed_;
  int state_ = 0;  // 0 closed, 1 opened, 2 begun, 3 finished
  uint32_t sheet_rows_ = kSheetRowLimit;
  size_t columns_ = 0;
  std::unique_ptr<CellKind[]> kinds_;
};

}  // namespace debitor
