/*
 * Maps fixed 15-byte names to numbers through an open-addressing hash table whose slots point into
 * arrays filled in order of arrival. Adding and finding start at the same hashed slot and step
 * forward alike, so a name is met where it was placed. The free functions scan a file's entries
 * instead and need no index.
 */
#include "ledger/name_index.h"

#include <algorithm>
#include <cstring>

#include "files/sequential_reader.h"

namespace debitor {

namespace {

// The size is a power of two so that size - 1 can serve as a bit mask: a capacity of 5 gives 16
// slots. The slots left empty are what ends every probe.
uint32_t TableSizeFor(uint32_t capacity) {
  uint32_t size = 2;
  while (size < capacity * 2) size <<= 1;  // at most half full
  return size;
}

}  // namespace

NameIndex::NameIndex(uint32_t capacity)
    : capacity_(capacity),
      mask_(TableSizeFor(capacity) - 1),
      names_(static_cast<size_t>(capacity) * kNameSize),
      numbers_(capacity),
      table_(mask_ + 1) {}

void NameIndex::Clear() {
  // Emptying the slots is enough: names and numbers left in the arrays can no longer be reached
  // and are overwritten.
  std::fill(table_.begin(), table_.end(), 0u);
  size_ = 0;
}

uint32_t NameIndex::Slot(const void* name) const {
  // FNV-1a over the 15 bytes.
  const auto* p = static_cast<const uint8_t*>(name);
  uint32_t h = 2166136261u;
  for (uint32_t i = 0; i < kNameSize; ++i) {
    h ^= p[i];
    h *= 16777619u;
  }
  // The mask keeps only low bits, so higher ones are folded in first.
  return (h ^ (h >> 15)) & mask_;
}

int32_t NameIndex::Find(const void* name) const {
  for (uint32_t s = Slot(name);; s = (s + 1) & mask_) {
    uint32_t at = table_[s];
    if (at == 0) return 0;
    if (std::memcmp(&names_[(at - 1) * static_cast<size_t>(kNameSize)], name, kNameSize) == 0)
      return numbers_[at - 1];
  }
}

bool NameIndex::Add(const void* name, int32_t number) {
  uint32_t s = Slot(name);
  for (;; s = (s + 1) & mask_) {
    uint32_t at = table_[s];
    if (at == 0) break;
    if (std::memcmp(&names_[(at - 1) * static_cast<size_t>(kNameSize)], name, kNameSize) == 0) return true;
  }
  // Checked after the probe, so a name already held gives true even in a full index.
  if (Full()) return false;
  std::memcpy(&names_[size_ * static_cast<size_t>(kNameSize)], name, kNameSize);
  numbers_[size_] = number;
  table_[s] = ++size_;
  return true;
}

int32_t FindEntryNumber(FileHandle handle, const void* name, int32_t from) {
  if (handle == kNoFile || from < 0) return 0;
  SequentialReader reader;
  reader.Start(handle, static_cast<uint64_t>(from) * NameIndex::kNameSize);
  uint8_t entry[NameIndex::kNameSize];
  for (int32_t number = from + 1; reader.Read(entry, NameIndex::kNameSize); ++number)
    if (std::memcmp(entry, name, NameIndex::kNameSize) == 0) return number;
  return 0;
}

int32_t FindEntryNumber(SequentialReader& reader, FileHandle handle, const void* name, int32_t from, int32_t to) {
  if (handle == kNoFile || from < 0 || from >= to) return 0;
  reader.Start(handle, static_cast<uint64_t>(from) * NameIndex::kNameSize);
  uint8_t entry[NameIndex::kNameSize];
  // With from 10 and to 12, entries 10 and 11 are read, numbered 11 and 12.
  for (int32_t number = from + 1; number <= to; ++number) {
    if (!reader.Read(entry, NameIndex::kNameSize)) return -1;
    if (std::memcmp(entry, name, NameIndex::kNameSize) == 0) return number;
  }
  return 0;
}

}  // namespace debitor
