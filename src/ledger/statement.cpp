#include "ledger/statement.h"

#include <cstring>
#include <vector>

#include "files/file_services.h"
#include "files/sequential_reader.h"
#include "files/temporary_file.h"

namespace debitor {

namespace {

// A date's place in the calendar of the books: years 90..189, months 0..13
// and days 0..32, a month or day beyond them taken as the largest, so that
// the order is the order OnOrBefore gives.
constexpr uint32_t kMonths = 14, kDays = 33, kYears = 100;
constexpr uint32_t kSlots = kYears * kMonths * kDays * 2;

uint32_t SlotOf(const LedgerDate& d, MovementKind kind) {
  uint32_t year = d.Year < 90 ? 0 : d.Year - 90u;
  if (year >= kYears) year = kYears - 1;
  uint32_t month = d.Month < kMonths ? d.Month : kMonths - 1;
  uint32_t day = d.Day < kDays ? d.Day : kDays - 1;
  return ((year * kMonths + month) * kDays + day) * 2 + (kind == MovementKind::Sale ? 0 : 1);
}

// A movement as the private file holds it: the record and its kind.
struct Placed {
  JournalRecord record;
  uint8_t kind;
};
constexpr uint16_t kPlacedSize = sizeof(Placed);

}  // namespace

LedgerStatus StatementMovements(const LedgerBooks& books, const LedgerPeriod& period, const uint8_t* name15,
                                const LedgerWatch& watch, const std::function<bool(const StatementLine&)>& each,
                                AccountFigures& figures) {
  // The first pass: the figures and the number of movements of each slot.
  std::vector<uint32_t> first(kSlots + 1, 0);
  LedgerStatus s = CustomerMovements(
      books, period, name15, watch,
      [&](const Movement& m) {
        if (m.InPeriod) ++first[SlotOf(m.Date, m.Kind) + 1];
        return true;
      },
      figures);
  if (s != LedgerStatus::Done) return s;
  // first[k]: the place of slot k's first movement.
  for (uint32_t k = 1; k <= kSlots; ++k) first[k] += first[k - 1];
  const uint64_t count = first[kSlots];
  if (count == 0) return LedgerStatus::Done;

  FileHandle placed = kNoFile;
  if (!FileCreateTemporary(placed)) return LedgerStatus::DiskError;
  // The second pass: each movement at its place.
  AccountFigures again;
  bool writeFailed = false;
  s = CustomerMovements(
      books, period, name15, watch,
      [&](const Movement& m) {
        if (!m.InPeriod) return true;
        Placed p;
        std::memcpy(&p.record, m.Record, sizeof p.record);
        p.kind = m.Kind == MovementKind::Sale ? 0 : 1;
        FileSeek(placed, uint64_t{first[SlotOf(m.Date, m.Kind)]++} * kPlacedSize);
        if (!FileWrite(placed, kPlacedSize, &p)) {
          writeFailed = true;
          return false;
        }
        return true;
      },
      again);
  if (writeFailed) s = LedgerStatus::DiskError;
  if (s == LedgerStatus::Done) {
    SequentialReader reader;
    reader.Start(placed, 0);
    Kopecks balance = figures.Opening;
    Placed p;
    uint64_t read = 0;
    while (read < count && reader.Read(&p, kPlacedSize)) {
      ++read;
      StatementLine line;
      line.Kind = p.kind == 0 ? MovementKind::Sale : MovementKind::Payment;
      line.Record = &p.record;
      line.Date = RecordDate(p.record.Date);
      line.Amount = AmountKopecks(p.record.Amount);
      balance = AddKopecks(balance, line.Kind == MovementKind::Sale ? line.Amount : -line.Amount);
      line.Balance = balance;
      if (each && !each(line)) {
        s = LedgerStatus::Stopped;
        break;
      }
    }
    if (s == LedgerStatus::Done && read < count) s = LedgerStatus::DiskError;
  }
  FileClose(placed);
  return s;
}

}  // namespace debitor
