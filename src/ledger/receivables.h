// The receivables engine: from the books and a period, the figures of every
// customer's account and the movements of one customer, for any writer (the
// text reports, the machine formats, the command line).  It knows nothing of
// the screen, writes no report and never writes a book.
//
//   LedgerBooks books;                               // the three books, for reading
//   LedgerStatus s = OpenLedgerBooks(books);          // of the current directory
//   LedgerPeriod period{{98, 1, 1}, {101, 12, 31}};   // years from 1900
//
//   // Every customer (all-customers report):
//   LedgerWork work;                                  // its two work files
//   CreatePrivateWork(work);                          // unnamed, outside the data directory
//   CustomerBalances all(books, period, work, watch);
//   s = all.Prepare();                                // zero accumulators for the dictionary
//   s = all.Sum();                                    // one pass over each journal
//   s = all.ForEach([](const CustomerRow& row) { ...; return true; });
//   CloseLedgerWork(work);
//
//   // One customer (customer report, statement):
//   AccountFigures figures;
//   s = CustomerMovements(books, period, name15, watch,
//                         [](const Movement& m) { ...; return true; }, figures);
//   CloseLedgerBooks(books);
//
// Sums are whole kopecks (an amount of the books is rounded to the kopeck
// once, as it is read).  Memory does not grow with the number of records:
// the journals are read through fixed buffers; the all-customers pass keeps
// an index of the dictionary's names and the accumulators of its customers
// in memory (about 50 bytes a customer, up to a fixed ceiling past which
// the work file and the dictionary file are used), and the names found in
// no dictionary entry in its second work file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/convert.h"
#include "files/file_services.h"
#include "ledger/records.h"

namespace debitor {

// --- amounts ---

using Kopecks = int64_t;
// A sum this large or larger is out of range: no figure can show it (it
// prints as stars), and whatever is added to it stays out of range, with
// its sign.  An amount of the books that is out of range starts such a sum.
constexpr Kopecks kKopecksOutOfRange = 1'000'000'000'000'000'000;

// The amount of a record (its 17 characters, read up to the first blank) in
// kopecks, rounded half away from zero; 0 when it is not a number (then
// `notANumber`, when given, is set).
Kopecks AmountKopecks(const char* text17, bool* notANumber = nullptr);
// a + b, out of range as above (in the header: the passes add millions).
inline Kopecks AddKopecks(Kopecks a, Kopecks b) {
  auto out = [](Kopecks v) { return v >= kKopecksOutOfRange || v <= -kKopecksOutOfRange; };
  auto bound = [](Kopecks v) { return v < 0 ? -kKopecksOutOfRange : kKopecksOutOfRange; };
  // Out of range stays out of range, with the sign of the first operand
  // that is.
  if (out(a)) return bound(a);
  if (out(b)) return bound(b);
  const Kopecks sum = a + b;  // both below 10^18 in size: no overflow
  return out(sum) ? bound(sum) : sum;
}
// The figure of the reports: right-aligned in `width` places, a point and
// two decimals, a minus sign below zero; stars over all its places when it
// does not fit or is out of range.
std::string FormatKopecks(Kopecks value, int width = 17);
// The same into exactly `width` bytes at `out` (no terminator).
void PutKopecks(Kopecks value, char* out, int width = 17);
// |value|, out of range as above.
inline Kopecks KopecksSize(Kopecks value) { return value < 0 ? AddKopecks(0, -value) : value; }

// --- dates ---

// A date with the year counted from 1900 (1990..2089 are 90..189).
using LedgerDate = BookDate;
// The DD.MM.YY of a record as it stands, not checked (a two-digit year below
// 90 is 20YY).
LedgerDate RecordDate(const char* text8);
// a on or before b.
bool OnOrBefore(const LedgerDate& a, const LedgerDate& b);

// From and To both belong to the period.
struct LedgerPeriod {
  LedgerDate From{90, 1, 1};
  LedgerDate To{189, 12, 31};

  bool Before(const LedgerDate& d) const { return !OnOrBefore(From, d); }
  bool After(const LedgerDate& d) const { return !OnOrBefore(d, To); }
};

// --- the books ---

struct LedgerBooks {
  FileHandle Sales = kNoFile;      // kNoFile when the journal is missing
  FileHandle Payments = kNoFile;   // kNoFile when the journal is missing
  FileHandle Customers = kNoFile;  // the customers dictionary
};

enum class LedgerStatus : uint8_t {
  Done,
  NoData,     // neither journal is there, or the customers dictionary is not
  DiskError,  // a book or work file that is there cannot be read or written
  Stopped,    // the watch asked to stop, or a writer's callback gave false
};

// Opens the books of the current directory for reading.  A missing journal
// is left out.  On anything but Done nothing stays open.
LedgerStatus OpenLedgerBooks(LedgerBooks& books);
void CloseLedgerBooks(LedgerBooks& books);

// What the caller watches a pass with; every member may be empty.
struct LedgerWatch {
  // Asked before each record and each customer (each run of customers for
  // ForEachRun); true stops the pass (Stopped).
  std::function<bool()> Stop;
  // The share of the journals' records read, 0..100, each time it changes.
  std::function<void(uint8_t percent)> Percent;
  // After the sales pass (1) and the payments pass (2).
  std::function<void(int pass)> PassDone;
  // A record whose amount is not a number (counted as 0): its journal and
  // its 1-based number in the journal.
  std::function<void(const char* journal, uint64_t record)> NotANumber;
};

// --- the figures of one account ---

struct AccountFigures {
  Kopecks Opening = 0;  // sales before the period less payments before it
  Kopecks Debit = 0;    // sales within it
  Kopecks Credit = 0;   // payments within it

