// The figures of every customer: one pass over each journal into
// accumulators kept per customer number, then the customers in order.
//
// Customer numbers: 1..n for the dictionary's entries (the first entry
// equal byte for byte wins), n + j for the j-th name found in no entry.
//
// The dictionary's names are found through an index in memory sized to the
// dictionary (up to a ceiling; entries past it are searched in the file
// when a bitmap says they may hold the name).  The names found in no entry
// go to the names work file, one 19-byte record each: the name and the
// number of the previous such name of the same hash bucket (little-endian,
// 0 for none); the first of them are also indexed in memory, the rest found
// by following their bucket's chain in the file.
//
// The accumulators of customer k are slots 3k-2 (opening), 3k-1 (debit) and
// 3k (credit) of the slots work file, 8 bytes each (little-endian whole
// kopecks).  The work file is made as long as the dictionary's slots, all
// zeros, first; the slots of the first customers (those of the dictionary
// and room for names in no entry, up to a ceiling) are kept in memory only
// (their place in the file stays zeros: the file is emptied when the report
// ends, and nothing reads it back), those beyond are read and written in the
// file.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/crew.h"
#include "ledger/big_array.h"
#include "ledger/customer_pass.h"
#include "ledger/journal_pass.h"
#include "ledger/name_index.h"
#include "ledger/receivables.h"

