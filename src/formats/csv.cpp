// CSV for programs (UTF-8, comma, point, ISO dates, keys as headers) and CSV
// for a Russian spreadsheet (CP1251, semicolon, decimal comma, CR LF, Russian
// headers, a totals row).  Quoting as RFC 4180: a field holding the separator,
// a quote, CR or LF is quoted, its quotes doubled.
#include <vector>

#include "formats/fd_output.h"
#include "formats/sink.h"
#include "formats/text_fields.h"

namespace debitor {
namespace {

struct CsvStyle {
  char separator;
  char point;
  std::string_view line_end;
  bool cp1251;        // else UTF-8 as it stands
  bool titles;        // the Russian titles as headers, else the keys
  bool dotted_dates;  // DD.MM.YYYY, else YYYY-MM-DD
  bool totals;        // a totals row last
};

constexpr CsvStyle kProgramCsv{',', '.', "\n", false, false, false, false};
constexpr CsvStyle kExcelCsv{';', ',', "\r\n", true, true, true, true};

class CsvSink final : public TableSink {
 public:
  explicit CsvSink(const CsvStyle& style) : style_(style) {}

  TableResult OpenFd(int fd) override {
    out_.AttachFd(fd);
    return {};
  }
  TableResult OpenPath(const std::string& path) override {
    int error = out_.OpenPath(path);
    return error ? OpenFailure(error) : TableResult{};
  }

  TableResult Begin(const std::vector<SinkColumn>& columns, std::string_view, uint32_t) override {
    kinds_.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
      kinds_.push_back(columns[i].kind);
      if (i > 0) out_.Put(style_.separator);
      PutText(style_.titles ? columns[i].title : columns[i].key);
    }
    out_.Put(style_.line_end);
    sums_.assign(columns.size(), 0);
    return Check();
  }

  TableResult Row(std::span<const Cell> cells) override {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) out_.Put(style_.separator);
      const Cell& cell = cells[i];
      switch (cell.kind) {
        case CellKind::Text:
          PutLoneText(cells.size(), cell.text);
          break;
        case CellKind::Flag:
          out_.Put(cell.kopecks != 0 ? '1' : '0');
          break;
        case CellKind::Amount:
          if (style_.totals && __builtin_add_overflow(sums_[i], cell.kopecks, &sums_[i])) {
            return LibraryFailure("the sum of a column is beyond 64 bits of kopecks");
          }
          field_.clear();
          AppendAmount(field_, cell.kopecks, style_.point);
          out_.Put(field_);
          break;
        case CellKind::Date:
          if (cell.year == 0) {
            PutLoneText(cells.size(), cell.text);
          } else {
            field_.clear();
            if (style_.dotted_dates) {
              AppendDottedDate(field_, cell.year, cell.month, cell.day);
            } else {
              AppendIsoDate(field_, cell.year, cell.month, cell.day);
            }
            out_.Put(field_);
          }
          break;
      }
    }
    out_.Put(style_.line_end);
    return Check();
  }

  TableResult Finish(bool failed) override {
    if (!failed && style_.totals) {
      for (size_t i = 0; i < kinds_.size(); ++i) {
        if (i > 0) out_.Put(style_.separator);
        if (i == 0) {
          PutText("Итого");
        } else if (kinds_[i] == CellKind::Amount) {
          field_.clear();
          AppendAmount(field_, sums_[i], style_.point);
          out_.Put(field_);
        }
      }
      out_.Put(style_.line_end);
    }
    int error = out_.Close();
    return error ? WriteFailure(error) : TableResult{};
  }

 private:
  TableResult Check() const { return out_.error() ? WriteFailure(out_.error()) : TableResult{}; }

  // A row of one empty field would be an empty line, which readers take for
  // no row at all: such a field (a text, or a date that is not valid and
  // stands blank) is quoted.
  void PutLoneText(size_t cells, std::string_view utf8) {
    if (cells == 1 && utf8.empty()) {
      out_.Put("\"\"");
      return;
    }
    PutText(utf8);
  }

  void PutText(std::string_view utf8) {
    field_.clear();
    if (style_.cp1251) {
      AppendCp1251(field_, utf8);
    } else {
      field_.append(utf8);
    }
    bool quote = false;
    for (char c : field_) {
      if (c == style_.separator || c == '"' || c == '\r' || c == '\n') {
        quote = true;
        break;
      }
    }
    if (!quote) {
      out_.Put(field_);
      return;
    }
    out_.Put('"');
    for (char c : field_) {
      if (c == '"') out_.Put('"');
      out_.Put(c);
    }
    out_.Put('"');
  }

  const CsvStyle& style_;
  FdOutput out_;
  std::string field_;
  std::vector<CellKind> kinds_;
  std::vector<int64_t> sums_;
};

}  // namespace

std::unique_ptr<TableSink> MakeCsvSink() { return std::make_unique<CsvSink>(kProgramCsv); }
std::unique_ptr<TableSink> MakeCsvExcelSink() { return std::make_unique<CsvSink>(kExcelCsv); }

}  // namespace debitor