  Kopecks Closing() const { return AddKopecks(AddKopecks(Opening, Debit), -Credit); }
  // Nothing to show: no balance at the end and no turnover.
  bool Empty() const { return Closing() == 0 && Debit == 0 && Credit == 0; }
};

// --- every customer ---

struct CustomerRow {
  const uint8_t* Name = nullptr;  // 15 bytes, as in the dictionary or the journal
  bool InDictionary = true;       // false: a name of the journals found in no entry
  AccountFigures Figures;
};

// The two work files of the all-customers pass, created empty by the caller
// for reading and writing: the accumulators and the names found in no
// dictionary entry.  The interactive report uses MAS.DAT and MASX.DAT in the
// data directory; the command line private temporary files.
struct LedgerWork {
  FileHandle Slots = kNoFile;
  FileHandle Names = kNoFile;
};
// Two unnamed temporary files outside the data directory (gone when closed).
bool CreatePrivateWork(LedgerWork& work);
// Cuts both files to 0 bytes and closes them.
void CloseLedgerWork(LedgerWork& work);

// How much the all-customers pass keeps in memory: the dictionary's first
// entries in its index (the rest are searched in the file, for the names a
// bitmap says may be there), and the accumulators of the first customers
// (the rest are read and written in the work file).  The defaults hold a
// dictionary of 1,310,720 entries and 65,536 more names in about 64 MiB;
// tests make them small.
struct LedgerCapacity {
  int32_t Indexed = (1 << 20) + (1 << 18);
  int64_t Resident = (1 << 20) + (1 << 18) + 65536;
  // Helper threads enter the index and find the records' customers in it
  // from an index of this many names on, which no longer fits the
  // processor's caches (below it they would only cost their waking).
  int32_t HelpedFrom = 65536;
};

class CustomerBalances {
 public:
  CustomerBalances(const LedgerBooks& books, const LedgerPeriod& period, const LedgerWork& work,
                   const LedgerWatch& watch, const LedgerCapacity& capacity = {});
  ~CustomerBalances();
  CustomerBalances(const CustomerBalances&) = delete;
  CustomerBalances& operator=(const CustomerBalances&) = delete;

  // Zero accumulators for every entry of the dictionary, in the work file.
  LedgerStatus Prepare();
  // The sales pass, then the payments pass.  Customer k is the first entry
  // of the dictionary equal byte for byte; a name found in no entry is a
  // customer of its own.  Records after the period count nowhere.
  LedgerStatus Sum();
  // Every customer, the dictionary's entries in its order, then the names
  // found in no entry in the order they first appear; all of them, with or
  // without figures (the caller leaves out the empty ones).  Stopped when
  // `each` gives false.
  LedgerStatus ForEach(const std::function<bool(const CustomerRow&)>& each);
  // The same customers a run at a time (for a writer of millions of rows:
  // one call a run, not one a customer); the watch's Stop is asked before
  // each run (of at most 1,024 customers).
  LedgerStatus ForEachRun(const std::function<bool(const CustomerRow* rows, size_t count)>& each);

  // The number of customers ForEach gives (after Sum).
  uint64_t CustomerCount() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// --- one customer ---

enum class MovementKind : uint8_t { Sale, Payment };

struct Movement {
  MovementKind Kind = MovementKind::Sale;
  const JournalRecord* Record = nullptr;  // the record as stored
  LedgerDate Date;
  Kopecks Amount = 0;
  bool InPeriod = true;  // false: before the period (in the opening balance)
};

// Every record of the customer (equal byte for byte over 15 bytes) dated on
// or before the period's end, in the reports' order: the sales journal in
// its order, then the payments journal in its order; into `each` (which
// gives false to stop: Stopped) and into `figures`.
LedgerStatus CustomerMovements(const LedgerBooks& books, const LedgerPeriod& period, const uint8_t* name15,
                               const LedgerWatch& watch, const std::function<bool(const Movement&)>& each,
                               AccountFigures& figures);

}  // namespace debitor
