#include "cli/output_file.h"

#include "cli/cleanup.h"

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
  if (buffer_.size() + bytes.size() > buffer_.capacity()) {
    if (!Flush()) return;
    if (bytes.size() >= buffer_.capacity()) {
      if (!WriteAll(fd_, bytes.data(), bytes.size())) error_ = errno ? errno : EIO;
      return;
    }
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

bool BufferedOut::Flush() {
  if (error_) return false;
  if (!buffer_.empty() && !WriteAll(fd_, buffer_.data(), buffer_.size())) error_ = errno ? errno : EIO;
  buffer_.clear();
  return error_ == 0;
}

namespace {

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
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
  std::string dir = DirectoryOf(path);
  std::string aside = (dir == "/" ? "" : dir) + "/." + base + ".XXXXXX";
  if (dir == ".") aside = "." + base + ".XXXXXX";
  std::vector<char> name(aside.begin(), aside.end());
  name.push_back('\0');
  SignalsHeld held;  // the file is made and registered for removal as one step
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Failure("cannot write " + path + ": " + ErrorText(errno));
  // The answer gets the mode a newly created file would get (mkstemp's is
  // private).
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  fd_ = fd;
  aside_.assign(name.data());
  SetLeftoverFile(aside_);
  open_ = true;
  return Done();
}

Outcome OutputFile::Commit() {
  if (!open_) return Failure("no output is open");
  open_ = false;
  if (path_.empty()) {
    fd_ = -1;
    return Done();
  }
  int error = 0;
  if (fsync(fd_) != 0) error = errno;
  if (close(fd_) != 0 && !error) error = errno;
  fd_ = -1;
  if (!error && rename(aside_.c_str(), path_.c_str()) != 0) error = errno;
  SetLeftoverFile("");
  if (error) {
    unlink(aside_.c_str());
    aside_.clear();
    return Failure("cannot write " + path_ + ": " + ErrorText(error));
  }
  aside_.clear();
  int dir = open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return Done();
}

void OutputFile::Abandon() {
  if (!open_) return;
  open_ = false;
  if (path_.empty()) {
    fd_ = -1;
    return;
  }
  close(fd_);
  fd_ = -1;
  unlink(aside_.c_str());
  SetLeftoverFile("");
  aside_.clear();
}

}  // namespace debitor
