#include "files/file_services.h"

#include "common/strings.h"
#include "common/retry.h"
#include "files/known_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace debitor {

FileHandle& ReportHandle() {
  static FileHandle handle = kNoFile;
  return handle;
}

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
    if (NamesEqualIgnoringCase(e->d_name, exact)) {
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

// What becomes of one write of the seam.
struct WriteFate {
  bool refused;  // the call does nothing and fails (a failure, or after a crash)
  bool half;     // a byte write moves only half of its bytes, then fails
};

// needsRoom: false for the calls that take no room on the disk (a cut, a
// removal), which a full disk still carries out.
WriteFate NextWrite(bool needsRoom = true) {
  if (g_faults.crashed) return {true, false};
  long n = ++g_faults.writes;
  if (g_faults.crashAfterWrite > 0 && n == g_faults.crashAfterWrite) {
    g_faults.crashed = true;  // this call still happens; nothing after it
    return {false, g_faults.shortTransfer};
  }
  if (Fails(n, g_faults.failWriteAt) && (needsRoom || !g_faults.sticky))
    return {!g_faults.shortTransfer, g_faults.shortTransfer};
  return {false, false};
}

void Tell(const FileChange& change) {
  if (g_faults.observer) g_faults.observer(change);
}

void TellWrite(FileHandle handle, const void* bytes, uint64_t count) {
  if (!g_faults.observer) return;
  off_t at = ::lseek(handle, 0, SEEK_CUR);
  FileChange c;
  c.kind = FileChange::Write;
  c.handle = handle;
  c.offset = at < 0 ? 0 : static_cast<uint64_t>(at);
  c.bytes = bytes;
  c.count = count;
  Tell(c);
}

void TellCut(FileHandle handle, uint64_t size) {
  FileChange c;
  c.kind = FileChange::Cut;
  c.handle = handle;
  c.offset = size;
  Tell(c);
}

void TellHandle(FileChange::Kind kind, FileHandle handle, bool fresh = false) {
  FileChange c;
  c.kind = kind;
  c.handle = handle;
  c.fresh = fresh;
  Tell(c);
}

// Writes the bytes the fate allows; true when all count bytes were written.
bool WriteBytes(FileHandle handle, uint32_t count, const void* buffer, WriteFate fate) {
  if (fate.refused) return false;
  uint32_t want = fate.half ? count / 2 : count;
  TellWrite(handle, buffer, want);
  const auto* p = static_cast<const char*>(buffer);
  uint32_t done = 0;
  while (done < want) {
    const ssize_t w = RetryInterrupted([&] { return ::write(handle, p + done, want - done); });
    if (w <= 0) break;
    done += static_cast<uint32_t>(w);
  }
  return !fate.half && done == count;
}

// For the calls that are not byte transfers: whether the call is carried out.
bool CarriedOut(WriteFate fate) { return !fate.refused && !(fate.half && !g_faults.crashed); }

// Opens the path with the flags, without blocking on a FIFO or a device,
// and keeps it only when it is a regular file; then reads and writes block
// as usual.  -1 when refused.
int OpenRegular(const std::string& path, int flags, struct stat& st) {
  const int fd = RetryInterrupted([&] { return ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644); });
  if (fd < 0) return -1;
  int fl = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool OpenExisting(FileHandle& handle, std::string_view name, int flags) {
  if (!BareName(name)) return false;
  // An open counts as a read of the seam: it fails as planned, or after a crash.
  const long n = ++g_faults.reads;
  if (g_faults.crashed || Fails(n, g_faults.failReadAt)) return false;
  struct stat st;
  int fd = OpenRegular(Resolve(name), flags, st);
  if (fd < 0) return false;
  handle = fd;
  return true;
}

// Whether the file with that device and inode is one of the known files
// other than `name` itself.
bool IsKnownFileOtherThan(std::string_view name, const struct stat& self) {
  for (const KnownFile& known : kKnownFiles) {
    if (NamesEqualIgnoringCase(known.Name, name)) continue;
    struct stat other;
    if (::stat(Resolve(known.Name).c_str(), &other) != 0) continue;
    if (other.st_dev == self.st_dev && other.st_ino == self.st_ino) return true;
  }
  return false;
}

bool Create(FileHandle& handle, std::string_view name, bool output, bool cut = true) {
  if (!BareName(name)) return false;
  // The create and its cut count as one write of the seam: refused, it makes
  // and cuts nothing; at a crash it is carried out and nothing after it.
  struct stat st;
  const std::string path = Resolve(name);
  const bool existed = lstat(path.c_str(), &st) == 0;
  if (!CarriedOut(NextWrite(!existed))) return false;
  // Not cut on opening: the checks come first, and a refused file keeps its bytes.
  int fd = OpenRegular(path, O_RDWR | O_CREAT, st);
  if (fd < 0) return false;
  if (output && IsKnownFileOtherThan(name, st)) {
    ::close(fd);
    return false;
  }
  if (!cut) {
    if (!existed) TellHandle(FileChange::Created, fd, true);
    handle = fd;
    return true;
  }
  TellHandle(FileChange::Created, fd, !existed);
  // A file that is empty already is not cut: on some file systems (ext4) a
  // cut marks the file to be flushed to the disk when it is closed.
  if (st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return false;
  }
  handle = fd;
  return true;
}

uint64_t Position(FileHandle handle) {
  off_t pos = ::lseek(handle, 0, SEEK_CUR);
  return pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

// Whether setting the file's length to size shortens it (or keeps it).
bool Shortens(FileHandle handle, uint64_t size) {
  struct stat st;
  return ::fstat(handle, &st) == 0 && size <= static_cast<uint64_t>(st.st_size);
}

}  // namespace

bool FileOpen(FileHandle& handle, std::string_view name) { return OpenExisting(handle, name, O_RDWR); }

bool FileOpenRead(FileHandle& handle, std::string_view name) { return OpenExisting(handle, name, O_RDONLY); }

bool FileCreate(FileHandle& handle, std::string_view name) { return Create(handle, name, false); }

bool FileCreateOutput(FileHandle& handle, std::string_view name) { return Create(handle, name, true); }

bool FileOpenOutput(FileHandle& handle, std::string_view name) { return Create(handle, name, true, false); }

bool IsAnotherNameOfAKnownFile(std::string_view name) {
  if (!BareName(name)) return false;
  struct stat st;
  if (::stat(Resolve(name).c_str(), &st) != 0) return false;
  return IsKnownFileOtherThan(name, st);
}

uint32_t FileReadSome(FileHandle handle, uint32_t count, void* buffer) {
  long n = ++g_faults.reads;
  if (g_faults.crashed) return 0;
  if (Fails(n, g_faults.failReadAt)) {
    if (!g_faults.shortTransfer || count < 2) return 0;
    count /= 2;
  }
  auto* p = static_cast<char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    const ssize_t r = RetryInterrupted([&] { return ::read(handle, p + done, count - done); });
    if (r <= 0) break;
    done += static_cast<uint32_t>(r);
  }
  return done;
}

