// Where a command's answer goes: standard output, or a file.  A file's
// answer is written into a private draft (in the command's private
// directory), then copied through the file services into a file beside its
// final name (AsideName), made durable, renamed into place and the name
// made durable: an answer that fails half way leaves nothing at the name
// (and an older file of that name untouched), and one said to be written
// survives a power cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/outcome.h"

namespace debitor {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // An output neither committed nor abandoned is abandoned.
  ~OutputFile();

  // An empty path is standard output, which a binary answer refuses when it
  // is a terminal.  Otherwise the path (absolute, or relative to the
  // current directory when called) is the final name; the answer is written
  // beside it.  A path that is a directory is refused.
  Outcome Open(const std::string& path, bool binary);
  // The descriptor the answer is written to: standard output, or the draft.
  int Fd() const { return fd_; }
  // The final name, empty for standard output.
  const std::string& Path() const { return path_; }
  // Standard output flushed, or the file made durable and renamed into
  // place (and the directory's entry made durable).
  Outcome Commit();
  // The file written aside is removed; nothing is left at the name.
  void Abandon();

 private:
  int fd_ = -1;       // standard output or the draft
  int asideFd_ = -1;  // the file beside the final name, held from Open on
  std::string path_;
  std::string aside_;
  bool open_ = false;
};

// Writes through a buffer to a descriptor; the first failure is kept and
// every later write is dropped.
class BufferedOut {
 public:
  explicit BufferedOut(int fd, size_t capacity = 1 << 16) : fd_(fd) { buffer_.reserve(capacity); }
  void Put(std::string_view bytes);
  // False, with error set, once a write has failed.
  bool Flush();
  int Error() const { return error_; }

 private:
  int fd_;
  std::vector<char> buffer_;
  int error_ = 0;
};

// Writes every byte, retrying interrupted and short writes; false with
// errno set on failure.
bool WriteAll(int fd, const void* bytes, size_t count);

}  // namespace debitor
