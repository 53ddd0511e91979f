#include "files/file_services.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace debitor {

FileHandle ReportHandle = kNoFile;

namespace {

FileFaultPlan g_faults;

bool BareName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         name != "." && name != "..";
}

// The name as it stands on disk: the exact name when it exists, else the
// first directory entry that matches it ignoring the letter case, else the
// name as given.
std::string Resolve(std::string_view name) {
  std::string exact(name);
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return exact;
  DIR* dir = opendir(".");
  if (!dir) return exact;
  std::string found;
  while (dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, exact.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(dir);
  return found.empty() ? exact : found;
}

// Decides whether the current read or write call is made to fail.
bool Fails(long count, long failAt) {
  if (failAt <= 0) return false;
  return g_faults.sticky ? count >= failAt : count == failAt;
}

}  // namespace

bool FileOpen(FileHandle& handle, std::string_view name) {
  if (!BareName(name)) return false;
  std::string path = Resolve(name);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  handle = fd;
  return true;
}

bool FileCreate(FileHandle& handle, std::string_view name) {
  if (!BareName(name)) return false;
  std::string path = Resolve(name);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  handle = fd;
  return true;
}

uint32_t FileReadSome(FileHandle handle, uint32_t count, void* buffer) {
  long n = ++g_faults.reads;
  if (Fails(n, g_faults.failReadAt)) {
    if (!g_faults.shortTransfer || count < 2) return 0;
    count /= 2;
  }
  auto* p = static_cast<char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t r = ::read(handle, p + done, count - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<uint32_t>(r);
  }
  return done;
}

bool FileRead(FileHandle handle, uint16_t count, void* buffer) {
  return FileReadSome(handle, count, buffer) == count;
}

bool FileWrite(FileHandle handle, uint16_t count, const void* buffer) {
  long n = ++g_faults.writes;
  bool fail = Fails(n, g_faults.failWriteAt);
  if (count == 0) {
    if (fail) return false;
    off_t pos = ::lseek(handle, 0, SEEK_CUR);
    return pos >= 0 && ::ftruncate(handle, pos) == 0;
  }
  uint32_t want = count;
  if (fail) {
    if (!g_faults.shortTransfer || count < 2) return false;
    want = count / 2;
  }
  const auto* p = static_cast<const char*>(buffer);
  uint32_t done = 0;
  while (done < want) {
    ssize_t w = ::write(handle, p + done, want - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<uint32_t>(w);
  }
  return !fail && done == count;
}

void FileSeek(FileHandle handle, uint32_t position) { ::lseek(handle, static_cast<off_t>(position), SEEK_SET); }

void FileSeekEnd(FileHandle& handle) { ::lseek(handle, 0, SEEK_END); }

uint32_t FileSize(FileHandle handle) {
  off_t end = ::lseek(handle, 0, SEEK_END);
  return end < 0 ? 0 : static_cast<uint32_t>(end);
}

uint32_t FilePosition(FileHandle handle) {
  off_t pos = ::lseek(handle, 0, SEEK_CUR);
  return pos < 0 ? 0 : static_cast<uint32_t>(pos);
}

void FileClose(FileHandle& handle) {
  // The variable forgets the number: descriptors are reused at once here, and
  // a second close of an old number would close somebody else's file.
  if (handle >= 0) ::close(handle);
  handle = kNoFile;
}

uint64_t FreeSpace() {
  if (g_faults.freeSpaceSet) return g_faults.freeSpace;
  struct statvfs vfs;
  if (statvfs(".", &vfs) != 0) return 0;
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

bool FileExists(std::string_view name) {
  if (!BareName(name)) return false;
  struct stat st;
  return lstat(Resolve(name).c_str(), &st) == 0;
}

FileFaultPlan& FileFaults() { return g_faults; }
void ResetFileFaults() { g_faults = FileFaultPlan{}; }

}  // namespace debitor