bool FileRead(FileHandle handle, uint16_t count, void* buffer) {
  return FileReadSome(handle, count, buffer) == count;
}

bool FileWrite(FileHandle handle, uint16_t count, const void* buffer) {
  WriteFate fate = NextWrite(count > 0 || !Shortens(handle, Position(handle)));
  if (count == 0) {
    if (!CarriedOut(fate)) return false;
    off_t pos = ::lseek(handle, 0, SEEK_CUR);
    if (pos < 0) return false;
    TellCut(handle, static_cast<uint64_t>(pos));
    return ::ftruncate(handle, pos) == 0;
  }
  return WriteBytes(handle, count, buffer, fate);
}

bool FileWriteBlock(FileHandle handle, uint32_t count, const void* buffer) {
  WriteFate fate = NextWrite();
  if (count == 0) return CarriedOut(fate);
  return WriteBytes(handle, count, buffer, fate);
}

bool FileTruncate(FileHandle handle, uint64_t size) {
  WriteFate fate = NextWrite(!Shortens(handle, size));
  if (!CarriedOut(fate)) return false;
  TellCut(handle, size);
  return RetryInterrupted([&] { return ::ftruncate(handle, static_cast<off_t>(size)); }) == 0;
}

bool FileSync(FileHandle handle) {
  WriteFate fate = NextWrite();
  if (!CarriedOut(fate)) return false;
  const int r = g_faults.syncsFree ? 0 : RetryInterrupted([&] { return ::fsync(handle); });
  if (r == 0) TellHandle(FileChange::Synced, handle);
  return r == 0;
}

