// The report proper: the two journal passes into the work file and the pass
// over the dictionary that writes ALL_SELL.TXT.
//
// A journal record whose customer is in no dictionary entry (byte for byte)
// is summed under its own customer text: such names are appended, in the
// order they first appear, to the second work file MASX.DAT, and their slot
// triples follow the dictionary's in MAS.DAT.  Their blocks come after the
// dictionary's customers, marked, and they count in the totals.
//
// Memory is fixed: names are found through NameIndexes of fixed capacity;
// beyond them the dictionary is searched only for names a fixed bitmap says
// may be there, and the other names through hash chains kept in MASX.DAT.
// The slots pass through a direct-mapped cache of fixed size written back to
// MAS.DAT, and every sequential pass reads through a buffer of fixed size.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/convert.h"
#include "common/cp866.h"
#include "common/strings.h"
#include "console/progress.h"
#include "console/screen.h"
#include "dialogs/message_box.h"
#include "dictionaries/dictionary_descriptor.h"
#include "dictionaries/name_index.h"
#include "files/file_services.h"
#include "files/sequential_reader.h"
#include "journals/journal_record.h"
#include "reports/all_customers.h"
#include "reports/report_frame.h"

namespace debitor {

namespace {

constexpr const char* kWorkFile = "MAS.DAT";
constexpr const char* kWorkNamesFile = "MASX.DAT";
constexpr const char* kReportFile = "ALL_SELL.TXT";
constexpr size_t kSlotsWork = 0;  // MAS.DAT in the report's record
constexpr size_t kNamesWork = 1;  // MASX.DAT
constexpr uint32_t kSlotSize = 8;
constexpr uint32_t kNameSize = kDictionaryEntrySize;
constexpr uint32_t kDictionaryIndexCapacity = 32768;
constexpr uint32_t kExtraIndexCapacity = 32768;
constexpr uint32_t kExtraRecordSize = kNameSize + 4;  // a name of MASX.DAT and its chain link
constexpr uint32_t kExtraBuckets = 65536;             // a power of two
constexpr uint32_t kFilterBits = 1u << 23;            // 1 MiB; a power of two
constexpr uint32_t kSlotCacheLines = 131072;  // a power of two: 1.6 MiB in all

void EncodeSlot(double value, uint8_t* out) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

double DecodeSlot(const uint8_t* in) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(in[i]) << (8 * i);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The accumulators in MAS.DAT: slot s (from 1) at byte 8 x (s - 1), a
// little-endian IEEE double.  Reads and writes go through a direct-mapped
// write-back cache; Flush puts every changed slot into the file.  A read or
// write of the file that fails is reported here (false once reported).
class WorkSlots {
 public:
  WorkSlots() : tags_(kSlotCacheLines), values_(kSlotCacheLines), dirty_(kSlotCacheLines) {}

  void Attach(FileHandle handle) { handle_ = handle; }

  // Writes count zero slots from slot `first` on.
  bool WriteZeros(uint64_t first, uint64_t count) {
    static const uint8_t zeros[4096] = {};
    FileSeek(handle_, (first - 1) * kSlotSize);
    uint64_t bytes = count * kSlotSize;
    while (bytes > 0) {
      uint16_t chunk = static_cast<uint16_t>(bytes < sizeof zeros ? bytes : sizeof zeros);
      if (!FileWrite(handle_, chunk, zeros)) return ReportWriteError();
      bytes -= chunk;
    }
    return true;
  }

  bool Get(uint32_t s, double& value) {
    uint32_t line = (s - 1) & (kSlotCacheLines - 1);
    if (tags_[line] != s) {
      if (!WriteBack(line)) return false;
      uint8_t raw[kSlotSize];
      FileSeek(handle_, (static_cast<uint64_t>(s) - 1) * kSlotSize);
      if (!FileRead(handle_, kSlotSize, raw)) return ReportWriteError();
      tags_[line] = s;
      values_[line] = DecodeSlot(raw);
    }
    value = values_[line];
    return true;
  }

  bool Set(uint32_t s, double value) {
    double old;
    if (!Get(s, old)) return false;
    uint32_t line = (s - 1) & (kSlotCacheLines - 1);
    values_[line] = value;
    dirty_[line] = 1;
    return true;
  }

  bool Flush() {
    // Runs of lines that hold consecutive slots go out in one write.
    uint8_t run[4096];
    uint32_t line = 0;
    while (line < kSlotCacheLines) {
      if (!dirty_[line]) {
        ++line;
        continue;
      }
      uint32_t first = tags_[line];
      uint32_t count = 0;
      while (line < kSlotCacheLines && dirty_[line] && tags_[line] == first + count &&
             (count + 1) * kSlotSize <= sizeof run) {
        EncodeSlot(values_[line], run + count * kSlotSize);
        dirty_[line] = 0;
        ++count;
        ++line;
      }
      FileSeek(handle_, (static_cast<uint64_t>(first) - 1) * kSlotSize);
      if (!FileWrite(handle_, static_cast<uint16_t>(count * kSlotSize), run)) return ReportWriteError();
    }
    return true;
  }

