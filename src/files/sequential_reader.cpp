#include "files/sequential_reader.h"

#include <cstring>

namespace debitor {

SequentialReader::SequentialReader(uint32_t capacity) : buffer_(capacity == 0 ? 1 : capacity) {}

void SequentialReader::Start(FileHandle handle, uint64_t position) {
  handle_ = handle;
  next_ = end_ = 0;
  filePos_ = position;
  done_ = handle == kNoFile;
  if (!done_) FileSeek(handle, position);
}

bool SequentialReader::Fill() {
  if (done_) return false;
  // Keep the bytes not yet taken at the front.
  uint32_t left = end_ - next_;
  if (left > 0 && next_ > 0) std::memmove(buffer_.data(), buffer_.data() + next_, left);
  next_ = 0;
  end_ = left;
  uint32_t got = FileReadSome(handle_, static_cast<uint32_t>(buffer_.size()) - end_, buffer_.data() + end_);
  if (got == 0) {
    done_ = true;
    return false;
  }
  end_ += got;
  filePos_ += got;
  return true;
}

bool SequentialReader::Read(void* destination, uint32_t count) {
  auto* out = static_cast<uint8_t*>(destination);
  if (count > buffer_.size()) {
    // Larger than the buffer: hand over what is buffered, read the rest directly.
    uint32_t have = end_ - next_;
    std::memcpy(out, buffer_.data() + next_, have);
    next_ = end_;
    uint32_t want = count - have;
    if (done_) return false;  // (what was buffered is gone with it)
    uint32_t got = FileReadSome(handle_, want, out + have);
    filePos_ += got;
    if (got != want) done_ = true;
    return got == want;
  }
  while (end_ - next_ < count) {
    if (!Fill()) {
      next_ = end_;  // the fragment left is not handed out later
      return false;
    }
  }
  std::memcpy(out, buffer_.data() + next_, count);
  next_ += count;
  return true;
}

}  // namespace debitor
