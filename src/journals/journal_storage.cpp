#include "journals/journal_storage.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "common/convert.h"
#include "common/strings.h"
#include "changelog/change_log.h"
#include "files/book_locks.h"
#include "files/exit_cleanup.h"
#include "files/safe_rewrite.h"
#include "files/sequential_reader.h"

namespace debitor {

namespace {

constexpr uint32_t kIndexEntry = 4;
// Index entries gathered before one write.
constexpr size_t kIndexBlock = 16 * 1024;

// Empties and closes the index: cut to 0 (which takes no room, so even a
// full disk allows it) or, when the cut fails, created anew.
void EmptyIndex(JournalStorage& j) {
  if (j.IndexHandle == kNoFile) return;
  const bool cut = FileTruncate(j.IndexHandle, 0);
  ForgetAtExit(j.IndexHandle);
  FileClose(j.IndexHandle);
  if (!cut && FileCreateOutput(j.IndexHandle, kIndexFileName)) FileClose(j.IndexHandle);
}

// Ends the state after a failure: the index emptied, both files closed, the
// browser to end.
JournalResult Fail(JournalStorage& j, JournalResult result) {
  FileClose(j.Handle);
  EmptyIndex(j);
  j.Ok = false;
  j.IndexValid = false;
  return result;
}

// What MaskAccepts needs, worked out once per refresh instead of per record.
struct MaskPlan {
  const MaskFilter* filter = nullptr;
  uint32_t dateOffset = 0;
  uint32_t amountOffset = 0;
  uint8_t amountWidth = 0;
  bool dateField = false, amountField = false;
  std::array<uint32_t, kJournalMaxMaskFields> textOffset{};
};

MaskPlan PlanMask(const JournalDescriptor& d, const MaskFilter& filter) {
  MaskPlan plan;
  plan.filter = &filter;
  for (int i = 1; i <= d.MaskFieldCount && i <= kJournalMaxMaskFields; ++i) {
    const int f = d.MaskFields[static_cast<size_t>(i - 1)].RecordField;
    if (f < 1 || f > d.FieldCount) continue;
    const uint8_t kind = d.Field(f).Kind;
    if (kind == KindDate && !plan.dateField) {
      plan.dateField = true;
      plan.dateOffset = d.FieldOffset(f);
    } else if (kind == KindAmount && !plan.amountField) {
      plan.amountField = true;
      plan.amountOffset = d.FieldOffset(f);
      plan.amountWidth = d.Field(f).Size;
    }
  }
  for (int t = 0; t < filter.TextCount && t < kJournalMaxMaskFields; ++t)
    plan.textOffset[static_cast<size_t>(t)] = d.FieldOffset(filter.TextConditions[static_cast<size_t>(t)].Field);
  return plan;
}

bool Accepts(const MaskPlan& plan, const uint8_t* record) {
  const MaskFilter& m = *plan.filter;
  if ((m.DateFromGiven || m.DateToGiven) && plan.dateField) {
    const BookDate date = ParseDate(record + plan.dateOffset);
    const uint16_t y = date.Year, mo = date.Month, dd = date.Day;
    if (m.DateFromGiven && !CompareDates(m.DateFrom.Year, m.DateFrom.Month, m.DateFrom.Day, y, mo, dd)) return false;
    if (m.DateToGiven && !CompareDates(y, mo, dd, m.DateTo.Year, m.DateTo.Month, m.DateTo.Day)) return false;
  }
  if ((m.AmountFromGiven || m.AmountToGiven) && plan.amountField) {
    const double a = ParseAmount(record + plan.amountOffset, plan.amountWidth);  // not a number: 0
    if (m.AmountFromGiven && a < m.AmountFrom) return false;
    if (m.AmountToGiven && a > m.AmountTo) return false;
  }
  for (int t = 0; t < m.TextCount && t < kJournalMaxMaskFields; ++t) {
    const MaskTextCondition& c = m.TextConditions[static_cast<size_t>(t)];
    if (!EntriesEqual(record + plan.textOffset[static_cast<size_t>(t)], c.Value.data(), c.Width)) return false;
  }
  return true;
}

uint64_t WholeRecords(const JournalStorage& j) { return FileSize(j.Handle) / j.RecordSize; }

// Reads the record at byte offset p of the journal.
bool ReadRecordAt(const JournalStorage& j, uint64_t p, uint8_t* out) {
  FileSeek(j.Handle, p);
  return FileReadSome(j.Handle, j.RecordSize, out) == j.RecordSize;
}

// Index entry n, checked against the journal as it stands: the index is the
// one the last refresh built, the journal has not changed since, and the
// entry points at a whole record.
bool ShownOffset(JournalStorage& j, int32_t n, uint64_t& p) {
  if (!j.IndexValid || j.Handle == kNoFile || n < 0 || n >= j.ShownCount) return false;
  if (FileSize(j.Handle) != j.IndexedSize) return false;
  uint8_t e[kIndexEntry];
  FileSeek(j.IndexHandle, static_cast<uint64_t>(n) * kIndexEntry);
  if (!FileRead(j.IndexHandle, kIndexEntry, e)) return false;
  p = uint64_t{e[0]} | uint64_t{e[1]} << 8 | uint64_t{e[2]} << 16 | uint64_t{e[3]} << 24;
  return p % j.RecordSize == 0 && p + j.RecordSize <= j.IndexedSize;
}

// Shown record n as the change is about to act on it: its entry is sound and
// the record there is the one the browser read.
bool VerifyShown(JournalStorage& j, int32_t n, uint64_t& p) {
  JournalBuffer there;
  return ShownOffset(j, n, p) && ReadRecordAt(j, p, there.data()) &&
         std::memcmp(there.data(), j.ReadRecord.data(), j.RecordSize) == 0;
}

// The date position of WorkRecord: the number of records (the one at `skip`
// left out, -1: none) before the first that comes after it.  -1 when the
// journal cannot be read.
int64_t PlaceOf(JournalStorage& j, int64_t skip) {
  const JournalDescriptor& d = *j.Descriptor;
  const uint8_t kind = d.Field(1).Kind;
  const uint16_t width = d.Field(1).Size;
  const bool byDate = kind == KindDate;
  const bool byText = kind == KindText || kind == KindAmount || kind == KindPattern || kind == KindDictionary;
  uint16_t y = 0, m = 0, day = 0;
  if (byDate) {
    const BookDate date = ParseDate(j.WorkRecord.data());
    y = date.Year, m = date.Month, day = date.Day;
  }
  const uint64_t count = WholeRecords(j);
  SequentialReader reader;
  reader.Start(j.Handle, 0);
  JournalBuffer r;
  int64_t place = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (!reader.Read(r.data(), j.RecordSize)) return -1;
    if (static_cast<int64_t>(i) == skip) continue;
    if (byDate) {
      const BookDate date = ParseDate(r.data());
      if (!CompareDates(date.Year, date.Month, date.Day, y, m, day)) return place;  // a later date
    } else if (byText && EntryLessOrEqual(j.WorkRecord.data(), r.data(), width)) {
      return place;
    }
    ++place;
  }
  return place;
}

JournalResult Change(JournalStorage& j, const RecordChange& change) {
  j.IndexValid = false;  // whatever happens, the index no longer describes the file
  switch (ChangeBook(j.Handle, j.Descriptor->FileName, change)) {
    case ChangeResult::Done: return kJournalOk;
    case ChangeResult::NoSpace: return Fail(j, kJournalNoSpace);
    case ChangeResult::Failed: break;
  }
  return Fail(j, kJournalIoError);
}

}  // namespace

