/*
 * Exports one book, a journal or a dictionary, in the order of its records. RunExport finds the
 * book by its operand, takes a snapshot of that one file and hands Deliver an Answer with two ways
 * to produce the content: Rows for cells and Text for the printed form. Both read the copy through
 * EachRecord, which passes on raw records and tells a reader that had enough from a file that
 * could not be read.
 */
#include "cli/exports.h"

#include <array>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "cli/answer.h"
#include "cli/book_fields.h"
#include "cli/command_date.h"
#include "cli/snapshot.h"
#include "dictionaries/dictionary_descriptor.h"
#include "dictionaries/dictionary_printout.h"
#include "files/file_services.h"
#include "files/sequential_reader.h"
#include "journals/journal_listing.h"
#include "journals/journal_record.h"

namespace debitor {

namespace {

constexpr Column kCustomerColumns[] = {{"name", "Покупатель", CellKind::Text}};
constexpr Column kGoodsColumns[] = {{"name", "Товар или услуга", CellKind::Text}};
constexpr Column kPaymentFormColumns[] = {{"name", "Форма оплаты", CellKind::Text}};

// One book that can be exported.
struct ExportedBook {
  std::string_view Operand;
  std::string_view Title;  // the sheet's title (UTF-8)
  std::span<const Column> Columns;
  // Exactly one of the two is set in each row; the code tests Journal and otherwise calls
  // Dictionary, so a row with neither would call a null pointer.
  const JournalDescriptor& (*Journal)();        // for a journal
  const DictionaryDescriptor& (*Dictionary)();  // for a dictionary
};

// The first texts must match the choice in the synopsis of "export"; a word allowed there but
// absent here ends as an unknown command in RunExport.
const ExportedBook kBooks[] = {
    {"sales", "Продажи", JournalColumns(false), &SalesJournal, nullptr},
    {"payments", "Оплаты", JournalColumns(true), &PaymentsJournal, nullptr},
    {"customers", "Покупатели", kCustomerColumns, nullptr, &CustomersDictionary},
    {"goods", "Товары и услуги", kGoodsColumns, nullptr, &GoodsDictionary},
    {"payment-forms", "Формы оплаты", kPaymentFormColumns, nullptr, &PaymentFormsDictionary},
};

CalendarDate TodayHere() {
  CommandDate today = CommandToday();
  return {today.Year, today.Month, today.Day};
}

// Hands every whole record of the book (in the private copy) to take; a book
// that is not there has none.  An outcome that is not Ok when it cannot be
// read.
Outcome EachRecord(std::string_view name, uint32_t size, bool& stopped,
                   const std::function<bool(const uint8_t* record, uint64_t number)>& take) {
  stopped = false;
  FileHandle h = kNoFile;
  if (!FileOpenRead(h, name)) {
    // Only a file that is there but will not open is a failure; a missing book gives an answer
    // without records.
    if (FileExists(name)) return Failure("cannot read " + std::string(name));
    return Done();
  }
  // Whole records only: a file of two and a half records counts as 2, and the rest at its end is
  // no error.
  uint64_t expected = FileSize(h) / size;
  SequentialReader reader;
  reader.Start(h, 0);
  std::vector<uint8_t> record(size);
  uint64_t number = 0;
  while (reader.Read(record.data(), size)) {
    ++number;
    if (!take(record.data(), number)) {
      stopped = true;
      break;
    }
  }
  FileClose(h);
  // The loop ends alike at the end of the file and at a read error; fewer records than the size
  // promised means an error. A stop asked for by take is not one.
  if (!stopped && number < expected) return Failure("cannot read " + std::string(name));
  return Done();
}

}  // namespace

Outcome RunExport(const Invocation& inv) {
  const ExportedBook* book = nullptr;
  for (const ExportedBook& b : kBooks)
    if (b.Operand == inv.Operands.at(0)) book = &b;
  if (!book) return WrongCommandLine("unknown command 'export " + inv.Operands.at(0) + "'");
  const std::string fileName = book->Journal ? book->Journal().FileName : book->Dictionary().FileName;
  const uint32_t size = book->Journal ? kJournalRecordSize : kDictionaryEntrySize;

  BookSnapshot snapshot;
  std::string_view names[] = {fileName};
  // Must come before any reading, since the functions below open the book by its bare name in the
  // private copy.
  if (Outcome taken = snapshot.Take(inv.DataDir, names); !taken.Ok()) return taken;

  Answer answer;
  answer.Title = std::string(book->Title);
  answer.Columns = book->Columns;
  // Both functions hold references to locals of RunExport, so they may be called only until it
  // returns; Deliver runs before that.
  answer.Rows = [&](const RowPut& put) {
    std::vector<Cell> cells(book->Columns.size());
    bool stopped = false;
    Outcome read = EachRecord(fileName, size, stopped, [&](const uint8_t* bytes, uint64_t number) {
      const char* p = reinterpret_cast<const char*>(bytes);
      if (book->Journal) {
        const auto* r = reinterpret_cast<const JournalRecord*>(p);
        // The cells follow the order of the book's columns: date, document, customer, item,
        // amount. The vector is reused, so each record must set every cell.
        cells[0] = BookDateCell(r->Date);
        cells[1] = TextCell(FieldText(r->DocNumber, sizeof r->DocNumber));
        cells[2] = TextCell(FieldText(r->Customer, sizeof r->Customer));
        cells[3] = TextCell(FieldText(r->Item, sizeof r->Item));
        cells[4] = AmountCell(BookKopecks(r->Amount, fileName, number));
      } else {
        cells[0] = TextCell(FieldText(p, kDictionaryEntrySize));
      }
      // A false from put ends the reading early without making it a failure.
      return put(cells);
    });
    return read;
  };
  answer.Text = [&](const TextPut& put) {
    bool stopped = false;
    Outcome read = Done();
    // The listing learns only whether all records came through; false covers both a stop and a
    // failed read. The reason stays in read, which is returned once the text is made.
    auto records = [&](const std::function<bool(const uint8_t*)>& take) {
      read = EachRecord(fileName, size, stopped, [&](const uint8_t* bytes, uint64_t) { return take(bytes); });
      return read.Ok() && !stopped;
    };
    if (book->Journal)
      MakeJournalListing(book->Journal(), TodayHere(), records, put);
    else
      MakeDictionaryPrintout(book->Dictionary(), TodayHere(), records, put);
    return read;
  };
  return Deliver(inv, answer);
}

}  // namespace debitor