bool FileSyncDirectory() {
  WriteFate fate = NextWrite(false);
  if (!CarriedOut(fate)) return false;
  if (!g_faults.syncsFree) {
    int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const int r = RetryInterrupted([&] { return ::fsync(fd); });
    ::close(fd);
    if (r != 0) return false;
  }
  TellHandle(FileChange::DirectorySynced, kNoFile);
  return true;
}

bool DirectorySync::Begin() {
  End();
  if (!CarriedOut(NextWrite(false))) return false;
  result_ = 0;
  running_ = true;
  if (g_faults.syncsFree) return true;
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    result_ = -1;
    return true;
  }
  auto sync = [this, fd] {
    result_ = RetryInterrupted([&] { return ::fsync(fd); });
    ::close(fd);
  };
  try {
    thread_ = std::thread(sync);
  } catch (const std::system_error&) {
    sync();  // no thread to be had: the caller waits now
  }
  return true;
}

bool DirectorySync::End() {
  if (!running_) return true;
  if (thread_.joinable()) thread_.join();
  running_ = false;
  // After a crash the process is taken as dead from then on: the sync it
  // began is not known to have ended.
  const bool ok = result_ == 0 && !g_faults.crashed;
  if (ok) TellHandle(FileChange::DirectorySynced, kNoFile);
  return ok;
}

bool FileCreateNew(FileHandle& handle, std::string_view name) {
  if (!BareName(name)) return false;
  std::string path = Resolve(name);
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) return false;  // (any letter case: Resolve found it)
  if (!CarriedOut(NextWrite())) return false;
  const int fd =
      RetryInterrupted([&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644); });
  if (fd < 0) return false;
  TellHandle(FileChange::Created, fd, true);
  handle = fd;
  return true;
}

// The names of the current directory, found in any letter case, through the
// calls on paths.
bool FileDelete(std::string_view name) { return BareName(name) && FileDeletePath(Resolve(name)); }

bool FileRename(std::string_view from, std::string_view to) {
  return BareName(from) && BareName(to) && FileRenamePath(Resolve(from), Resolve(to));
}

namespace {

void TellNames(const std::string& directory) {
  FileChange c;
  c.kind = FileChange::NamesChanging;
  c.directory = directory.c_str();
  Tell(c);
}

// rw-r--r-- less the umask, as a file of the books is created.  The umask
// is read where the kernel tells it (setting it to read it would change it
// for a moment for every thread); 022 when it cannot be told.
mode_t ReadableMode() {
  mode_t mask = 022;
  const int fd = RetryInterrupted([] { return ::open("/proc/self/status", O_RDONLY | O_CLOEXEC); });
  if (fd >= 0) {
    char text[4096];
    const ssize_t n = RetryInterrupted([&] { return ::read(fd, text, sizeof text - 1); });
    ::close(fd);
    if (n > 0) {
      text[n] = '\0';
      if (const char* at = std::strstr(text, "\nUmask:")) mask = static_cast<mode_t>(std::strtoul(at + 7, nullptr, 8));
    }
  }
  return 0644 & ~mask & 0777;
}

bool IsPath(const std::string& path) {
  return !path.empty() && path.back() != '/' && path.find('\0') == std::string::npos;
}

}  // namespace

std::string DirectoryOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string AsideName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return dir + "." + base + ".new";
}

