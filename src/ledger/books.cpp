// The books opened for reading, the private work files, and the movements
// of one customer.
#include <cstring>

#include "files/temporary_file.h"
#include "ledger/journal_pass.h"
#include "ledger/receivables.h"

namespace debitor {

using ledger_detail::PassProgress;
using ledger_detail::ReadJournal;
using ledger_detail::RecordAmount;

namespace {

// False when the book is missing; a book that is there but cannot be opened
// as a regular file for reading sets `unreadable`.
bool OpenBook(FileHandle& handle, const char* name, bool& unreadable) {
  // Existence is asked only after the opening failed, which separates a missing book from one that
  // is there but cannot be read.
  if (FileOpenRead(handle, name)) return true;
  if (FileExists(name)) unreadable = true;
  return false;
}

}  // namespace

LedgerStatus OpenLedgerBooks(LedgerBooks& books) {
  bool unreadable = false;
  bool sales = OpenBook(books.Sales, kSalesJournalFile, unreadable);
  bool payments = OpenBook(books.Payments, kPaymentsJournalFile, unreadable);
  bool customers = OpenBook(books.Customers, kCustomersFile, unreadable);
  // An unreadable book outweighs a missing one, so a damaged set is not reported as having no
  // data. One journal may be missing, its handle then staying unopened, but the customers file is
  // required.
  LedgerStatus s = unreadable                         ? LedgerStatus::DiskError
                   : (!sales && !payments) || !customers ? LedgerStatus::NoData
                                                         : LedgerStatus::Done;
  if (s != LedgerStatus::Done) CloseLedgerBooks(books);
  return s;
}

void CloseLedgerBooks(LedgerBooks& books) {
  FileClose(books.Sales);
  FileClose(books.Payments);
  FileClose(books.Customers);
}

bool CreatePrivateWork(LedgerWork& work) {
  // The second file is tried only when the first was created; a failure of either closes both, so
  // no half-made pair is left.
  if (FileCreateTemporary(work.Slots) && FileCreateTemporary(work.Names)) return true;
  FileClose(work.Slots);
  FileClose(work.Names);
  return false;
}

void CloseLedgerWork(LedgerWork& work) {
  for (FileHandle* h : {&work.Slots, &work.Names}) {
    if (*h == kNoFile) continue;
    FileSeek(*h, 0);
    FileWrite(*h, 0, nullptr);
    FileClose(*h);
  }
}

// Sales are read first and payments second, so `each` gets the movements in file order within each
// journal, not merged by date. `name15` is compared byte for byte and must be padded as in the
// records. Unless the result is Done, `figures` covers only the records read so far.
LedgerStatus CustomerMovements(const LedgerBooks& books, const LedgerPeriod& period, const uint8_t* name15,
                               const LedgerWatch& watch, const std::function<bool(const Movement&)>& each,
                               AccountFigures& figures) {
  figures = {};
  PassProgress progress(books, watch);
  SequentialReader reader;
  const struct {
    FileHandle handle;
    MovementKind kind;
    const char* name;
  } passes[] = {{books.Sales, MovementKind::Sale, kSalesJournalFile},
                {books.Payments, MovementKind::Payment, kPaymentsJournalFile}};
  int done = 0;
  for (const auto& pass : passes) {
    ++done;
    if (pass.handle != kNoFile) {
      LedgerStatus s = ReadJournal(pass.handle, reader, progress, watch, [&](const JournalRecord& r, uint64_t n) {
        if (std::memcmp(r.Customer, name15, sizeof r.Customer) != 0) return LedgerStatus::Done;
        Movement m;
        m.Kind = pass.kind;
        m.Record = &r;
        m.Date = RecordDate(r.Date);
        // Records past the period's end are dropped, while earlier ones go on: they build the
        // opening balance and reach `each` with InPeriod false.
        if (period.After(m.Date)) return LedgerStatus::Done;
        m.Amount = RecordAmount(r, watch, pass.name, n);
        m.InPeriod = !period.Before(m.Date);
        bool sale = pass.kind == MovementKind::Sale;
        // A sale of 500 and a payment of 200 before the period open it at 300; payments inside it
        // are added to Credit as positive amounts.
        if (!m.InPeriod)
          figures.Opening = AddKopecks(figures.Opening, sale ? m.Amount : -m.Amount);
        else if (sale)
          figures.Debit = AddKopecks(figures.Debit, m.Amount);
        else
          figures.Credit = AddKopecks(figures.Credit, m.Amount);
        // The movement is already in `figures` when the callback stops the pass.
        if (each && !each(m)) return LedgerStatus::Stopped;
        return LedgerStatus::Done;
      });
      if (s != LedgerStatus::Done) return s;
    }
    // Also called for a journal that is not open, so a full run reports 1 and then 2.
    if (watch.PassDone) watch.PassDone(done);
  }
  return LedgerStatus::Done;
}

}  // namespace debitor
