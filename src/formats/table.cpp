/*
 * Drives one table through the sink of its format: the name picks an entry of kFormats, whose make
 * function builds the sink, and each writer step checks order and shape before passing the call
 * on. state_ goes to 1 on an open, to 2 on Begin and to 3 on Finish. The first failure stays in
 * failed_; from then on Begin and Row refuse, while Finish still lets the sink release what it
 * holds. The rest builds cells and results and puts a failure into words.
 */
#include "formats/table.h"

#include <cerrno>
#include <charconv>

#include "formats/sink.h"

namespace debitor {
namespace {

// Names are compared whole, so "csv" does not match "csv-excel" although that entry comes first.
// The array is static, so pointers and spans into it stay valid for the whole run.
constexpr TableFormat kFormats[] = {
    {"csv-excel", ".csv", false, "CSV для Excel", MakeCsvExcelSink},
    {"csv", ".csv", false, "CSV", MakeCsvSink},
    {"xlsx", ".xlsx", true, "XLSX", MakeXlsxSink},
    {"ods", ".ods", true, "ODS", MakeOdsSink},
};

TableResult ShapeFailure(std::string detail) { return {TableError::Shape, 0, std::move(detail)}; }

}  // namespace

Cell TextCell(std::string text) {
  Cell cell;
  cell.kind = CellKind::Text;
  cell.text = std::move(text);
  return cell;
}

Cell FlagCell(bool on) {
  Cell cell;
  cell.kind = CellKind::Flag;
  cell.kopecks = on ? 1 : 0;
  return cell;
}

Cell AmountCell(int64_t kopecks) {
  Cell cell;
  cell.kind = CellKind::Amount;
  cell.kopecks = kopecks;
  return cell;
}

Cell DateCell(int32_t year, int32_t month, int32_t day) {
  Cell cell;
  cell.kind = CellKind::Date;
  cell.year = year;
  cell.month = month;
  cell.day = day;
  return cell;
}

// year stays 0, which XlsxSink takes as the sign to write the text instead of a day number. The
// kind is still Date, so the cell passes the check of a date column.
Cell InvalidDateCell(std::string text) {
  Cell cell;
  cell.kind = CellKind::Date;
  cell.text = std::move(text);
  return cell;
}

TableResult WriteFailure(int error) { return {TableError::Write, error, {}}; }
TableResult OpenFailure(int error) { return {TableError::Open, error, {}}; }
TableResult LibraryFailure(std::string detail) { return {TableError::Library, 0, std::move(detail)}; }

namespace {

// Fixed wording instead of strerror, whose text follows the locale. An errno that is not listed
// keeps its number in the message.
std::string SystemReason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "на диске нет места";
    case EACCES:
    case EPERM:
      return "нет доступа";
    case EROFS:
      return "диск только для чтения";
    case ENOENT:
    case ENOTDIR:
      return "нет такого каталога";
    case EISDIR:
      return "это каталог";
    case EFBIG:
      return "файл слишком велик";
    case ENAMETOOLONG:
      return "слишком длинное имя";
    case EIO:
      return "ошибка ввода-вывода";
    default: {
      char digits[16];
      auto end = std::to_chars(digits, digits + sizeof digits, error).ptr;
      return "системная ошибка " + std::string(digits, end);
    }
  }
}

}  // namespace

std::string TableFailureReason(const TableResult& result) {
  switch (result.status) {
    case TableError::None:
      return "готово";
    case TableError::UnknownFormat:
      return "неизвестный формат";
    case TableError::Open:
    case TableError::Write:
      return SystemReason(result.error);
    case TableError::Shape:
      return "ошибка в таблице: " + result.detail;
    case TableError::Library:
      return "ошибка записи таблицы: " + result.detail;
  }
  return {};
}

std::string DescribeTableResult(const TableResult& result) {
  switch (result.status) {
    case TableError::Open:
      return "файл не создаётся: " + TableFailureReason(result);
    case TableError::Write:
      return "файл не записан: " + TableFailureReason(result);
    default:
      return TableFailureReason(result);
  }
}

std::span<const TableFormat> TableFormats() { return kFormats; }

