/*
 * Turns the books into rows of typed cells for table output, and wraps each report as a table that
 * can be produced on demand. The lower half is the row makers, which run the ledger calculations
 * over books that are already open and hand each row to a callback; a callback that gives false
 * ends the report with Stopped. The upper layer, the viewer tables, pairs a list of columns with a
 * function that opens the books, runs one row maker into a TableWriter, closes everything and
 * turns the ledger status into a TableResult. Cells are matched to columns by position alone, so a
 * column list and the code that fills its rows must change together.
 */
#include "reports/report_tables.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "common/convert.h"
#include "common/cp866.h"
#include "console/input.h"
#include "files/sequential_reader.h"

namespace debitor {

namespace {

// The order is that of the cells in BalanceCells; a column added or moved here needs the same
// change there.
constexpr Column kBalanceColumns[] = {
    {"customer", "Покупатель", CellKind::Text},       {"in_dictionary", "В словаре", CellKind::Flag},
    {"opening", "Сальдо на начало", CellKind::Amount}, {"debit", "Дебет", CellKind::Amount},
    {"credit", "Кредит", CellKind::Amount},           {"closing", "Сальдо на конец", CellKind::Amount},
};

// StatementRows builds its opening, movement and closing rows in this order, seven cells each. The
// first cell tells the three sorts of row apart: "opening", "sale" or "payment", "closing".
constexpr Column kStatementColumns[] = {
    {"kind", "Вид", CellKind::Text},         {"date", "Дата", CellKind::Date},
    {"document", "Документ", CellKind::Text}, {"item", "Содержание", CellKind::Text},
    {"debit", "Дебет", CellKind::Amount},     {"credit", "Кредит", CellKind::Amount},
    {"balance", "Сальдо", CellKind::Amount},
};

// A field's CP866 bytes without their trailing blanks, in UTF-8.
std::string FieldText(const void* field, size_t size) {
  // Only blanks at the end go; leading and inner ones stay. A field of nothing but blanks gives an
  // empty text, as the size test stops the loop before it reads in front of the field.
  const char* text = static_cast<const char*>(field);
  while (size > 0 && text[size - 1] == ' ') --size;
  return Cp866ToUtf8(std::string_view(text, size));
}

// A record's date; one that is not a valid date as its eight bytes stand.
Cell RecordDateCell(const JournalRecord& r) {
  // The year in the books counts from 1900, so a Year of 95 becomes 1995 in the cell.
  if (std::optional<BookDate> d = ValidDate(r.Date)) return DateCell(d->Year + 1900, d->Month, d->Day);
  return InvalidDateCell(Cp866ToUtf8(std::string_view(r.Date, sizeof r.Date)));
}

}  // namespace

std::span<const Column> BalanceColumns() { return kBalanceColumns; }

// The closing balance is not stored but worked out from the other figures by Closing(). The name
// is taken as kDictionaryEntrySize raw bytes, with no terminator needed.
std::vector<Cell> BalanceCells(const uint8_t* name15, bool inDictionary, const AccountFigures& figures) {
  return {TextCell(FieldText(name15, kDictionaryEntrySize)),
          FlagCell(inDictionary),
          AmountCell(figures.Opening),
          AmountCell(figures.Debit),
          AmountCell(figures.Credit),
          AmountCell(figures.Closing())};
}

// Runs the three steps of the calculation in order, each only after the one before gave Done, so
// the first failure is the status returned. A customer whose figures are empty is passed over by
// answering true, which keeps the walk going without a call of `each`.
LedgerStatus ShownCustomers(const LedgerBooks& books, const LedgerPeriod& period, const LedgerWork& work,
                            const LedgerWatch& watch, const std::function<bool(const CustomerRow&)>& each) {
  CustomerBalances all(books, period, work, watch);
  LedgerStatus s = all.Prepare();
  if (s == LedgerStatus::Done) s = all.Sum();
  if (s == LedgerStatus::Done) s = all.ForEach([&](const CustomerRow& row) { return row.Figures.Empty() || each(row); });
  return s;
}

std::span<const Column> StatementColumns() { return kStatementColumns; }

// Writes one opening row, a row for each movement handed over, and one closing row. `figures` is
// filled by StatementMovements while it runs, and the opening row reads it by reference from
// inside the callback.
LedgerStatus StatementRows(const LedgerBooks& books, const LedgerPeriod& period, const uint8_t* name15,
                           const LedgerWatch& watch, const CellsPut& put) {
  AccountFigures figures;
  bool openingDone = false;
  // The opening balance is known once the movements before the period are
  // summed: before the first movement of the period, or at the end.
  auto opening = [&] {
    // Set before the row is put, so the opening row is tried once at most, even when the writer
    // refuses it.
    openingDone = true;
    const Cell cells[] = {TextCell("opening"), InvalidDateCell(""), TextCell(""), TextCell(""),
                          AmountCell(0),       AmountCell(0),       AmountCell(figures.Opening)};
    return put(cells);
  };
  LedgerStatus s = StatementMovements(
      books, period, name15, watch,
      [&](const StatementLine& l) {
        if (!openingDone && !opening()) return false;
        const JournalRecord& r = *l.Record;
        const bool sale = l.Kind == MovementKind::Sale;
        const Cell cells[] = {TextCell(sale ? "sale" : "payment"),
                              RecordDateCell(r),
                              TextCell(FieldText(r.DocNumber, sizeof r.DocNumber)),
                              TextCell(FieldText(r.Item, sizeof r.Item)),
                              AmountCell(sale ? l.Amount : 0),
                              AmountCell(sale ? 0 : l.Amount),
                              AmountCell(l.Balance)};
        return put(cells);
      },
      figures);
  // A walk that was stopped or failed gets no closing row, so totals never follow an incomplete
  // list.
  if (s != LedgerStatus::Done) return s;
  // With no movement in the period the callback never ran, and the opening row is still due; such
  // a statement is just the opening and closing rows.
  if (!openingDone && !opening()) return LedgerStatus::Stopped;
  // In this row debit and credit are the totals of the period, not a single movement.
  const Cell closing[] = {TextCell("closing"),        InvalidDateCell(""),         TextCell(""), TextCell(""),
                          AmountCell(figures.Debit), AmountCell(figures.Credit), AmountCell(figures.Closing())};
  return put(closing) ? LedgerStatus::Done : LedgerStatus::Stopped;
}

// Makes the columns to suit the choice: customer and one amount for the overdue view, else
// customer, balance, advance and one column per bucket. With OverDays 90 the overdue view's amount
// has the key days_over_90.
AgingColumns::AgingColumns(const AgingChoice& choice) {
  columns_.reserve(3 + kMaxAgingBuckets);
  columns_.push_back({"customer", "Покупатель", CellKind::Text});
  if (choice.OverdueView) {
    keys_ = {"days_over_" + std::to_string(choice.OverDays)};
    titles_ = {"Старше " + std::to_string(choice.OverDays) + " дней"};
  } else {
    keys_ = AgingBucketKeys(choice.Bounds);
    titles_ = AgingBucketTitles(choice.Bounds);
    columns_.push_back({"balance", "Сальдо", CellKind::Amount});
    columns_.push_back({"advance", "Аванс", CellKind::Amount});
  }
  // The columns refer to the texts held in keys_ and titles_, so both lists must be complete
  // before this loop and stay unchanged as long as the columns are in use.
  for (size_t b = 0; b < keys_.size(); ++b) columns_.push_back({keys_[b], titles_[b], CellKind::Amount});
}

// The rows follow the same OverdueView switch as the AgingColumns constructor, so both must be
// given the same choice or cells and columns no longer match.
LedgerStatus AgingRows(const LedgerBooks& books, const AgingChoice& choice, const LedgerWork& work,
                       const LedgerWatch& watch, const CellsPut& put) {
  AgedReceivables aged(books, choice.AsOf, choice.Bounds, work, watch);
  LedgerStatus s = aged.Prepare();
  if (s == LedgerStatus::Done) s = aged.Sum();
  if (s != LedgerStatus::Done) return s;
  if (!choice.OverdueView) {
    std::vector<Cell> cells;
    return aged.ForEach([&](const AgingRow& row) {
      if (row.Empty()) return true;
      cells = {TextCell(FieldText(row.Name, kDictionaryEntrySize)), AmountCell(row.Balance), AmountCell(row.Advance)};
      // One cell per bucket, in the order of the bucket columns, after the three fixed cells.
      for (size_t b = 0; b < row.Buckets; ++b) cells.push_back(AmountCell(row.Open[b]));
      return put(cells);
    });
  }
  // The second view, as the report lists it: largest first, equal amounts
  // in the report's order.
  struct Overdue {
    // A copy of the name, so that the list does not depend on the row once the callback has
    // returned.
    std::array<uint8_t, kDictionaryEntrySize> name;
    Kopecks amount;
  };
  // The rows are collected first because the largest amount is known only after the last customer;
  // nothing is put until the walk has ended with Done.
  std::vector<Overdue> overdue;
  s = aged.ForEach([&](const AgingRow& row) {
    if (row.Empty()) return true;
    Kopecks old = row.OverDays(choice.Bounds, choice.OverDays);
    // Customers with nothing older than the chosen days are left out.
    if (old > 0) {
      Overdue o{};
      std::memcpy(o.name.data(), row.Name, kDictionaryEntrySize);
      o.amount = old;
      overdue.push_back(o);
    }
    return true;
  });
  if (s != LedgerStatus::Done) return s;
  // The sort must be stable to keep the report's order among equals: A 500, B 900, C 500 comes out
  // as B, A, C.
  std::stable_sort(overdue.begin(), overdue.end(), [](const Overdue& a, const Overdue& b) { return a.amount > b.amount; });
  for (const Overdue& o : overdue) {
    const Cell cells[] = {TextCell(FieldText(o.name.data(), kDictionaryEntrySize)), AmountCell(o.amount)};
    if (!put(cells)) return LedgerStatus::Stopped;
  }
  return LedgerStatus::Done;
}

// --- the viewer's tables ---

namespace {

// Whether the 15 bytes are an entry of the customers dictionary, byte for
// byte, as the engine matches a record's customer to an entry.
LedgerStatus InDictionary(FileHandle dictionary, const uint8_t* name15, bool& found) {
  found = false;
  const uint64_t size = FileSize(dictionary);
  SequentialReader reader;
  reader.Start(dictionary, 0);
  uint8_t entry[kDictionaryEntrySize];
  while (!found && reader.Read(entry, kDictionaryEntrySize))
    found = std::memcmp(entry, name15, kDictionaryEntrySize) == 0;
  // Tells the end of the file from a failed read: if a whole entry still lay ahead, the read
  // failed. With 15-byte entries and a size of 45, stopping at 45 is the end (60 > 45), stopping
  // at 30 is a disk error (45 <= 45). A trailing part of an entry is ignored.
  if (!found && reader.Position() + kDictionaryEntrySize <= size) return LedgerStatus::DiskError;
  return LedgerStatus::Done;
}

// The viewer's rows of a report: the books of the current directory opened
// (and private work files when pass needs them), pass run with every row
// into the writer, everything closed.  The writer's own failure as it
// gave it; a book that cannot be read or is gone, or the program asked to
// end, as a failure to write.
template <class Pass>
TableResult ViewerRows(TableWriter& writer, bool needsWork, Pass pass) {
  // Keeps the result of the last row written. The row makers pass on only true or false, so this
  // is where the writer's own error survives.
  TableResult written;
  CellsPut put = [&](std::span<const Cell> cells) {
    written = writer.Row(cells);
    return written.ok();
  };
  LedgerWatch watch;
  watch.Stop = [] { return ShutdownRequested(); };
  LedgerBooks books;
  LedgerStatus s = OpenLedgerBooks(books);
  if (s == LedgerStatus::Done) {
    LedgerWork work;
    if (needsWork && !CreatePrivateWork(work)) {
      s = LedgerStatus::DiskError;
    } else {
      s = pass(books, work, watch, put);
      // Reached whatever status the pass gave, so the work files and then the books are closed
      // after a failed or stopped pass too.
      if (needsWork) CloseLedgerWork(work);
    }
    CloseLedgerBooks(books);
  }
  // Tested before the status: a refused row makes the pass end with Stopped, which would otherwise
  // be told as the program ending.
  if (!written.ok()) return written;
  switch (s) {
    case LedgerStatus::Done:
      return {};
    case LedgerStatus::Stopped:
      return {TableError::Write, EINTR, "the program is ending"};
    case LedgerStatus::NoData:
    case LedgerStatus::DiskError:
      break;
  }
  return {TableError::Write, EIO, "the books could not be read"};
}

// The viewer tables hold this copy because their function runs later, when the caller's buffer may
// have changed or gone.
std::array<uint8_t, kDictionaryEntrySize> NameOf(const uint8_t* customer15) {
  std::array<uint8_t, kDictionaryEntrySize> name;
  std::memcpy(name.data(), customer15, name.size());
  return name;
}

}  // namespace

// The period is captured by value for the later run; the inner lambdas may capture by reference,
// since they are used only while ViewerRows is running.
ViewerTable AllCustomersViewerTable(const LedgerPeriod& period) {
  return {BalanceColumns(), std::string(kAllCustomersSheet), [period](TableWriter& writer) {
            return ViewerRows(writer, true,
                              [&](const LedgerBooks& books, const LedgerWork& work, const LedgerWatch& watch,
                                  const CellsPut& put) {
                                return ShownCustomers(books, period, work, watch, [&](const CustomerRow& row) {
                                  return put(BalanceCells(row.Name, row.InDictionary, row.Figures));
                                });
                              });
          }};
}

// Gives a single row, and gives it even when the customer is not in the dictionary or all figures
// are zero; the flag cell tells the first case.
ViewerTable CustomerViewerTable(const LedgerPeriod& period, const uint8_t* customer15) {
  return {BalanceColumns(), std::string(kCustomerSheet), [period, name = NameOf(customer15)](TableWriter& writer) {
            return ViewerRows(writer, false,
                              [&](const LedgerBooks& books, const LedgerWork&, const LedgerWatch& watch,
                                  const CellsPut& put) {
                                bool inDictionary = false;
                                if (LedgerStatus s = InDictionary(books.Customers, name.data(), inDictionary);
                                    s != LedgerStatus::Done)
                                  return s;
                                AccountFigures figures;
                                // The callback accepts each movement without using it: only the
                                // sums left in `figures` are wanted here.
                                LedgerStatus s = CustomerMovements(
                                    books, period, name.data(), watch, [](const Movement&) { return true; }, figures);
                                if (s != LedgerStatus::Done) return s;
                                return put(BalanceCells(name.data(), inDictionary, figures)) ? LedgerStatus::Done
                                                                                            : LedgerStatus::Stopped;
                              });
          }};
}

// No work files are asked for, as StatementRows takes none.
ViewerTable StatementViewerTable(const LedgerPeriod& period, const uint8_t* customer15) {
  return {StatementColumns(), std::string(kStatementSheet), [period, name = NameOf(customer15)](TableWriter& writer) {
            return ViewerRows(writer, false,
                              [&](const LedgerBooks& books, const LedgerWork&, const LedgerWatch& watch,
                                  const CellsPut& put) { return StatementRows(books, period, name.data(), watch, put); });
          }};
}

// `columns` must have been built from the same `choice`, which alone decides the cells when the
// rows are made.
ViewerTable AgingViewerTable(const AgingChoice& choice, const AgingColumns& columns) {
  return {columns.Columns(), std::string(kAgingSheet), [choice](TableWriter& writer) {
            return ViewerRows(writer, true,
                              [&](const LedgerBooks& books, const LedgerWork& work, const LedgerWatch& watch,
                                  const CellsPut& put) { return AgingRows(books, choice, work, watch, put); });
          }};
}

}  // namespace debitor
