// XLSX through libxlsxwriter in its constant-memory mode: each row goes to
// the library's temporary file as it comes, so memory does not grow with the
// rows.  Amounts are numbers formatted "#,##0.00" (shown "# ##0,00" in a
// Russian spreadsheet), dates are day numbers formatted as dates, headers are
// bold and frozen, and the totals row holds SUM formulas with their results.
#include <xlsxwriter.h>

#include <cerrno>

#include "formats/quiet_stderr.h"
#include "formats/sheet_plan.h"
#include "formats/temp_file.h"
#include "formats/text_fields.h"

namespace debitor {
namespace {

// Begin makes the workbook and its first sheet, Row asks plan_ for a place and writes the cells
// there, and Finish adds totals and widths and closes the book. The sheets and formats belong to
// book_, so their pointers die with it. book_ is set to null as soon as it is closed or freed,
// which keeps the destructor from freeing it twice.
class XlsxSink final : public TableSink {
 public:
  ~XlsxSink() override {
    if (book_) lxw_workbook_free(book_);
  }

  // The library writes to a path, so the workbook is built in temp_ and the descriptor is only
  // remembered. fd_ at 0 or above is what later tells Finish to copy.
  TableResult OpenFd(int fd) override {
    int error = temp_.Create("debitor-xlsx");
    if (error) return OpenFailure(error);
    fd_ = fd;
    path_ = temp_.path();
    return {};
  }

  // fd_ stays -1, so Finish copies nothing. The probe yields an errno at once, whereas the library
  // opens the output file only when the workbook is closed.
  TableResult OpenPath(const std::string& path) override {
    int error = ProbeWritable(path);
    if (error) return OpenFailure(error);
    path_ = path;
    return {};
  }

  TableResult Begin(const std::vector<SinkColumn>& columns, std::string_view title, uint32_t sheet_rows) override {
    plan_.Start(columns, title, sheet_rows);
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one is begun, so rows must be written from top to
    // bottom; the row numbers taken from plan_ only grow within a sheet.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    {
      QuietStderr quiet;
      book_ = workbook_new_opt(path_.c_str(), &options);
    }
    if (!book_) return LibraryFailure("the workbook could not be made");
    bold_ = workbook_add_format(book_);
    format_set_bold(bold_);
    amount_ = workbook_add_format(book_);
    format_set_num_format(amount_, "#,##0.00");
    bold_amount_ = workbook_add_format(book_);
    format_set_num_format(bold_amount_, "#,##0.00");
    format_set_bold(bold_amount_);
    date_ = workbook_add_format(book_);
    format_set_num_format(date_, "dd.mm.yyyy");
    // Opening the first sheet here gives a table without rows its header too.
    return NewSheet();
  }

  // With a limit of 3, rows 1 and 2 fill a sheet, and the third data row opens the next sheet and
  // takes row 1 there. Account runs before any cell is written, so a row that overflows a sum
  // leaves nothing behind.
  TableResult Row(std::span<const Cell> cells) override {
    if (plan_.SheetFull()) {
      TableResult result = NewSheet();
      if (!result.ok()) return result;
    }
    if (!plan_.Account(cells)) return LibraryFailure("the sum of a column is beyond 64 bits of kopecks");
    lxw_row_t row = plan_.TakeRow();
    for (size_t i = 0; i < cells.size(); ++i) {
      const Cell& cell = cells[i];
      auto col = static_cast<lxw_col_t>(i);
      lxw_error error = LXW_NO_ERROR;
      switch (cell.kind) {
        case CellKind::Text:
          // An empty text leaves the cell out altogether.
          if (!cell.text.empty()) error = worksheet_write_string(sheet_, row, col, XmlSafeText(cell.text).c_str(), nullptr);
          break;
        case CellKind::Flag:
          error = worksheet_write_number(sheet_, row, col, cell.kopecks != 0 ? 1 : 0, nullptr);
          break;
        case CellKind::Amount:
          // Only the written value is a double: 123456 kopecks become 1234.56. The sums are added
          // up in whole kopecks by plan_.
          error = worksheet_write_number(sheet_, row, col, static_cast<double>(cell.kopecks) / 100.0, amount_);
          break;
        case CellKind::Date:
          if (cell.year == 0) {
            error = worksheet_write_string(sheet_, row, col, XmlSafeText(cell.text).c_str(), nullptr);
          } else {
            error = worksheet_write_number(sheet_, row, col,
                                           static_cast<double>(SpreadsheetDay(cell.year, cell.month, cell.day)),
                                           date_);
          }
          break;
      }
      if (error != LXW_NO_ERROR) return LibraryFailure(lxw_strerror(error));
    }
    return {};
  }

