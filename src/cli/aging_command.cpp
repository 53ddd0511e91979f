// report aging over a private copy of the books: the rows by the engine,
// the text by the report's own code (AGING.TXT), nothing written in the
// data directory.
#include "cli/aging_command.h"

#include <string>
#include <vector>

#include "cli/answer.h"
#include "cli/book_fields.h"
#include "cli/command_date.h"
#include "cli/quiet_text.h"
#include "cli/snapshot.h"
#include "files/file_services.h"
#include "files/temporary_file.h"
#include "ledger/aging.h"
#include "ledger/receivables.h"
#include "reports/aging_report.h"
#include "reports/report_frame.h"
#include "reports/report_tables.h"

namespace debitor {

namespace {

constexpr std::string_view kAgingBooks[] = {kSalesJournalFile, kPaymentsJournalFile, kCustomersFile};

// Ledger years count from 1900, so 2024 becomes 124. Earlier years are raised to 1900, since 1899
// would wrap to 65535 in the unsigned field.
LedgerDate FromCalendar(int year, int month, int day) {
  int y = year < 1900 ? 1900 : year;
  return {static_cast<uint16_t>(y - 1900), static_cast<uint16_t>(month), static_cast<uint16_t>(day)};
}

// Names the data directory the user gave, though the reading was done on the copy.
Outcome BooksFailure(LedgerStatus status, const std::string& dataDir) {
  if (status == LedgerStatus::NoData) return Failure("no journals or no customers dictionary in " + dataDir);
  return Failure("cannot read the books copied from " + dataDir);
}

}  // namespace

Outcome RunAgingCommand(const Invocation& inv) {
  AgingChoice choice;
  if (std::optional<CommandDate> asOf = inv.Date("--as-of")) {
    choice.AsOf = FromCalendar(asOf->Year, asOf->Month, asOf->Day);
  } else {
    CommandDate today = CommandToday();
    choice.AsOf = FromCalendar(today.Year, today.Month, today.Day);
  }
  // Fills the bounds in place; without the option they keep their defaults. This must come before
  // the columns, which are built from the choice.
  if (const std::string* list = inv.Value("--buckets"); list && !ParseAgingBounds(*list, choice.Bounds))
    return WrongCommandLine("--buckets takes 1 to 8 rising whole days, as 30,60,90,180: " + *list);

  // The columns: their names kept here for the answer's life.
  const AgingColumns columns(choice);

  // Taken before either shape is produced and kept until Deliver returns, because the functions
  // below open the books only when Deliver calls them.
  BookSnapshot snapshot;
  if (Outcome taken = snapshot.Take(inv.DataDir, kAgingBooks); !taken.Ok()) return taken;

  Answer answer;
  answer.Title = std::string(kAgingSheet);
  answer.Columns = columns.Columns();
  // Runs only for a table format. Each way out closes what was opened before it, the work files
  // ahead of the books.
  answer.Rows = [&](const RowPut& put) {
    LedgerBooks books;
    if (LedgerStatus s = OpenLedgerBooks(books); s != LedgerStatus::Done) return BooksFailure(s, inv.DataDir);
    LedgerWork work;
    if (!CreatePrivateWork(work)) {
      CloseLedgerBooks(books);
      return Failure("cannot make the work files");
    }
    LedgerStatus s = AgingRows(books, choice, work, {}, put);
    CloseLedgerWork(work);
    CloseLedgerBooks(books);
    // Stopped is not a failure of the books: when the output refuses a row, Deliver reports that
    // itself.
    if (s == LedgerStatus::Done || s == LedgerStatus::Stopped) return Done();
    return BooksFailure(s, inv.DataDir);
  };
  // The captures are by reference, which holds because Deliver is called while this function's
  // locals are still alive.
  answer.Text = [&](const TextPut& put) {
    return QuietReportText(
        [&](ReportRun& run, const LedgerBooks& books, FileHandle text) {
          return WriteAgingText(run, books, choice, text);
        },
        [&](LedgerStatus status) { return BooksFailure(status, inv.DataDir); }, put);
  };
  return Deliver(inv, answer);
}

}  // namespace debitor