namespace debitor {

using ledger_detail::BigArray;
using ledger_detail::PassProgress;
using ledger_detail::RecordAmount;

namespace {

constexpr uint32_t kNameSize = kDictionaryEntrySize;
constexpr uint32_t kSlotSize = 8;
// The room kept in memory beyond the dictionary for the accumulators of
// names found in no entry.
constexpr int64_t kExtraRoom = 65536;
constexpr uint32_t kExtraIndexCapacity = 32768;
constexpr uint32_t kExtraRecordSize = kNameSize + 4;
constexpr uint32_t kExtraBuckets = 65536;   // a power of two
constexpr uint32_t kFilterBits = 1u << 23;  // 1 MiB; a power of two
// Work-file writes of zeros for the customers past memory, at most.
constexpr uint32_t kChunk = 65520;
// The threads that help with the index and the passes, at most.
constexpr size_t kHelpers = 8;
// The records of a journal looked up at a time.
constexpr int kChunkRecords = 16384;  // 1.2 MB with their numbers
// The dictionary's entries are read into the index in reads of this size.
constexpr uint32_t kReadPiece = 1u << 20;

uint64_t Mix(const uint8_t* p) {
  uint64_t a, b;
  std::memcpy(&a, p, 8);
  std::memcpy(&b, p + 7, 8);
  uint64_t h = (a ^ 0x9E3779B97F4A7C15ull) * 0xFF51AFD7ED558CCDull;
  h ^= (b + 0xC2B2AE3D27D4EB4Full) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

// The dictionary's names by number: entry k is kept at k - 1 (duplicates
// too), and the table holds the number of the first entry of each name.
class DictionaryIndex {
 public:
  bool Reset(int32_t capacity) {
    uint32_t size = 16;
    while (size < static_cast<uint64_t>(capacity) * 3 / 2 + 1) size <<= 1;
    mask_ = size - 1;
    return names_.Assign(static_cast<size_t>(capacity) * kNameSize) && table_.Assign(size);
  }
  // The name's hash, and a hint to the processor to fetch its first place.
  uint64_t Hash(const uint8_t* name) const {
    uint64_t h = Mix(name);
    __builtin_prefetch(&table_[Slot(h)]);
    return h;
  }
  // A hint to fetch the name the first place holds; gives its number (or 0).
  uint32_t Touch(uint64_t h) const {
    uint32_t at = table_[Slot(h)];
    if (at != 0) __builtin_prefetch(&names_[static_cast<size_t>(at - 1) * kNameSize]);
    return at;
  }
  // Where entries 1..capacity go, in the dictionary's order (read there
  // by the caller).
  uint8_t* Names() { return names_.data(); }
  // Enters names 1..count (already in Names()) whose first place falls in
  // share `part` of `parts` of the table, each placed within the share;
  // the numbers of those that find no room there go to `overflow`, in
  // order, for Enter.  The shares may be entered at once, one a thread: a
  // name and its duplicates fall in the same share, so the first entry of
  // each name stays.
  void EnterShare(int32_t count, size_t part, size_t parts, std::vector<int32_t>& overflow) {
    const uint64_t size = uint64_t{mask_} + 1;
    const uint32_t low = static_cast<uint32_t>(size * part / parts), high = static_cast<uint32_t>(size * (part + 1) / parts);
    for (int32_t number = 1; number <= count; ++number) {
      const uint8_t* name = &names_[static_cast<size_t>(number - 1) * kNameSize];
      uint32_t s = Slot(Mix(name));
      if (s < low || s >= high) continue;
      for (;; ++s) {
        if (s == high) {
          overflow.push_back(number);
          break;
        }
        uint32_t at = table_[s];
        if (at == 0) {
          table_[s] = static_cast<uint32_t>(number);
          break;
        }
        if (Same(at, name)) break;
      }
    }
  }
  // Enters name `number`, already in Names(), wherever it finds room.
  void Enter(int32_t number) {
    const uint8_t* name = &names_[static_cast<size_t>(number - 1) * kNameSize];
    for (uint32_t s = Slot(Mix(name));; s = (s + 1) & mask_) {
      uint32_t at = table_[s];
      if (at == 0) {
        table_[s] = static_cast<uint32_t>(number);
        return;
      }
      if (Same(at, name)) return;
    }
  }
  // The number of the name's first entry, or 0; h is Hash(name).
  int32_t Find(const uint8_t* name, uint64_t h) const {
    for (uint32_t s = Slot(h);; s = (s + 1) & mask_) {
      uint32_t at = table_[s];
      if (at == 0) return 0;
      if (Same(at, name)) return static_cast<int32_t>(at);
    }
  }

 private:
  uint32_t Slot(uint64_t h) const { return static_cast<uint32_t>(h >> 20) & mask_; }
  bool Same(uint32_t at, const uint8_t* name) const {
    return std::memcmp(&names_[static_cast<size_t>(at - 1) * kNameSize], name, kNameSize) == 0;
  }
  BigArray<uint8_t> names_;
  BigArray<uint32_t> table_;
  uint32_t mask_ = 0;
};

// A fixed bitmap over the names of the entries past the index: a name whose
// bit is clear is in none of them.
class NameFilter {
 public:
  void Reset() { bits_.assign(kFilterBits / 64, 0); }
  void Add(const uint8_t* name) {
    uint32_t b = Bit(name);
    bits_[b / 64] |= uint64_t{1} << (b % 64);
  }
  bool MayHold(const uint8_t* name) const {
    if (bits_.empty()) return false;
    uint32_t b = Bit(name);
    return (bits_[b / 64] >> (b % 64)) & 1;
  }

 private:
  static uint32_t Bit(const uint8_t* name) { return static_cast<uint32_t>(Mix(name)) & (kFilterBits - 1); }
  std::vector<uint64_t> bits_;
};

void PutLittle(uint8_t* out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t GetLittle(const uint8_t* in, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
  return v;
}

}  // namespace

namespace ledger_detail {

struct CustomerPass::State {
  LedgerBooks books;
  Slotting slotting;
  LedgerWork work;
  LedgerWatch watch;
  LedgerCapacity capacity;

  uint32_t width = 3;      // slots per customer
  int32_t n = 0;           // dictionary entries
  int32_t indexed = 0;     // entries 1..indexed are in the index
  int64_t resident = 0;    // customers 1..resident have their slots in memory
  int32_t extraCount = 0;  // names found in no entry
  int32_t extrasIndexed = 0;
  DictionaryIndex dictionary;
  NameFilter beyondIndex;
  NameIndex extras{kExtraIndexCapacity};
  std::vector<uint32_t> heads = std::vector<uint32_t>(kExtraBuckets, 0);
  BigArray<Kopecks> slots;  // 3 per resident customer
  SequentialReader scan;      // for the dictionary past the index
  std::unique_ptr<Crew> crew;  // made by Sum, with helpers for a large index
  // The records of a journal pass, a chunk at a time, and their numbers in
  // the index.
  struct Chunk {
    JournalRecord records[kChunkRecords];
    uint32_t numbers[kChunkRecords];
    int got = 0;
    uint64_t first = 0;  // the 1-based number of records[0] in its journal
  };
  // Two, taken by Sum, each in memory of its own (below the size that is
  // given large pages, which a machine may or may not have to give: the
  // peak memory would then depend on it).
  BigArray<Chunk> chunks[2];

  // Writes count zero slots from slot `first` (1-based) on.
  bool WriteZeros(uint64_t first, uint64_t count) {
    static const uint8_t zeros[kChunk] = {};
    FileSeek(work.Slots, (first - 1) * kSlotSize);
    uint64_t bytes = count * kSlotSize;
    while (bytes > 0) {
      uint16_t chunk = static_cast<uint16_t>(bytes < kChunk ? bytes : kChunk);
      if (!FileWrite(work.Slots, chunk, zeros)) return false;
      bytes -= chunk;
    }
    return true;
  }

  uint32_t CustomerBytes() const { return width * kSlotSize; }

  // The slots of customer k, from memory or the file, into out (width of them).
  bool Get(uint32_t k, Kopecks* out) {
    if (k <= resident) {
      std::memcpy(out, &slots[width * static_cast<size_t>(k - 1)], width * sizeof(Kopecks));
      return true;
    }
    uint8_t raw[kMaxSlots * kSlotSize];
    FileSeek(work.Slots, static_cast<uint64_t>(k - 1) * CustomerBytes());
    if (!FileRead(work.Slots, static_cast<uint16_t>(CustomerBytes()), raw)) return false;
    for (uint32_t j = 0; j < width; ++j) out[j] = static_cast<Kopecks>(GetLittle(raw + j * kSlotSize, 8));
    return true;
  }

  // Slot j (0 opening, 1 debit, 2 credit) of customer k += a.
  bool Add(uint32_t k, int j, Kopecks a) {
    if (k <= resident) {
      Kopecks& s = slots[width * static_cast<size_t>(k - 1) + static_cast<size_t>(j)];
      s = AddKopecks(s, a);
      return true;
    }
    uint64_t at = static_cast<uint64_t>(k - 1) * CustomerBytes() + static_cast<uint64_t>(j) * kSlotSize;
    uint8_t raw[kSlotSize];
    FileSeek(work.Slots, at);
    if (!FileRead(work.Slots, kSlotSize, raw)) return false;
    PutLittle(raw, static_cast<uint64_t>(AddKopecks(static_cast<Kopecks>(GetLittle(raw, 8)), a)), 8);
    FileSeek(work.Slots, at);
    return FileWrite(work.Slots, kSlotSize, raw);
  }

  // The records of new names wait here while they are all in the index
  // too (no chain is followed in the file then); they go to the file when
  // the buffer is full, at the end of the passes, and once the index is
  // full, after which every new name is written at once.
  std::vector<uint8_t> pendingNames;
  static constexpr size_t kPendingNames = 3000;

  bool WritePendingNames() {
    if (pendingNames.empty()) return true;
    FileSeek(work.Names, static_cast<uint64_t>(extraCount) * kExtraRecordSize - pendingNames.size());
    bool written = FileWriteBlock(work.Names, static_cast<uint32_t>(pendingNames.size()), pendingNames.data());
    pendingNames.clear();
    return written;
  }

  static uint32_t Bucket(const uint8_t* name) {
    return static_cast<uint32_t>(Mix(name) >> 40) & (kExtraBuckets - 1);
  }

  // Follows a bucket's chain from name number `at`; j := the number of the
  // name, or 0.  False when a record cannot be read or the chain is damaged.
  bool FindInChain(const uint8_t* name, uint32_t at, int32_t& j) {
    uint8_t record[kExtraRecordSize];
    for (j = 0; at != 0;) {
      FileSeek(work.Names, (static_cast<uint64_t>(at) - 1) * kExtraRecordSize);
      if (!FileRead(work.Names, kExtraRecordSize, record)) return false;
      if (std::memcmp(record, name, kNameSize) == 0) {
        j = static_cast<int32_t>(at);
        return true;
      }
      uint32_t previous = static_cast<uint32_t>(GetLittle(record + kNameSize, 4));
      if (previous >= at) return false;  // chains only lead back
      at = previous;
    }
    return true;
  }

  // The customer number of a record's customer whose name is not in the
  // index; a name new to the extras gets its record in the names file and
  // three zero slots.
  bool NumberPastIndex(const uint8_t* name, uint32_t& number) {
    int32_t k = 0;
    if (indexed < n && beyondIndex.MayHold(name)) k = FindEntryNumber(scan, books.Customers, name, indexed, n);
    if (k < 0) return false;
    if (k > 0) {
      number = static_cast<uint32_t>(k);
      return true;
    }
    int32_t j = extras.Find(name);
    uint32_t bucket = Bucket(name);
    if (j == 0 && extrasIndexed < extraCount && !FindInChain(name, heads[bucket], j)) return false;
    if (j == 0) {
      uint8_t record[kExtraRecordSize];
      std::memcpy(record, name, kNameSize);
      PutLittle(record + kNameSize, heads[bucket], 4);
      j = ++extraCount;
      heads[bucket] = static_cast<uint32_t>(j);
      bool indexedToo = extrasIndexed == j - 1 && extras.Add(name, j);
      if (indexedToo) extrasIndexed = j;
      pendingNames.insert(pendingNames.end(), record, record + kExtraRecordSize);
      if ((!indexedToo || pendingNames.size() >= kPendingNames * kExtraRecordSize) && !WritePendingNames()) return false;
      // Slots kept in memory start at zero there; the others in the file.
      if (n + static_cast<int64_t>(j) > resident &&
          !WriteZeros(width * static_cast<uint64_t>(n + j - 1) + 1, width))
        return false;
    }
    number = static_cast<uint32_t>(n + j);
    return true;
  }

  // One journal pass.  The records are read a chunk at a time; the crew
  // finds the customer numbers of a chunk in the index while the next one
  // is read (with a large dictionary each is a miss of the processor's
  // caches, and several threads keep several in flight); then the records
  // are counted in the order read, each customer's accumulators asked of
  // memory a few records ahead.
  LedgerStatus Pass(FileHandle journal, bool sales, SequentialReader& reader, PassProgress& progress) {
    const char* journalName = sales ? kSalesJournalFile : kPaymentsJournalFile;
    uint64_t expected = FileSize(journal) / kJournalRecordSize;
    uint64_t read = 0;
    reader.Start(journal, 0);
    bool more = true;
    // Reads the next chunk into c; false when the watch asked to stop.
    auto fill = [&](Chunk& c) {
      c.got = 0;
      c.first = read + 1;
      while (more && c.got < kChunkRecords && (more = reader.Read(&c.records[c.got], kJournalRecordSize))) {
        if (watch.Stop && watch.Stop()) return false;
        ++read;
        progress.Count();
        ++c.got;
      }
      return true;
    };
    auto look = [&](Chunk& c) {
      if (indexed == 0 || c.got == 0) return;
      crew->Start([this, &c](size_t part, size_t parts) { LookUp(c, part, parts); });
    };
    Chunk* now = chunks[0].data();
    Chunk* next = chunks[1].data();
    if (!fill(*now)) return LedgerStatus::Stopped;
    look(*now);
    while (now->got > 0) {
      const bool filled = fill(*next);
      if (indexed > 0 && now->got > 0) crew->Wait();
      if (!filled) return LedgerStatus::Stopped;
      look(*next);
      LedgerStatus counted = Count(*now, sales, journalName);
      if (counted != LedgerStatus::Done) {
        if (indexed > 0 && next->got > 0) crew->Wait();
        return counted;
      }
      std::swap(now, next);
    }
    return read >= expected ? LedgerStatus::Done : LedgerStatus::DiskError;
  }

  // The index's numbers of share `part` of the chunk's records (0 for a
  // name not in it), a few at a time: their places asked of memory first.
  void LookUp(Chunk& c, size_t part, size_t parts) const {
    const int from = static_cast<int>(static_cast<size_t>(c.got) * part / parts);
    const int to = static_cast<int>(static_cast<size_t>(c.got) * (part + 1) / parts);
    constexpr int kAhead = 16;
    uint64_t hashes[kAhead];
    for (int i = from; i < to; i += kAhead) {
      const int count = std::min(kAhead, to - i);
      for (int j = 0; j < count; ++j)
        hashes[j] = dictionary.Hash(reinterpret_cast<const uint8_t*>(c.records[i + j].Customer));
      for (int j = 0; j < count; ++j) dictionary.Touch(hashes[j]);
      for (int j = 0; j < count; ++j)
        c.numbers[i + j] =
            static_cast<uint32_t>(dictionary.Find(reinterpret_cast<const uint8_t*>(c.records[i + j].Customer), hashes[j]));
    }
  }

  // The chunk's records into the accumulators, in order.
  LedgerStatus Count(Chunk& c, bool sales, const char* journalName) {
    const bool looked = indexed > 0;
    constexpr int kAhead = 8;
    for (int i = 0; i < c.got; ++i) {
      if (looked && i + kAhead < c.got) {
        uint32_t ahead = c.numbers[i + kAhead];
        if (ahead != 0 && ahead <= resident) __builtin_prefetch(&slots[width * static_cast<size_t>(ahead - 1)], 1);
      }
      const JournalRecord& r = c.records[i];
      Placing places[2];
      int count = slotting.Place(sales, RecordDate(r.Date), places);
      if (count == 0) continue;
      uint32_t k = looked ? c.numbers[i] : 0;
      if (k == 0 && !NumberPastIndex(reinterpret_cast<const uint8_t*>(r.Customer), k)) return LedgerStatus::DiskError;
      Kopecks a = RecordAmount(r, watch, journalName, c.first + static_cast<uint64_t>(i));
      for (int p = 0; p < count; ++p)
        if (!Add(k, places[p].slot, places[p].negate ? -a : a)) return LedgerStatus::DiskError;
    }
    return LedgerStatus::Done;
  }
};

CustomerPass::CustomerPass(const LedgerBooks& books, const Slotting& slotting, const LedgerWork& work,
                           const LedgerWatch& watch, const LedgerCapacity& capacity)
    : state_(std::make_unique<State>()) {
  state_->books = books;
  state_->slotting = slotting;
  state_->width = slotting.Width();
  state_->work = work;
  state_->watch = watch;
  state_->capacity = capacity;
}

CustomerPass::~CustomerPass() = default;

uint64_t CustomerPass::CustomerCount() const {
  return static_cast<uint64_t>(state_->n) + static_cast<uint64_t>(state_->extraCount);
}

LedgerStatus CustomerPass::Prepare() {
  State& s = *state_;
  uint64_t entries = FileSize(s.books.Customers) / kNameSize;
  s.n = static_cast<int32_t>(entries < INT32_MAX / 16 ? entries : INT32_MAX / 16);
  // Zeros for every entry: the file made that long (its blocks are taken
  // only where slots are written).
  if (s.n > 0 && !FileTruncate(s.work.Slots, s.width * static_cast<uint64_t>(s.n) * kSlotSize))
    return LedgerStatus::DiskError;
  return LedgerStatus::Done;
}

LedgerStatus CustomerPass::Sum() {
  State& s = *state_;
  PassProgress progress(s.books, s.watch);

  // The index of the dictionary's first entries; the rest in the filter.
  const int32_t maxIndexed = s.capacity.Indexed > 0 ? s.capacity.Indexed : 0;
  s.indexed = s.n < maxIndexed ? s.n : maxIndexed;
  if (!s.dictionary.Reset(s.indexed)) return LedgerStatus::DiskError;
  if (s.indexed < s.n) s.beyondIndex.Reset();
  // The indexed entries straight into the index's names, then entered by
  // the crew, a share of the table each.
  FileSeek(s.books.Customers, 0);
  const uint64_t indexedBytes = static_cast<uint64_t>(s.indexed) * kNameSize;
  for (uint64_t done = 0; done < indexedBytes;) {
    const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(indexedBytes - done, kReadPiece));
    if (FileReadSome(s.books.Customers, piece, s.dictionary.Names() + done) != piece) return LedgerStatus::DiskError;
    done += piece;
  }
  // (One share a hand: each share's hand reads every name for its place.)
  s.crew = std::make_unique<Crew>(s.indexed >= s.capacity.HelpedFrom ? kHelpers : 0);
  std::vector<std::vector<int32_t>> overflow(s.crew->Hands());
  s.crew->Start([&](size_t part, size_t parts) { s.dictionary.EnterShare(s.indexed, part, parts, overflow[part]); },
               overflow.size());
  s.crew->Wait();
  for (const std::vector<int32_t>& numbers : overflow)
    for (int32_t k : numbers) s.dictionary.Enter(k);
  s.scan.Start(s.books.Customers, indexedBytes);
  uint8_t entry[kNameSize];
  for (int32_t k = s.indexed + 1; k <= s.n; ++k) {
    if (!s.scan.Read(entry, kNameSize)) return LedgerStatus::DiskError;
    s.beyondIndex.Add(entry);
  }
  int64_t wanted = static_cast<int64_t>(s.n) + kExtraRoom;
  const int64_t maxResident = s.capacity.Resident > 0 ? s.capacity.Resident : 0;
  s.resident = wanted < maxResident ? wanted : maxResident;
  if (!s.slots.Assign(s.width * static_cast<size_t>(s.resident))) return LedgerStatus::DiskError;

  if (!s.chunks[0].Assign(1) || !s.chunks[1].Assign(1)) return LedgerStatus::DiskError;
  SequentialReader reader;
  if (s.books.Sales != kNoFile) {
    LedgerStatus r = s.Pass(s.books.Sales, true, reader, progress);
    if (r != LedgerStatus::Done) return r;
  }
  if (s.watch.PassDone) s.watch.PassDone(1);
  if (s.books.Payments != kNoFile) {
    LedgerStatus r = s.Pass(s.books.Payments, false, reader, progress);
    if (r != LedgerStatus::Done) return r;
  }
  if (s.watch.PassDone) s.watch.PassDone(2);
  return s.WritePendingNames() ? LedgerStatus::Done : LedgerStatus::DiskError;
}

LedgerStatus CustomerPass::ForEach(
    const std::function<bool(const uint8_t* name, bool inDictionary, const Kopecks* slots)>& each) {
  const uint32_t width = state_->width;
  return ForEachRun([&](const uint8_t* names, bool inDictionary, const Kopecks* slots, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (!each(names + i * kNameSize, inDictionary, slots + i * width)) return false;
    return true;
  });
}

LedgerStatus CustomerPass::ForEachRun(
    const std::function<bool(const uint8_t* names, bool inDictionary, const Kopecks* slots, size_t count)>& each) {
  State& s = *state_;
  auto stop = [&] { return s.watch.Stop && s.watch.Stop(); };
  // The entries whose names and slots are both in memory, in runs that
  // point into them.
  const int32_t inMemory = static_cast<int32_t>(std::min<int64_t>(s.indexed, s.resident));
  constexpr int32_t kRun = 1024;
  for (int32_t k = 1; k <= inMemory; k += kRun) {
    const int32_t count = std::min(kRun, inMemory - k + 1);
    if (stop()) return LedgerStatus::Stopped;
    if (!each(s.dictionary.Names() + static_cast<size_t>(k - 1) * kNameSize, true,
              &s.slots[s.width * static_cast<size_t>(k - 1)], static_cast<size_t>(count)))
      return LedgerStatus::Stopped;
  }
  // The others one at a time: the names past the index from the file, the
  // slots past memory from the work file.
  int32_t k = inMemory + 1;
  uint8_t name[kNameSize];
  Kopecks values[kMaxSlots];
  SequentialReader names;
  names.Start(s.books.Customers, static_cast<uint64_t>(s.indexed) * kNameSize);
  for (; k <= s.n; ++k) {
    if (stop()) return LedgerStatus::Stopped;
    if (k <= s.indexed)
      std::memcpy(name, s.dictionary.Names() + static_cast<size_t>(k - 1) * kNameSize, kNameSize);
    else if (!names.Read(name, kNameSize))
      return LedgerStatus::DiskError;
    if (!s.Get(static_cast<uint32_t>(k), values)) return LedgerStatus::DiskError;
    if (!each(name, true, values, 1)) return LedgerStatus::Stopped;
  }
  names.Start(s.work.Names, 0);
  uint8_t link[kExtraRecordSize - kNameSize];
  for (int32_t j = 1; j <= s.extraCount; ++j) {
    if (stop()) return LedgerStatus::Stopped;
    if (!names.Read(name, kNameSize) || !names.Read(link, sizeof link)) return LedgerStatus::DiskError;
    if (!s.Get(static_cast<uint32_t>(s.n + j), values)) return LedgerStatus::DiskError;
    if (!each(name, false, values, 1)) return LedgerStatus::Stopped;
  }
  return LedgerStatus::Done;
}

int64_t DayNumber(const LedgerDate& date) {
  int64_t y = static_cast<int64_t>(date.Year) + 1900;
  int64_t m = date.Month < 1 ? 1 : date.Month > 12 ? 12 : date.Month;
  int64_t d = date.Day;
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace ledger_detail

struct CustomerBalances::State {
  ledger_detail::CustomerPass pass;
};

CustomerBalances::CustomerBalances(const LedgerBooks& books, const LedgerPeriod& period, const LedgerWork& work,
                                   const LedgerWatch& watch, const LedgerCapacity& capacity) {
  ledger_detail::Slotting slotting;
  slotting.period = period;
  state_.reset(new State{{books, slotting, work, watch, capacity}});
}

CustomerBalances::~CustomerBalances() = default;

LedgerStatus CustomerBalances::Prepare() { return state_->pass.Prepare(); }
LedgerStatus CustomerBalances::Sum() { return state_->pass.Sum(); }
uint64_t CustomerBalances::CustomerCount() const { return state_->pass.CustomerCount(); }

LedgerStatus CustomerBalances::ForEachRun(const std::function<bool(const CustomerRow* rows, size_t count)>& each) {
  std::vector<CustomerRow> rows;
  return state_->pass.ForEachRun([&](const uint8_t* names, bool inDictionary, const Kopecks* slots, size_t count) {
    constexpr size_t kWidth = 3;  // opening, debit, credit
    rows.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const Kopecks* f = slots + kWidth * i;
      rows[i].Name = names + i * kNameSize;
      rows[i].InDictionary = inDictionary;
      rows[i].Figures = {f[0], f[1], f[2]};
    }
    return each(rows.data(), count);
  });
}

LedgerStatus CustomerBalances::ForEach(const std::function<bool(const CustomerRow&)>& each) {
  CustomerRow row;
  return state_->pass.ForEach([&](const uint8_t* name, bool inDictionary, const Kopecks* slots) {
    row.Name = name;
    row.InDictionary = inDictionary;
    row.Figures = {slots[0], slots[1], slots[2]};
    return each(row);
  });
}

}  // namespace debitor