const TableFormat* FindTableFormat(std::string_view name) {
  for (const TableFormat& format : kFormats) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

TableWriter::TableWriter() = default;
// A writer dropped before Finish still has its sink release what it holds, but as failed, so
// XlsxSink writes no totals and copies nothing to the descriptor.
TableWriter::~TableWriter() {
  if (sink_ && state_ != 3) sink_->Finish(true);
}

// Remembers only the first failure but returns the one given, so a later error is reported for its
// own step while Finish still answers with the original cause.
TableResult TableWriter::Fail(TableResult result) {
  if (failed_.ok()) failed_ = result;
  return result;
}

TableResult TableWriter::OpenFd(std::string_view format, int fd) {
  if (state_ != 0) return Fail(ShapeFailure("the writer is already open"));
  const TableFormat* found = FindTableFormat(format);
  if (!found) return Fail({TableError::UnknownFormat, 0, std::string(format)});
  sink_ = found->make();
  TableResult result = sink_->OpenFd(fd);
  // The sink stays in place with state_ at 0, so that Finish or the destructor can release it.
  if (!result.ok()) return Fail(result);
  state_ = 1;
  return result;
}

TableResult TableWriter::OpenPath(std::string_view format, const std::string& path) {
  if (state_ != 0) return Fail(ShapeFailure("the writer is already open"));
  const TableFormat* found = FindTableFormat(format);
  if (!found) return Fail({TableError::UnknownFormat, 0, std::string(format)});
  sink_ = found->make();
  TableResult result = sink_->OpenPath(path);
  if (!result.ok()) {
    // With no sink left, Finish goes straight to failed_ and the destructor has nothing to
    // release.
    sink_.reset();
    return Fail(result);
  }
  state_ = 1;
  return result;
}

// Has an effect only before Begin, which hands the value to the sink. At 3 the header takes row 0
// and leaves rows 1 and 2.
void TableWriter::SetSheetRowLimit(uint32_t rows) { sheet_rows_ = rows < 3 ? 3 : rows; }

TableResult TableWriter::Begin(std::span<const Column> columns, std::string_view sheet_title) {
  if (!failed_.ok()) return failed_;
  if (state_ != 1) return Fail(ShapeFailure("columns given out of order"));
  if (columns.empty()) return Fail(ShapeFailure("a table needs a column"));
  std::vector<SinkColumn> copy;
  copy.reserve(columns.size());
  // copy lives only until Begin returns, so the check in Row needs its own list of kinds.
  kinds_ = std::make_unique<CellKind[]>(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    copy.push_back({std::string(columns[i].key), std::string(columns[i].title), columns[i].kind});
    kinds_[i] = columns[i].kind;
  }
  columns_ = columns.size();
  state_ = 2;
  TableResult result = sink_->Begin(copy, sheet_title, sheet_rows_);
  return result.ok() ? result : Fail(result);
}

// The checks come before the sink is called, so a misshapen row is never half written. It still
// ends the table: with three columns, a row of two cells sets failed_, and the next correct row
// gets that same failure back.
TableResult TableWriter::Row(std::span<const Cell> cells) {
  if (!failed_.ok()) return failed_;
  if (state_ != 2) return Fail(ShapeFailure("a row given out of order"));
  if (cells.size() != columns_) return Fail(ShapeFailure("a row with a different number of cells"));
  for (size_t i = 0; i < columns_; ++i) {
    if (cells[i].kind != kinds_[i]) return Fail(ShapeFailure("a cell of another kind than its column"));
  }
  TableResult result = sink_->Row(cells);
  return result.ok() ? result : Fail(result);
}

TableResult TableWriter::Finish() {
  if (state_ == 3) return failed_.ok() ? ShapeFailure("finished twice") : failed_;
  if (!sink_) return failed_.ok() ? Fail(ShapeFailure("finished before it was opened")) : failed_;
  bool begun = state_ == 2;
  if (!begun && failed_.ok()) Fail(ShapeFailure("finished before the columns were given"));
  // Set before the sink finishes, so that a second call stops at the first line. An earlier
  // failure wins over whatever the sink answers here.
  state_ = 3;
  TableResult result = sink_->Finish(!failed_.ok());
  sink_.reset();
  if (!failed_.ok()) return failed_;
  return result.ok() ? result : Fail(result);
}

}  // namespace debitor