 private:
  bool WriteBack(uint32_t line) {
    if (!dirty_[line]) return true;
    uint8_t raw[kSlotSize];
    EncodeSlot(values_[line], raw);
    FileSeek(handle_, (static_cast<uint64_t>(tags_[line]) - 1) * kSlotSize);
    if (!FileWrite(handle_, kSlotSize, raw)) return ReportWriteError();
    dirty_[line] = 0;
    return true;
  }

  FileHandle handle_ = kNoFile;
  std::vector<uint32_t> tags_;  // the slot a line holds; 0 for none
  std::vector<double> values_;
  std::vector<uint8_t> dirty_;
};

// A fixed bitmap over the names of the dictionary's entries that the index
// does not hold: a name whose bit is clear is in none of them, so the file
// is searched only for names that may be there.
class NameFilter {
 public:
  NameFilter() : bits_(kFilterBits / 64) {}
  void Add(const void* name) {
    uint32_t b = Bit(name);
    bits_[b / 64] |= uint64_t{1} << (b % 64);
  }
  bool MayHold(const void* name) const {
    uint32_t b = Bit(name);
    return (bits_[b / 64] >> (b % 64)) & 1;
  }

 private:
  static uint32_t Bit(const void* name) {
    // FNV-1a over the 15 bytes, in another variant than the index's.
    const auto* p = static_cast<const uint8_t*>(name);
    uint64_t h = 14695981039346656037ull;
    for (uint32_t i = 0; i < kNameSize; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
    return static_cast<uint32_t>((h >> 29) & (kFilterBits - 1));
  }
  std::vector<uint64_t> bits_;
};

// Customer numbers: 1..n for the dictionary's entries (the first entry equal
// byte for byte wins), n + j for the j-th name found in no entry.
//
// The names found in no entry go to MASX.DAT, one 19-byte record each: the
// name and the number of the previous such name of the same hash bucket
// (little-endian, 0 for none).  The bucket heads are a fixed table, so a
// name beyond the in-memory index is found by following its bucket's chain
// in the file, never by reading every name.
class CustomerNumbers {
 public:
  CustomerNumbers()
      : dictionary_(kDictionaryIndexCapacity), extras_(kExtraIndexCapacity), heads_(kExtraBuckets, 0) {}

  int32_t Count() const { return n_; }
  int32_t ExtraCount() const { return extraCount_; }

  // Indexes the dictionary's first entries, as many as the index holds, and
  // marks the rest in the filter.  False once a dictionary that cannot be
  // read is reported.
  bool Load(FileHandle dictionary, int32_t n) {
    dictHandle_ = dictionary;
    n_ = n;
    scan_.Start(dictionary, 0);
    uint8_t entry[kNameSize];
    indexed_ = 0;
    for (int32_t k = 0; k < n; ++k) {
      if (!scan_.Read(entry, kNameSize)) return ReportWriteError();
      if (indexed_ == k && dictionary_.Add(entry, k + 1))
        indexed_ = k + 1;
      else
        beyondIndex_.Add(entry);  // the index is full: searched in the file
    }
    return true;
  }

  // The customer number of a record's customer; a name new to the report's
  // extras gets its record in MASX.DAT and three zero slots.  False once a
  // file that cannot be read or written is reported.
  bool Number(const void* name, WorkSlots& slots, FileHandle namesFile, uint32_t& number) {
    int32_t k = dictionary_.Find(name);
    if (k == 0 && indexed_ < n_ && beyondIndex_.MayHold(name))
      k = FindEntryNumber(scan_, dictHandle_, name, indexed_, n_);
    if (k < 0) return ReportWriteError();
    if (k > 0) {
      number = static_cast<uint32_t>(k);
      return true;
    }
    int32_t j = extras_.Find(name);
    uint32_t bucket = Bucket(name);
    if (j == 0 && extrasIndexed_ < extraCount_ && !FindInChain(namesFile, name, heads_[bucket], j))
      return ReportWriteError();
    if (j == 0) {
      uint8_t record[kExtraRecordSize];
      std::memcpy(record, name, kNameSize);
      uint32_t previous = heads_[bucket];
      for (uint32_t i = 0; i < 4; ++i) record[kNameSize + i] = static_cast<uint8_t>(previous >> (8 * i));
      FileSeek(namesFile, static_cast<uint64_t>(extraCount_) * kExtraRecordSize);
      if (!FileWrite(namesFile, kExtraRecordSize, record)) return ReportWriteError();
      j = ++extraCount_;
      heads_[bucket] = static_cast<uint32_t>(j);
      if (!slots.WriteZeros(3 * static_cast<uint64_t>(n_ + j - 1) + 1, 3)) return false;
      if (extrasIndexed_ == j - 1 && extras_.Add(name, j)) extrasIndexed_ = j;
    }
    number = static_cast<uint32_t>(n_ + j);
    return true;
  }