  // The order matters. Totals may add a sheet, so it comes before the widths are set; closing
  // writes the file out, so it comes before the copy; and the temporary file goes last, on success
  // and failure alike.
  TableResult Finish(bool failed) override {
    TableResult result;
    if (!failed && book_) result = Totals();
    if (!failed && book_ && result.ok()) {
      for (size_t s = 0; s < sheets_.size(); ++s) {
        for (size_t i = 0; i < plan_.columns().size(); ++i) {
          auto col = static_cast<lxw_col_t>(i);
          worksheet_set_column(sheets_[s], col, col, plan_.Width(i), nullptr);
        }
      }
    }
    if (book_ && failed) {
      // Freeing without closing writes no workbook, so a path is left with the empty file from
      // ProbeWritable.
      lxw_workbook_free(book_);
      book_ = nullptr;
    }
    if (book_) {
      QuietStderr quiet;
      // Cleared so that an old errno is not taken for the cause. Only the disk errors listed below
      // become Write failures; otherwise the library's own message is given.
      errno = 0;
      lxw_error error = workbook_close(book_);
      book_ = nullptr;
      if (error != LXW_NO_ERROR && result.ok()) {
        int cause = errno;
        result = (cause == ENOSPC || cause == EDQUOT || cause == EFBIG || cause == EIO)
                     ? WriteFailure(cause)
                     : LibraryFailure(lxw_strerror(error));
      }
    }
    if (!failed && result.ok() && fd_ >= 0) {
      int error = CopyFileTo(temp_.path(), fd_);
      if (error) result = WriteFailure(error);
    }
    temp_.Remove();
    return result;
  }

 private:
  // Begin, Row and Totals all add sheets through here, so each one gets the frozen header and a
  // place in sheets_, which Finish walks to set the widths.
  TableResult NewSheet() {
    const std::string& name = plan_.OpenSheet();
    {
      QuietStderr quiet;
      sheet_ = workbook_add_worksheet(book_, name.c_str());
    }
    if (!sheet_) return LibraryFailure("a sheet could not be added");
    sheets_.push_back(sheet_);
    worksheet_freeze_panes(sheet_, 1, 0);
    for (size_t i = 0; i < plan_.columns().size(); ++i) {
      lxw_error error = worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(i),
                                               XmlSafeText(plan_.columns()[i].title).c_str(), bold_);
      if (error != LXW_NO_ERROR) return LibraryFailure(lxw_strerror(error));
    }
    return {};
  }

  TableResult Totals() {
    // When the last data row has filled its sheet, the totals row moves to a new one, below a
    // header of its own.
    if (plan_.SheetFull()) {
      TableResult result = NewSheet();
      if (!result.ok()) return result;
    }
    lxw_row_t row = plan_.TakeTotalsRow();
    lxw_error error = worksheet_write_string(sheet_, row, 0, "Итого", bold_);
    for (size_t i = 0; i < plan_.columns().size() && error == LXW_NO_ERROR; ++i) {
      // Column 0 holds the label, so it gets no sum even if its kind is Amount.
      if (plan_.columns()[i].kind != CellKind::Amount || i == 0) continue;
      double total = static_cast<double>(plan_.sum(i)) / 100.0;
      auto col = static_cast<lxw_col_t>(i);
      // Without data rows there is no range to sum, so a plain 0 is written. Otherwise the
      // computed total is stored beside the formula, for readers that do not recalculate.
      if (plan_.any_rows()) {
        error = worksheet_write_formula_num(sheet_, row, col, plan_.ExcelSum(i).c_str(), bold_amount_, total);
      } else {
        error = worksheet_write_number(sheet_, row, col, 0, bold_amount_);
      }
    }
    return error == LXW_NO_ERROR ? TableResult{} : LibraryFailure(lxw_strerror(error));
  }

  SheetPlan plan_;
  TempFile temp_;
  std::string path_;
  int fd_ = -1;
  lxw_workbook* book_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  std::vector<lxw_worksheet*> sheets_;
  lxw_format* bold_ = nullptr;
  lxw_format* amount_ = nullptr;
  lxw_format* bold_amount_ = nullptr;
  lxw_format* date_ = nullptr;
};

}  // namespace

std::unique_ptr<TableSink> MakeXlsxSink() { return std::make_unique<XlsxSink>(); }

}  // namespace debitor