bool JournalFitsTheIndex(uint64_t size, uint32_t recordSize) {
  if (recordSize == 0) return false;
  const uint64_t count = size / recordSize;
  // Offsets are 32-bit in the index; counts are 32-bit signed.
  return (count == 0 || (count - 1) * recordSize <= std::numeric_limits<uint32_t>::max()) &&
         count <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
}

bool MaskAccepts(const JournalDescriptor& journal, const MaskFilter& filter, const uint8_t* record) {
  return !filter.InForce || Accepts(PlanMask(journal, filter), record);
}

JournalResult OpenJournal(JournalStorage& j, const JournalDescriptor& descriptor) {
  j = JournalStorage{};
  j.Descriptor = &descriptor;
  j.RecordSize = descriptor.RecordSize();
  j.WorkRecord.fill(' ');
  j.ReadRecord.fill(' ');
  if (j.RecordSize == 0 || j.RecordSize > kJournalMaxRecordSize) return kJournalIoError;
  if (!FileCreateOutput(j.IndexHandle, kIndexFileName)) {
    j.IndexHandle = kNoFile;
    return kJournalIoError;
  }
  EmptyAtExit(j.IndexHandle);  // a signal that ends the program in the window leaves it empty too
  const std::string& name = descriptor.FileName;
  if (!BookUsable(RecoverChange(name, j.RecordSize))) return Fail(j, kJournalIoError);
  if (!FileOpen(j.Handle, name)) {
    // Only a name that is not there at all is created: one that exists but
    // cannot be opened is left as it is, and no link is followed elsewhere.
    j.Handle = kNoFile;
    if (FileExists(name) || !FileCreateNew(j.Handle, name)) {
      j.Handle = kNoFile;
      return Fail(j, kJournalIoError);
    }
    HoldCreatedBook(name);
  }
  j.Ok = true;
  return kJournalOk;
}