 private:
  static uint32_t Bucket(const void* name) {
    const auto* p = static_cast<const uint8_t*>(name);
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < kNameSize; ++i) h = (h ^ p[i]) * 16777619u;
    return (h ^ (h >> 16)) & (kExtraBuckets - 1);
  }

  // Follows a bucket's chain from name number `at`; j := the number of the
  // name, or 0.  False when a record cannot be read.
  static bool FindInChain(FileHandle namesFile, const void* name, uint32_t at, int32_t& j) {
    uint8_t record[kExtraRecordSize];
    for (j = 0; at != 0;) {
      FileSeek(namesFile, (static_cast<uint64_t>(at) - 1) * kExtraRecordSize);
      if (!FileRead(namesFile, kExtraRecordSize, record)) return false;
      if (std::memcmp(record, name, kNameSize) == 0) {
        j = static_cast<int32_t>(at);
        return true;
      }
      uint32_t previous = 0;
      for (uint32_t i = 0; i < 4; ++i) previous |= static_cast<uint32_t>(record[kNameSize + i]) << (8 * i);
      if (previous >= at) return false;  // chains only lead back: a damaged work file
      at = previous;
    }
    return true;
  }

  NameIndex dictionary_;
  NameIndex extras_;
  NameFilter beyondIndex_;
  std::vector<uint32_t> heads_;  // per bucket: the number of its last name, 0 for none
  SequentialReader scan_;
  FileHandle dictHandle_ = kNoFile;
  int32_t n_ = 0;
  int32_t indexed_ = 0;  // dictionary entries 1..indexed_ are in the index
  int32_t extraCount_ = 0;
  int32_t extrasIndexed_ = 0;
};

struct Totals {
  double OpeningDebit = 0, OpeningCredit = 0, Debit = 0, Credit = 0, ClosingDebit = 0, ClosingCredit = 0;
};

// One journal pass: sales add to the opening or the debit, payments take
// from the opening or add to the credit.  False once a failure is reported.
bool JournalPass(FileHandle journal, bool sales, CustomerNumbers& customers, WorkSlots& slots,
                 ReportProgress& progress, SequentialReader& reader) {
  FileHandle names = CurrentReport().Work[kNamesWork].Handle;
  return ReadJournal(journal, reader, progress, [&](const JournalRecord& record) {
    const BookDate date = ParseDate(record.Date);
    uint16_t year = date.Year, month = date.Month, day = date.Day;
    if (AfterPeriod(year, month, day)) return true;
    uint32_t k = 0;
    if (!customers.Number(record.Customer, slots, names, k)) return false;
    double a = ParseAmount(record.Amount, sizeof record.Amount);
    bool before = BeforePeriod(year, month, day);
    uint32_t slot = 3 * (k - 1) + (before ? 1 : (sales ? 2 : 3));
    double value = 0;
    if (!slots.Get(slot, value)) return false;
    if (before && !sales)
      value -= a;
    else
      value += a;
    return slots.Set(slot, value);
  });
}

const std::string& Text(int which) {
  static const std::string texts[] = {
      Cp("Полный отчет по покупателям"),
      Cp(kNotInDictionaryMark),
      Cp("Всего:"),
      Cp("Сальдо на начало периода"),
      Cp("по дебету:"),
      Cp("по кредиту:"),
      Cp("Отпущено за период"),
      Cp("Оплачено за период"),
      Cp("Сальдо на конец периода"),
  };
  return texts[which];
}
enum { kTitle, kMark, kAll, kOpeningHead, kByDebit, kByCredit, kSold, kPaid, kClosingHead };

// A customer's block: the line with his name and the period, the balance
// table with the figures in its two rows.
bool WriteBlock(const uint8_t* name, bool inDictionary, const Balance& balance) {
  ClearReportLine();
  PlaceReportText(CustomerText(name), 1);
  if (!inDictionary) PlaceReportText(Text(kMark), 28);
  PlaceReportText(PeriodText(), 42);
  if (!WriteReportLine() || !WriteBalanceHead()) return false;
  uint64_t rows = ReportLength();
  for (int row = 0; row < 2; ++row) {
    FrameReportRow();
    if (!WriteReportLine()) return false;
  }
  if (!WriteRuleLine(0xC1, 0xC0, 0xD9)) return false;
  return WriteBalance(balance, {rows, rows + kReportLineBytes, rows, 3, 61, 1, 58});
}

// One customer: into the totals, and printed when there is anything to show.
bool Customer(uint32_t k, const uint8_t* name, bool inDictionary, WorkSlots& slots, Totals& t) {
  Balance b;
  uint32_t s = 3 * (k - 1) + 1;
  if (!slots.Get(s, b.Opening) || !slots.Get(s + 1, b.Debit) || !slots.Get(s + 2, b.Credit)) return false;
  double closing = b.Closing();
  if (b.Opening >= 0)
    t.OpeningDebit += b.Opening;
  else
    t.OpeningCredit += std::fabs(b.Opening);
  if (closing >= 0)
    t.ClosingDebit += closing;
  else
    t.ClosingCredit += std::fabs(closing);
  t.Debit += b.Debit;
  t.Credit += b.Credit;
  return b.Empty() || WriteBlock(name, inDictionary, b);
}

bool WriteTotals(const Totals& t) {
  ClearReportLine();
  if (!WriteReportLine()) return false;
  if (!WriteRuleLine(0xC4, 0xDA, 0xBF)) return false;
  struct Row {
    int text;
    int column;
    const double* figure;
  };
  const Row rows[] = {
      {kAll, 8, nullptr},          {kOpeningHead, 16, nullptr},  {kByDebit, 28, &t.OpeningDebit},
      {kByCredit, 28, &t.OpeningCredit}, {kSold, 16, &t.Debit},  {kPaid, 16, &t.Credit},
      {kClosingHead, 16, nullptr}, {kByDebit, 28, &t.ClosingDebit}, {kByCredit, 28, &t.ClosingCredit},
  };
  for (const Row& row : rows) {
    ClearReportLine();
    ReportLine[1] = 0xB3;
    ReportLine[kReportWidth] = 0xB3;
    PlaceReportText(Text(row.text), row.column);
    if (row.figure) PlaceReportText(Figure(*row.figure), 42);
    if (!WriteReportLine()) return false;
  }
  return WriteRuleLine(0xC4, 0xC0, 0xD9);
}

// Everything after the files are open and created.  False once a failure
// is reported.
bool Build() {
  BeginReport();
  const ReportFiles& files = CurrentReport();

  WorkSlots slots;
  slots.Attach(files.Work[kSlotsWork].Handle);
  uint64_t entries = FileSize(files.Dictionary) / kNameSize;
  int32_t n = static_cast<int32_t>(entries < INT32_MAX ? entries : INT32_MAX);
  if (!slots.WriteZeros(1, 3 * static_cast<uint64_t>(n))) return false;

  ClearReportLine();
  PlaceReportText(Text(kTitle), 24);
  if (!WriteReportLine()) return false;
  ClearReportLine();
  if (!WriteReportLine()) return false;

  ReportProgress progress;
  progress.Start();
  CustomerNumbers customers;
  if (!customers.Load(files.Dictionary, n)) return false;
  SequentialReader journal;
  if (files.Sales != kNoFile && !JournalPass(files.Sales, true, customers, slots, progress, journal)) return false;
  ReportPassDone(1);
  if (files.Payments != kNoFile && !JournalPass(files.Payments, false, customers, slots, progress, journal))
    return false;
  ReportPassDone(2);
  if (!slots.Flush()) return false;

  Totals totals;
  uint8_t name[kNameSize];
  SequentialReader names;
  names.Start(files.Dictionary, 0);
  for (int32_t k = 1; k <= n; ++k) {
    if (StopReportIfAsked()) return false;
    if (!names.Read(name, kNameSize)) return ReportWriteError();
    if (!Customer(static_cast<uint32_t>(k), name, true, slots, totals)) return false;
  }
  names.Start(files.Work[kNamesWork].Handle, 0);
  uint8_t link[kExtraRecordSize - kNameSize];
  for (int32_t j = 1; j <= customers.ExtraCount(); ++j) {
    if (StopReportIfAsked()) return false;
    if (!names.Read(name, kNameSize) || !names.Read(link, sizeof link)) return ReportWriteError();
    if (!Customer(static_cast<uint32_t>(n + j), name, false, slots, totals)) return false;
  }
  return WriteTotals(totals) && FinishReport();
}

}  // namespace

bool MakeAllCustomersReport() {
  return OpenReportInputs() && CreateReportWork(kSlotsWork, kWorkFile) && CreateReportWork(kNamesWork, kWorkNamesFile) &&
         CreateReportOutput(kReportFile, ReportMessage::DiskError) && Build();
}

}  // namespace debitor
