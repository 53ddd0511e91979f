// Lines go out in blocks of whole lines, each block with one write; a block
// that cannot be written whole ends the listing as a line would.
#include "journals/journal_listing.h"

#include <array>
#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "common/cp866.h"
#include "common/pstring.h"
#include "common/strings.h"
#include "journals/journal_list.h"
#include "dialogs/message_box.h"
#include "files/file_services.h"
#include "common/convert.h"
#include "console/clock.h"
#include "journals/journal_record.h"
#include "ledger/receivables.h"
#include "output/report_line.h"
#include "output/viewer.h"

namespace debitor {

namespace {

// The length of a write is passed as uint16_t, so a block can be no larger.
constexpr size_t kBlockBytes = 65535;

// Put writes only when the next line would not fit, and nothing is written on destruction: the
// last block stays in memory until the caller calls Flush.
class ListingWriter {
 public:
  // The capacity is rounded down to whole lines: a width of 78 makes 80 bytes a line, so 819 lines
  // or 65520 bytes a block.
  explicit ListingWriter(int lineWidth)
      : lineBytes_(static_cast<size_t>(lineWidth) + 2), capacity_(kBlockBytes / lineBytes_ * lineBytes_) {
    block_.reserve(capacity_);
  }

  // One line: its LineWidth characters and CR LF.
  bool Put(std::string_view line) {
    // The room is reckoned with lineBytes_, not line.size(), so a line must come with its CR LF
    // and at exactly that length.
    if (block_.size() + lineBytes_ > capacity_ && !Flush()) return false;
    block_.insert(block_.end(), line.begin(), line.end());
    return true;
  }

  bool Flush() {
    if (block_.empty()) return true;
    bool ok = FileWrite(ReportHandle(), static_cast<uint16_t>(block_.size()), block_.data());
    block_.clear();
    return ok;
  }

