#include "files/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/retry.h"

namespace debitor {

bool FileCreateTemporary(FileHandle& handle) {
  const char* dir = std::getenv("TMPDIR");
  std::string where = dir && *dir ? dir : "/tmp";
  int fd = RetryInterrupted([&] { return ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
  if (fd < 0) {
    // A file system without unnamed files: a named one, removed at once.
    std::string path = where + "/debitor-work-XXXXXX";
    fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::unlink(path.c_str());
  }
  handle = fd;
  return true;
}

}  // namespace debitor
