// A fixed-size in-memory index from 15-byte names to their 1-based numbers,
// for finding names of a file without reading it from the start each time.
// It holds at most its capacity of names; the caller searches the file beyond
// that.  Its memory is taken (and touched) once, whatever it comes to hold.
#pragma once

#include <cstdint>
#include <vector>

#include "files/file_services.h"

namespace debitor {

class NameIndex {
 public:
  static constexpr uint32_t kNameSize = 15;

  explicit NameIndex(uint32_t capacity);

  void Clear();
  // Keeps the name under the number unless the name is held already (the
  // first number given for a name stays).  False when the index is full and
  // the name is not held.
  bool Add(const void* name, int32_t number);
  // The number kept for the name (byte-exact over 15 bytes), or 0.
  int32_t Find(const void* name) const;
  uint32_t Size() const { return size_; }
  bool Full() const { return size_ >= capacity_; }

 private:
  uint32_t Slot(const void* name) const;

  uint32_t capacity_;
  uint32_t mask_;
  uint32_t size_ = 0;
  std::vector<uint8_t> names_;    // capacity x 15
  std::vector<int32_t> numbers_;  // capacity
  std::vector<uint32_t> table_;   // open addressing: index into names_ + 1, 0 = empty
};

// The 1-based number of the first 15-byte entry of the file, from entry index
// `from` (0-based) on, that equals the name byte for byte; 0 when none does.
// Reads sequentially through a buffer; leaves the file position anywhere.
int32_t FindEntryNumber(FileHandle handle, const void* name, int32_t from = 0);
class SequentialReader;
// The same through the caller's reader (no buffer of its own per call), over
// the entries from..to-1 only; -1 when one of them cannot be read.
int32_t FindEntryNumber(SequentialReader& reader, FileHandle handle, const void* name, int32_t from, int32_t to);

}  // namespace debitor
