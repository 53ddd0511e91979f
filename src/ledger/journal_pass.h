// The pieces every pass of the engine shares: the progress over both
// journals and the reading of one journal record by record.  Internal to
// the ledger library.
#pragma once

#include <cmath>
#include <cstdint>

#include "files/file_services.h"
#include "files/sequential_reader.h"
#include "ledger/receivables.h"

namespace debitor::ledger_detail {

// total = the records of the journals that are there, processed = those
// read so far; the watch hears of every change of the percentage.
class PassProgress {
 public:
  PassProgress(const LedgerBooks& books, const LedgerWatch& watch) : watch_(watch) {
    if (books.Sales != kNoFile) total_ += static_cast<double>(FileSize(books.Sales));
    if (books.Payments != kNoFile) total_ += static_cast<double>(FileSize(books.Payments));
    total_ /= kJournalRecordSize;
  }
  void Count() {
    processed_ += 1;
    double percent = std::trunc(100.0 * processed_ / total_);
    uint8_t now = static_cast<uint8_t>(percent > 255 ? 255 : percent);
    if (now != shown_) {
      shown_ = now;
      if (watch_.Percent) watch_.Percent(now);
    }
  }

 private:
  const LedgerWatch& watch_;
  double processed_ = 0;
  double total_ = 0;
  uint8_t shown_ = 0;
};

// Reads a journal from its start into each(record, number), which gives a
// status (Done to go on).  A journal that ends before its size says (a read
// that failed) is a disk error.
template <class Each>
LedgerStatus ReadJournal(FileHandle journal, SequentialReader& reader, PassProgress& progress,
                         const LedgerWatch& watch, Each each) {
  uint64_t expected = FileSize(journal) / kJournalRecordSize;
  uint64_t read = 0;
  reader.Start(journal, 0);
  JournalRecord record;
  while (reader.Read(&record, kJournalRecordSize)) {
    if (watch.Stop && watch.Stop()) return LedgerStatus::Stopped;
    ++read;
    progress.Count();
    LedgerStatus s = each(record, read);
    if (s != LedgerStatus::Done) return s;
  }
  return read >= expected ? LedgerStatus::Done : LedgerStatus::DiskError;
}

// The amount of a record in kopecks; a text that is not a number is told
// to the watch.
inline Kopecks RecordAmount(const JournalRecord& record, const LedgerWatch& watch, const char* journal,
                            uint64_t number) {
  bool bad = false;
  Kopecks a = AmountKopecks(record.Amount, watch.NotANumber ? &bad : nullptr);
  if (bad) watch.NotANumber(journal, number);
  return a;
}

}  // namespace debitor::ledger_detail