void CloseJournal(JournalStorage& j) {
  FileClose(j.Handle);
  EmptyIndex(j);
  j.IndexValid = false;
}

JournalResult RefreshJournal(JournalStorage& j) {
  if (j.Handle == kNoFile || j.IndexHandle == kNoFile) return Fail(j, kJournalIoError);
  j.Ok = true;
  j.IndexValid = false;
  const uint32_t rs = j.RecordSize;
  const uint64_t size = FileSize(j.Handle);
  if (FreeSpace() < size / 2 + rs) return Fail(j, kJournalNoSpace);
  const uint64_t count = size / rs;
  if (!JournalFitsTheIndex(size, rs)) return Fail(j, kJournalTooLarge);

  const bool masked = j.Mask.InForce;
  const MaskPlan plan = PlanMask(*j.Descriptor, j.Mask);
  SequentialReader reader;
  reader.Start(j.Handle, 0);
  std::vector<uint8_t> index(kIndexBlock * kIndexEntry);
  size_t used = 0;
  FileSeek(j.IndexHandle, 0);
  JournalBuffer r;
  int32_t shown = 0, found = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (!reader.Read(r.data(), rs)) return Fail(j, kJournalIoError);
    if (masked && !Accepts(plan, r.data())) continue;
    const uint64_t p = i * rs;
    for (uint32_t b = 0; b < kIndexEntry; ++b) index[used++] = static_cast<uint8_t>(p >> (8 * b));
    if (used == index.size()) {
      if (!FileWriteBlock(j.IndexHandle, static_cast<uint32_t>(used), index.data())) return Fail(j, kJournalIoError);
      used = 0;
    }
    if (EntriesEqual(j.WorkRecord.data(), r.data(), static_cast<uint16_t>(rs))) found = shown;
    ++shown;
  }
  if (used > 0 && !FileWriteBlock(j.IndexHandle, static_cast<uint32_t>(used), index.data()))
    return Fail(j, kJournalIoError);
  j.ShownCount = shown;
  j.Located = found;
  j.IndexValid = true;
  j.IndexedSize = size;
  return kJournalOk;
}

bool ReadShownRecord(JournalStorage& j, int32_t n) {
  uint64_t p = 0;
  if (ShownOffset(j, n, p) && ReadRecordAt(j, p, j.ReadRecord.data())) return true;
  j.ReadRecord.fill(' ');
  return false;
}

bool ReadShownRecords(JournalStorage& j, int32_t first, int32_t count,
                      const std::function<bool(int32_t n, const uint8_t* record)>& take) {
  if (!j.IndexValid || j.Handle == kNoFile || first < 0 || count < 0 || count > j.ShownCount - first) return false;
  if (FileSize(j.Handle) != j.IndexedSize) return false;
  constexpr uint32_t kDataBlock = 64 * 1024;
  std::vector<uint8_t> index(kIndexBlock * kIndexEntry);
  std::vector<uint8_t> data(std::max<uint32_t>(kDataBlock, j.RecordSize));
  uint64_t dataStart = 0, dataEnd = 0;  // the journal bytes now in `data`
  const int32_t end = first + count;
  for (int32_t n = first; n < end;) {
    const uint32_t entries = static_cast<uint32_t>(std::min<int64_t>(kIndexBlock, end - n));
    FileSeek(j.IndexHandle, static_cast<uint64_t>(n) * kIndexEntry);
    if (FileReadSome(j.IndexHandle, entries * kIndexEntry, index.data()) != entries * kIndexEntry) return false;
    for (uint32_t e = 0; e < entries; ++e, ++n) {
      const uint8_t* b = index.data() + e * kIndexEntry;
      const uint64_t p = uint64_t{b[0]} | uint64_t{b[1]} << 8 | uint64_t{b[2]} << 16 | uint64_t{b[3]} << 24;
      if (p % j.RecordSize != 0 || p + j.RecordSize > j.IndexedSize) return false;
      if (p < dataStart || p + j.RecordSize > dataEnd) {
        const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(data.size(), j.IndexedSize - p));
        FileSeek(j.Handle, p);
        if (FileReadSome(j.Handle, want, data.data()) != want) return false;
        dataStart = p;
        dataEnd = p + want;
      }
      if (!take(n, data.data() + (p - dataStart))) return false;
    }
  }
  return true;
}

