// Buffered writing to a file descriptor with the failure kept as errno.
#pragma once

#include <string>
#include <string_view>

namespace debitor {

class FdOutput {
 public:
  FdOutput() = default;
  ~FdOutput();
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;

  void AttachFd(int fd);  // not closed here
  // Creates or truncates; 0 or errno.
  int OpenPath(const std::string& path);

  void Put(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kFlushAt) Drain();
    buffer_.append(bytes);
  }
  void Put(char byte) {
    if (buffer_.size() >= kFlushAt) Drain();
    buffer_.push_back(byte);
  }
  // Everything written and, for a path, closed: 0 or the first errno.
  int Close();
  int error() const { return error_; }

 private:
  static constexpr size_t kFlushAt = 1 << 16;
  void Drain();
  std::string buffer_;
  int fd_ = -1;
  bool owned_ = false;
  int error_ = 0;
};

// Writes all of bytes to fd (EINTR retried): 0 or errno.
int WriteAll(int fd, const char* bytes, size_t size);

}  // namespace debitor
