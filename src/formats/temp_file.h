// A private temporary file for a spreadsheet that is built before it is
// handed to a descriptor; removed when it is done with.
#pragma once

#include <string>

namespace debitor {

class TempFile {
 public:
  TempFile() = default;
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  // A new empty file in the temporary directory: 0 or errno.
  int Create(const char* stem);
  const std::string& path() const { return path_; }
  void Remove();

 private:
  std::string path_;
};

// Copies the whole file at path to fd: 0 or errno.
int CopyFileTo(const std::string& path, int fd);
// Creates or truncates path, to learn early that it can be written: 0 or errno.
int ProbeWritable(const std::string& path);

}  // namespace debitor