 private:
  // Must stay declared before capacity_, whose initializer divides by it; members are initialised
  // in the order of declaration.
  size_t lineBytes_;
  size_t capacity_;
  std::vector<char> block_;
};

void BlankLine(PString& line, int width) {
  SetLength(line, static_cast<uint8_t>(width));
  FillBytes(line.Data(), static_cast<uint16_t>(width), ' ');
}

// A listing that stopped half way is of no use, and on a full disk it would
// keep the last free bytes from the journal's own free-space checks: it is
// emptied before it is closed.
bool Fail() {
  FileTruncate(ReportHandle(), 0);
  FileClose(ReportHandle());
  ShowMessage(Cp("Ошибка чтения/записи"));
  return false;
}

}  // namespace

// Composes the listing without touching a file: lines go to put one by one, and the first false
// ends it. The view handed to put points into a line that is reused for the next one, so put has
// to copy or write the bytes before it returns, as ListingWriter does.
bool MakeJournalListing(const JournalDescriptor& j, const CalendarDate& today, const ListingRecords& records,
                        const ListingPut& put) {
  const int width = j.LineWidth();
  const size_t lineBytes = static_cast<size_t>(width) + 2;
  PString line;
  auto out = [&](PString& l) {
    AppendCrLf(l);
    return put(std::string_view(reinterpret_cast<const char*>(l.Data()), lineBytes));
  };

  BlankLine(line, width);
  // Screen columns become line positions, ListCol being position 1: a title in column 30 over a
  // list in column 2 starts at 29.
  PlaceText(line, j.Title, static_cast<uint8_t>(j.TitleCol - j.ListCol + 1));
  if (!out(line)) return false;
  BlankLine(line, width);
  if (!out(line)) return false;
  BlankLine(line, width);
  PlaceText(line, Cp("Распечатка за:"), 2);
  char date[10];
  // The year is passed as counted from 1900, so 2024 goes in as 124.
  FormatDate(static_cast<uint16_t>(today.Year - 1900), static_cast<uint16_t>(today.Month),
             static_cast<uint16_t>(today.Day), date);
  PlaceText(line, std::string_view(date, sizeof date), 17);
  if (!out(line)) return false;

  JournalBuffer record;
  record.fill(' ');
  PString pattern;
  // A row of separators alone, the base of the rules and headings, so that they share the columns
  // of the record rows.
  BuildListLine(j, record.data(), pattern);
  BlankListLine(pattern);

  line = pattern;
  MakeRuleLine(line, 0xC2, 0xDA, 0xBF);
  if (!out(line)) return false;
  for (size_t heading = 0; heading < 2; ++heading) {
    line = pattern;
    for (size_t k = 0; k < j.FieldCount && k < kJournalMaxFields; ++k)
      PlaceText(line, j.Fields[k].Caption[heading],
                static_cast<uint8_t>(j.Fields[k].CaptionPos[heading].col - j.ListCol + 1));
    // Whatever the captions did to the length, it is set back to the width, because out sends
    // width + 2 bytes.
    SetLength(line, static_cast<uint8_t>(width));
    if (!out(line)) return false;
  }
  line = pattern;
  MakeRuleLine(line, 0xC5, 0xC3, 0xB4);
  if (!out(line)) return false;

  const bool listed = records([&](const uint8_t* shown) {
    BuildListLine(j, shown, line);
    return out(line);
  });
  if (!listed) return false;
  line = pattern;
  MakeRuleLine(line, 0xC1, 0xC0, 0xD9);
  return out(line);
}

bool WriteJournalListing(JournalStorage& journal) {
  const JournalDescriptor& j = *journal.Descriptor;
  // Refused, with nothing cut, when REPORT.TXT is another name of a book.
  if (!FileCreateOutput(ReportHandle(), kListingFile)) {
    ShowMessage(Cp("Ошибка чтения/записи"));
    return false;
  }
  ListingWriter out(j.LineWidth());
  const bool made = MakeJournalListing(
      j, Today(),
      [&](const std::function<bool(const uint8_t*)>& take) {
        return ReadShownRecords(journal, 0, journal.ShownCount,
                                [&](int32_t, const uint8_t* shown) { return take(shown); });
      },
      [&](std::string_view bytes) { return out.Put(bytes); });
  // The last block is still in memory when the listing is made, so success is known only after
  // Flush.
  if (!made || !out.Flush()) return Fail();
  FileClose(ReportHandle());
  return true;
}

namespace {

// The listing's export: the shown records as rows of their five fields.
constexpr Column kSalesColumns[] = {
    {"date", "Дата", CellKind::Date},
    {"document", "Документ", CellKind::Text},
    {"customer", "Покупатель", CellKind::Text},
    {"item", "Товар или услуга", CellKind::Text},
    {"amount", "Сумма", CellKind::Amount},
};
// Must keep the cell kinds and order of kSalesColumns, since WriteShownRows fills the same five
// cells for both journals.
constexpr Column kPaymentsColumns[] = {
    {"date", "Дата", CellKind::Date},
    {"document", "Документ", CellKind::Text},
    {"customer", "Покупатель", CellKind::Text},
    {"item", "Форма оплаты", CellKind::Text},
    {"amount", "Сумма", CellKind::Amount},
};

// Cuts trailing blanks only; a field of nothing but blanks gives an empty string. The cut comes
// before the conversion, while size still counts CP866 bytes.
std::string Trimmed(const char* field, size_t size) {
  while (size > 0 && field[size - 1] == ' ') --size;
  return Cp866ToUtf8(std::string_view(field, size));
}

TableResult WriteShownRows(JournalStorage& journal, TableWriter& writer) {
  Cell cells[5];
  TableResult result;
  const bool read = ReadShownRecords(journal, 0, journal.ShownCount, [&](int32_t, const uint8_t* bytes) {
    // Unlike the text listing, which follows the descriptor's fields, the export relies on the
    // fixed layout of JournalRecord.
    const auto* r = reinterpret_cast<const JournalRecord*>(bytes);
    if (std::optional<BookDate> d = ValidDate(r->Date)) {
      cells[0] = DateCell(1900 + d->Year, d->Month, d->Day);
    } else {
      // A date that does not pass ValidDate keeps its text in the cell, and the row is still
      // exported.
      cells[0] = InvalidDateCell(Trimmed(r->Date, sizeof r->Date));
    }
    cells[1] = TextCell(Trimmed(r->DocNumber, sizeof r->DocNumber));
    cells[2] = TextCell(Trimmed(r->Customer, sizeof r->Customer));
    cells[3] = TextCell(Trimmed(r->Item, sizeof r->Item));
    cells[4] = AmountCell(AmountKopecks(r->Amount));
    result = writer.Row(cells);
    return result.ok();
  });
  // The writer's error goes first: its false also stops the reading, which would otherwise be
  // reported as a record that could not be read.
  if (!result.ok()) return result;
  return read ? TableResult{} : TableResult{TableError::Write, EIO, "a shown record could not be read"};
}

}  // namespace

std::span<const Column> JournalColumns(bool payments) {
  if (payments) return kPaymentsColumns;
  return kSalesColumns;
}

void PrintJournalListing(JournalStorage& journal) {
  // The failure has already been shown to the operator, so nothing is opened.
  if (!WriteJournalListing(journal)) return;
  // Compared by address: the journal must have been opened on the very object PaymentsJournal()
  // gives, as a copy with equal contents would get the sales columns.
  const bool payments = journal.Descriptor == &PaymentsJournal();
  // No rows are read at this point; the lambda reads the shown records afresh when it is called
  // and holds journal by reference.
  ViewerTable table{JournalColumns(payments),
                    Cp866ToUtf8(journal.Descriptor->Title),
                    [&journal](TableWriter& writer) { return WriteShownRows(journal, writer); }};
  ViewTextFile(kListingFile, journal.Descriptor->Title, &table);
}

}  // namespace debitor
