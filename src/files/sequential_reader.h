// A forward reader over a file handle through a buffer of fixed size, for the
// passes that read a file record by record from some position to its end:
// one system call per buffer instead of one per record.
#pragma once

#include <cstdint>
#include <vector>

#include "files/file_services.h"

namespace debitor {

class SequentialReader {
 public:
  static constexpr uint32_t kDefaultCapacity = 64 * 1024;

  explicit SequentialReader(uint32_t capacity = kDefaultCapacity);

  // Reading starts at the byte position of the file (the handle is seeked).
  void Start(FileHandle handle, uint64_t position = 0);
  // Copies the next count bytes; false when fewer remain (the end of the
  // file, or a read that failed), and then nothing more comes.
  bool Read(void* destination, uint32_t count);
  // The byte position in the file of the next byte Read would give.
  uint64_t Position() const { return filePos_ - (end_ - next_); }

 private:
  bool Fill();

  std::vector<uint8_t> buffer_;
  FileHandle handle_ = kNoFile;
  uint32_t next_ = 0;
  uint32_t end_ = 0;
  uint64_t filePos_ = 0;
  bool done_ = true;
};

}  // namespace debitor