JournalResult InsertJournalRecord(JournalStorage& j) {
  if (j.Handle == kNoFile) return Fail(j, kJournalIoError);
  const int64_t place = PlaceOf(j, -1);
  if (place < 0) return Fail(j, kJournalIoError);
  JournalResult r = Change(j, RecordChange{j.RecordSize, -1, place, j.WorkRecord.data()});
  return r == kJournalOk ? RefreshJournal(j) : r;
}

JournalResult DeleteShownRecord(JournalStorage& j, int32_t n) {
  uint64_t p = 0;
  if (!VerifyShown(j, n, p)) return Fail(j, kJournalIoError);
  // The record to be current after the refresh: the shown one after it, or
  // the one before it when it was the last shown.
  JournalBuffer next;
  next.fill(' ');
  const int32_t neighbour = n + 1 < j.ShownCount ? n + 1 : n - 1;
  uint64_t q = 0;
  if (neighbour >= 0 && !(ShownOffset(j, neighbour, q) && ReadRecordAt(j, q, next.data())))
    return Fail(j, kJournalIoError);
  JournalResult r = Change(j, RecordChange{j.RecordSize, static_cast<int64_t>(p / j.RecordSize), -1, nullptr});
  if (r == kJournalOk) j.WorkRecord = next;
  return r;
}

JournalResult ReplaceShownRecord(JournalStorage& j, int32_t n) {
  uint64_t p = 0;
  if (!VerifyShown(j, n, p)) return Fail(j, kJournalIoError);
  const int64_t at = static_cast<int64_t>(p / j.RecordSize);
  const int64_t place = PlaceOf(j, at);
  if (place < 0) return Fail(j, kJournalIoError);
  JournalResult r = Change(j, RecordChange{j.RecordSize, at, place, j.WorkRecord.data()});
  return r == kJournalOk ? RefreshJournal(j) : r;
}

RecordCheckResult CheckRecordNotDuplicate(JournalStorage& j) {
  if (j.Handle == kNoFile) return {kRecordIoError, 0};
  const uint64_t count = WholeRecords(j);
  SequentialReader reader;
  reader.Start(j.Handle, 0);
  JournalBuffer r;
  for (uint64_t i = 0; i < count; ++i) {
    if (!reader.Read(r.data(), j.RecordSize)) {
      Fail(j, kJournalIoError);
      return {kRecordIoError, 0};
    }
    if (EntriesEqual(j.WorkRecord.data(), r.data(), static_cast<uint16_t>(j.RecordSize))) return {kRecordDuplicate, 0};
  }
  return {kRecordAccepted, 0};
}

RecordCheckResult CheckRecordComplete(const JournalStorage& j) {
  const JournalDescriptor& d = *j.Descriptor;
  for (int k = 1; k <= d.FieldCount && k <= kJournalMaxFields; ++k) {
    const uint8_t* field = j.WorkRecord.data() + d.FieldOffset(k);
    switch (d.Field(k).Kind) {
      case KindText:
      case KindAmount:
      case KindPattern:
        if (field[0] == ' ') return {kRecordBlankField, k};
        break;
      case KindDate:
        if (!ValidDate(field)) return {kRecordBadDate, k};
        break;
      case KindDictionary:  // only the one the record cannot do without
        if (d.Field(k).Required && field[0] == ' ') return {kRecordBlankField, k};
        break;
      default:
        break;
    }
  }
  return {kRecordAccepted, 0};
}

}  // namespace debitor
