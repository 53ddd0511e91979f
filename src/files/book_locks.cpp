#include "files/book_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "common/lock_table.h"
#include "common/retry.h"
#include "files/known_files.h"
#include "files/safe_rewrite.h"

namespace debitor {
namespace {

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

void SleepMs(int64_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  RetryInterrupted([&] { return nanosleep(&ts, &ts); });  // (the time left goes on in ts)
}

bool IsBook(FileRole role) { return role == FileRole::Journal || role == FileRole::Dictionary; }

// Opens the book of that name for reading without blocking on a FIFO; -1
// with errno set when it cannot be opened or is not a regular file.
int OpenBook(std::string_view name, struct stat& st) {
  const std::string path = FileNameOnDisk(name);
  if (path.empty()) {
    errno = EINVAL;
    return -1;
  }
  const int fd = RetryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// One attempt at the lock byte; 0 held, EAGAIN another holds it, or the errno.
int TryByte(int fd, short type) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = kChangeLockByte;
  l.l_len = 1;
  if (RetryInterrupted([&] { return fcntl(fd, F_OFD_SETLK, &l); }) == 0) return 0;
  return errno == EACCES ? EAGAIN : errno;
}

// The lock byte, tried until the deadline: short waits that grow, so that a
// brief change is not waited for long and a long one costs little.
int WaitByte(int fd, short type, int64_t deadlineMs) {
  int64_t pause = 1;
  for (;;) {
    int r = TryByte(fd, type);
    if (r != EAGAIN) return r;
    const int64_t left = deadlineMs - NowMs();
    if (left <= 0) return EAGAIN;
    SleepMs(std::min(pause, left));
    pause = std::min<int64_t>(pause * 2, 50);
  }
}

// Errors that say the file system keeps no locks at all.
bool NoLocksHere(int error) { return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP; }

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Whether a safety copy of the book is there: beside its name, or beside the
// file a symbolic link of that name points at.
bool SafetyCopyThere(std::string_view name) {
  if (FileExists(SafetyCopyName(name))) return true;
  const std::string path = FileNameOnDisk(name);
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return false;
  const std::string target = real;
  free(real);
  return Exists(target + std::string(kSafetyCopySuffix));
}

// The holds of the interactive copy, for the books it creates.
BookHolds* g_holds = nullptr;

}  // namespace

// --- the interactive hold ---

BookHolds::~BookHolds() {
  Release();
  if (g_holds == this) g_holds = nullptr;
}

void BookHolds::Release() {
  for (int fd : fds_) ::close(fd);
  fds_.clear();
}

void HoldCreatedBook(std::string_view name) {
  if (g_holds) g_holds->Take(name);
}

BookHoldResult BookHolds::Take(std::string_view name) {
  book_ = std::string(name);
  holder_ = 0;
  struct stat st;
  int fd = OpenBook(name, st);
  if (fd < 0) return BookHoldResult::Held;  // nothing to hold: its opening says what is wrong
  // Two names of one book in this directory: held once.
  for (int held : fds_) {
    struct stat other;
    if (fstat(held, &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino) {
      ::close(fd);
      return BookHoldResult::Held;
    }
  }
  if (RetryInterrupted([&] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0) {
    fds_.push_back(fd);
    return BookHoldResult::Held;
  }
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) {
    holder_ = FindFlockHolder(st.st_dev, st.st_ino);
    return BookHoldResult::InUse;
  }
  return BookHoldResult::Unavailable;
}

BookHoldResult BookHolds::TakeAll() {
  Release();
  g_holds = this;
  BookHoldResult result = BookHoldResult::Held;
  std::string unavailable;
  for (const KnownFile& known : kKnownFiles) {
    if (!IsBook(known.Role)) continue;
    switch (Take(known.Name)) {
      case BookHoldResult::Held: break;
      case BookHoldResult::InUse: {
        const std::string book = book_;
        const pid_t holder = holder_;
        Release();
        g_holds = nullptr;
        book_ = book;
        holder_ = holder;
        return BookHoldResult::InUse;
      }
      case BookHoldResult::Unavailable:
        if (result == BookHoldResult::Held) unavailable = book_;
        result = BookHoldResult::Unavailable;
        break;
    }
  }
  book_ = unavailable;
  return result;
}

// --- the read guard ---

BookReadGuard::~BookReadGuard() { Release(); }

void BookReadGuard::Release() {
  for (int fd : fds_) ::close(fd);  // closing the description releases its lock
  fds_.clear();
}

BookReadResult BookReadGuard::TakeOne(std::string_view name, int64_t deadlineMs) {
  book_ = std::string(name);
  struct stat st;
  int fd = OpenBook(name, st);
  if (fd < 0) return errno == ENOENT ? BookReadResult::Held : BookReadResult::Failed;
  const int r = WaitByte(fd, F_RDLCK, deadlineMs);
  if (r == EAGAIN) {
    ::close(fd);
    return BookReadResult::Busy;
  }
  if (r != 0 && !NoLocksHere(r)) {
    ::close(fd);
    return BookReadResult::Failed;
  }
  // No change is in progress now (or none can be seen): a copy left there
  // belongs to a change that was cut off.
  if (SafetyCopyThere(name)) {
    ::close(fd);
    return BookReadResult::RecoveryPending;
  }
  fds_.push_back(fd);
  return BookReadResult::Held;
}

BookReadResult BookReadGuard::Take(std::initializer_list<std::string_view> books, int timeoutMs) {
  Release();
  const int64_t deadline = NowMs() + timeoutMs;
  for (std::string_view book : books) {
    BookReadResult r = TakeOne(book, deadline);
    if (r != BookReadResult::Held) {
      Release();
      return r;
    }
  }
  return BookReadResult::Held;
}

BookReadResult BookReadGuard::Take(const std::vector<std::string>& books, int timeoutMs) {
  Release();
  const int64_t deadline = NowMs() + timeoutMs;
  for (const std::string& book : books) {
    BookReadResult r = TakeOne(book, deadline);
    if (r != BookReadResult::Held) {
      Release();
      return r;
    }
  }
  return BookReadResult::Held;
}

// --- the change lock ---

bool BookChangeLock::Take(FileHandle book, int waitMs) {
  Release();
  if (FileFaults().changeWaitMs > 0) waitMs = FileFaults().changeWaitMs;
  const int r = WaitByte(book, F_WRLCK, NowMs() + waitMs);
  if (r == 0) {
    fd_ = book;
    return true;
  }
  return NoLocksHere(r);
}

void BookChangeLock::Release() {
  if (fd_ == kNoFile) return;
  struct flock l {};
  l.l_type = F_UNLCK;
  l.l_whence = SEEK_SET;
  l.l_start = kChangeLockByte;
  l.l_len = 1;
  RetryInterrupted([&] { return fcntl(fd_, F_OFD_SETLK, &l); });
  fd_ = kNoFile;
}

bool BookChangeInProgress(std::string_view name) {
  struct stat st;
  int fd = OpenBook(name, st);
  if (fd < 0) return false;
  struct flock l {};
  l.l_type = F_RDLCK;
  l.l_whence = SEEK_SET;
  l.l_start = kChangeLockByte;
  l.l_len = 1;
  const bool held = fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace debitor
