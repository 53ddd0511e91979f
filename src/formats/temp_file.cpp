/*
 * Keeps a named file on disk for as long as its TempFile lives, and moves file contents to a
 * descriptor that stays the caller's to close. Failures come back as errno values, with 0 for
 * success.
 */
#include "formats/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "formats/fd_output.h"

namespace debitor {

TempFile::~TempFile() { Remove(); }

int TempFile::Create(const char* stem) {
  std::error_code ignored;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ignored);
  // With an error code passed, the lookup returns an empty path on failure instead of throwing.
  if (dir.empty()) dir = "/tmp";
  std::string pattern = (dir / (std::string(stem) + "-XXXXXX")).string();
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  // Only the name is needed, since the file is opened again by path; leaving it in place keeps the
  // name taken. path_ is set only after success, so Remove never unlinks a file that was not
  // created here.
  close(fd);
  path_ = pattern;
  return 0;
}

void TempFile::Remove() {
  if (!path_.empty()) unlink(path_.c_str());
  path_.clear();
}

int CopyFileTo(const std::string& path, int fd) {
  int in;
  do {
    in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (in < 0 && errno == EINTR);
  if (in < 0) return errno;
  static constexpr size_t kChunk = 1 << 16;
  auto buffer = std::make_unique<char[]>(kChunk);
  int error = 0;
  for (;;) {
    ssize_t n = read(in, buffer.get(), kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    if (n == 0) break;
    error = WriteAll(fd, buffer.get(), static_cast<size_t>(n));
    if (error) break;
  }
  close(in);
  return error;
}

// O_TRUNC discards what the file held, even if nothing is written later.
int ProbeWritable(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

}  // namespace debitor
