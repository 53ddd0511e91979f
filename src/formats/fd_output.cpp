/*
 * Gathers bytes for a descriptor and writes them in large pieces, keeping the first errno so that
 * a caller can put many fields and check once.
 */
#include "formats/fd_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace debitor {

int WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

FdOutput::~FdOutput() {
  // Bytes still buffered are not written here; only Close drains them.
  if (owned_ && fd_ >= 0) close(fd_);
}

void FdOutput::AttachFd(int fd) {
  fd_ = fd;
  owned_ = false;
  buffer_.reserve(kFlushAt * 2);
}

int FdOutput::OpenPath(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  fd_ = fd;
  owned_ = true;
  buffer_.reserve(kFlushAt * 2);
  return 0;
}

void FdOutput::Drain() {
  // After a failure the bytes are dropped unwritten, so the buffer cannot pile up and the first
  // errno stands.
  if (error_ == 0 && !buffer_.empty()) error_ = WriteAll(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
}

int FdOutput::Close() {
  Drain();
  if (owned_ && fd_ >= 0) {
    if (close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    owned_ = false;
  }
  return error_;
}

}  // namespace debitor