bool FileCreateAside(FileHandle& handle, const std::string& path) {
  if (!IsPath(path)) return false;
  struct stat st;
  const bool existed = lstat(path.c_str(), &st) == 0;
  TellNames(DirectoryOfPath(path));
  if (!CarriedOut(NextWrite(!existed))) return false;
  // The writer that holds the file renames it away before it lets it go:
  // a file taken over must still be the one of the name once it is locked.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = OpenRegular(path, O_RDWR | O_CREAT | O_NOFOLLOW, st);
    if (fd < 0) return false;
    if (RetryInterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
      ::close(fd);
      return false;
    }
    struct stat named;
    if (::lstat(path.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino) {
      ::close(fd);
      continue;
    }
    TellHandle(FileChange::Created, fd, !existed);
    if ((st.st_size != 0 && ::ftruncate(fd, 0) != 0) || ::fchmod(fd, ReadableMode()) != 0) {
      ::close(fd);
      return false;
    }
    handle = fd;
    return true;
  }
  return false;
}

bool FileCopyFrom(FileHandle to, FileHandle from) {
  if (::lseek(from, 0, SEEK_SET) != 0) return false;
  std::vector<char> block(64 * 1024);
  for (;;) {
    const uint32_t got = FileReadSome(from, static_cast<uint32_t>(block.size()), block.data());
    if (got == 0) {
      // The end, or a read that failed: told apart by the length.
      const off_t at = ::lseek(from, 0, SEEK_CUR), end = ::lseek(from, 0, SEEK_END);
      return at >= 0 && at == end;
    }
    if (!FileWriteBlock(to, got, block.data())) return false;
  }
}

bool FileRenamePath(const std::string& from, const std::string& to) {
  if (!IsPath(from) || !IsPath(to)) return false;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return false;
  TellNames(DirectoryOfPath(from));
  TellNames(DirectoryOfPath(to));
  if (!CarriedOut(NextWrite(false))) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileDeletePath(const std::string& path) {
  if (!IsPath(path)) return false;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT && !g_faults.crashed;
  TellNames(DirectoryOfPath(path));
  if (!CarriedOut(NextWrite(false))) return false;
  return ::unlink(path.c_str()) == 0;
}

bool FileSyncDirectoryAt(const std::string& directory) {
  if (directory.empty()) return false;
  WriteFate fate = NextWrite(false);
  if (!CarriedOut(fate)) return false;
  if (!g_faults.syncsFree) {
    const int fd = RetryInterrupted([&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return false;
    const int r = RetryInterrupted([&] { return ::fsync(fd); });
    ::close(fd);
    if (r != 0) return false;
  }
  FileChange c;
  c.kind = FileChange::DirectorySynced;
  c.directory = directory.c_str();
  Tell(c);
  return true;
}

bool FileMakeDirectory(const std::string& path) {
  if (!IsPath(path)) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (!CarriedOut(NextWrite())) return false;
  return ::mkdir(path.c_str(), 0755) == 0 || (errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

void FileSeek(FileHandle handle, uint64_t position) { ::lseek(handle, static_cast<off_t>(position), SEEK_SET); }

void FileSeekEnd(FileHandle& handle) { ::lseek(handle, 0, SEEK_END); }

uint64_t FileSize(FileHandle handle) { return FileLength(handle).value_or(0); }

std::optional<uint64_t> FileLength(FileHandle handle) {
  const off_t end = ::lseek(handle, 0, SEEK_END);
  if (end < 0) return std::nullopt;
  return static_cast<uint64_t>(end);
}

uint64_t FilePosition(FileHandle handle) {
  off_t pos = ::lseek(handle, 0, SEEK_CUR);
  return pos < 0 ? 0 : static_cast<uint64_t>(pos);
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

bool FileIsNamed(FileHandle handle, std::string_view name) {
  if (!BareName(name)) return false;
  struct stat open, named;
  return ::fstat(handle, &open) == 0 && ::stat(Resolve(name).c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

std::string FileNameOnDisk(std::string_view name) { return BareName(name) ? Resolve(name) : std::string(); }

FileFaultPlan& FileFaults() { return g_faults; }
void ResetFileFaults() { g_faults = FileFaultPlan{}; }

}  // namespace debitor
