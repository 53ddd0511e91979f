/*
 * Carries a command's answer to standard output, or into a file that appears at its name only when
 * complete. Open checks the path, makes a nameless draft and claims the file beside the final
 * name; the answer is written to the draft; Commit copies the draft aside, syncs the copy and
 * renames it into place. Abandon, also run by the destructor, drops both files. The open_ flag
 * decides whether Commit or Abandon still has work to do.
 */
#include "cli/output_file.h"

#include "cli/cleanup.h"
#include "files/file_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace debitor {

std::string ErrorText(int error) {
  // The English texts of the C library, whatever the locale: strerror()
  // would follow LC_MESSAGES.
  switch (error) {
    case ENOENT: return "no such file or directory";
    case EACCES: return "permission denied";
    case EPERM: return "operation not permitted";
    case ENOSPC: return "no space left on the device";
    case EDQUOT: return "disk quota exceeded";
    case EIO: return "input/output error";
    case EISDIR: return "is a directory";
    case ENOTDIR: return "not a directory";
    case EROFS: return "read-only file system";
    case EPIPE: return "the reader has gone (broken pipe)";
    case EFBIG: return "file too large";
    case ENAMETOOLONG: return "name too long";
    case ELOOP: return "too many symbolic links";
    case EXDEV: return "not on the same file system";
    case EBADF: return "not open";
    case ENOMEM: return "out of memory";
    default: return "error " + std::to_string(error);
  }
}

bool WriteAll(int fd, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t n = write(fd, p, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that takes nothing yet reports no error would loop for ever, so it is turned into
    // EIO.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

void BufferedOut::Put(std::string_view bytes) {
  if (error_) return;
  // With room for 65536 bytes, 60000 held and 10000 more coming, the 60000 are written first and
  // the 10000 then wait in the buffer; a piece as large as the whole buffer goes straight out.
  if (buffer_.size() + bytes.size() > buffer_.capacity()) {
    if (!Flush()) return;
    if (bytes.size() >= buffer_.capacity()) {
      if (!WriteAll(fd_, bytes.data(), bytes.size())) error_ = errno ? errno : EIO;
      return;
    }
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// The owner must call this at the end: no destructor writes what still waits in the buffer. After
// a failure the waiting bytes are dropped and the error stays.
bool BufferedOut::Flush() {
  if (error_) return false;
  if (!buffer_.empty() && !WriteAll(fd_, buffer_.data(), buffer_.size())) error_ = errno ? errno : EIO;
  buffer_.clear();
  return error_ == 0;
}

namespace {

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // A path ending in a slash gives an empty name, which Open refuses as a directory.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

Outcome OutputFile::Open(const std::string& path, bool binary) {
  path_ = path;
  if (path.empty()) {
    if (binary && isatty(STDOUT_FILENO))
      return Failure("this format is binary and standard output is a terminal: name a file with --output");
    fd_ = STDOUT_FILENO;
    open_ = true;
    return Done();
  }
  std::string base = BaseOf(path);
  if (base.empty() || base == "." || base == "..") return Failure("the output " + path + " is a directory");
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Failure("the output " + path + " is a directory");
  // The answer takes the name's place: a device, a pipe or a socket there
  // would be replaced by a file.
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return Failure("the output " + path + " is not a regular file");
  // The draft: nameless from the start, in the private directory.
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/debitor-answer.XXXXXX";
  const int draft = mkostemp(pattern.data(), O_CLOEXEC);
  if (draft < 0) return Failure("cannot make a private file: " + ErrorText(errno));
  // The draft lives on through its descriptor alone, so it vanishes when that is closed, even if
  // the process dies.
  unlink(pattern.c_str());
  std::string aside = AsideName(path);
  SignalsHeld held;  // the file is made and registered for removal as one step
  FileHandle fd = kNoFile;
  errno = 0;
  if (!FileCreateAside(fd, aside)) {
    // Saved before close(), which may change errno. The draft is closed by hand because open_ is
    // still false and Abandon would do nothing.
    const int error = errno;
    close(draft);
    if (error == EWOULDBLOCK) return Failure("cannot write " + path + ": another answer is being written to it");
    return Failure("cannot write " + path + ": " + ErrorText(error ? error : EIO));
  }
  fd_ = draft;
  asideFd_ = fd;
  aside_ = aside;
  SetLeftoverFile(aside_);
  open_ = true;
  return Done();
}

Outcome OutputFile::Commit() {
  if (!open_) return Failure("no output is open");
  // Cleared first, so that the destructor's Abandon leaves the committed file and the closed
  // descriptors alone.
  open_ = false;
  if (path_.empty()) {
    fd_ = -1;
    return Done();
  }
  // Durable, then at the name, then the name durable: an answer said to be
  // written survives a power cut.
  errno = 0;
  int error = 0;
  // The first error is kept: the closes below may change errno, and the rename is skipped once the
  // copy or sync has failed, which leaves an older file at the name.
  if (!FileCopyFrom(asideFd_, fd_) || !FileSync(asideFd_)) error = errno ? errno : EIO;
  FileClose(asideFd_);
  FileClose(fd_);
  errno = 0;
  if (!error && !FileRenamePath(aside_, path_)) error = errno ? errno : EIO;
  if (error) {
    FileDeletePath(aside_);
    SetLeftoverFile("");
    aside_.clear();
    return Failure("cannot write " + path_ + ": " + ErrorText(error));
  }
  SetLeftoverFile("");
  aside_.clear();
  errno = 0;
  if (!FileSyncDirectoryAt(DirectoryOfPath(path_)))
    return Failure("cannot write " + path_ + ": " + ErrorText(errno ? errno : EIO) +
                   " (the file is there, but may not survive a power cut)");
  return Done();
}

void OutputFile::Abandon() {
  if (!open_) return;
  open_ = false;
  if (path_.empty()) {
    fd_ = -1;
    return;
  }
  FileClose(fd_);
  FileClose(asideFd_);
  FileDeletePath(aside_);
  SetLeftoverFile("");
  aside_.clear();
}

}  // namespace debitor
