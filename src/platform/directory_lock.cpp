/*
 * Takes a non-blocking flock on a directory's own descriptor and holds the lock by keeping that
 * descriptor open.
 */
#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace debitor {

DirectoryLock::~DirectoryLock() { Release(); }

DirectoryLock::Outcome DirectoryLock::Take(const char* directory) {
  // A lock already held is given up first, even if the new attempt then fails.
  Release();
  holder_ = 0;
  error_ = 0;
  int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return Outcome::kUnavailable;
  }
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return Outcome::kHeld;
    }
    // A signal merely interrupted the call, so it is tried again.
    if (errno != EINTR) break;
  }
  // Saved now because fstat and close may overwrite errno.
  int error = errno;
  Outcome outcome = Outcome::kUnavailable;
  if (error == EWOULDBLOCK) {
    outcome = Outcome::kInUse;
    struct stat st;
    if (fstat(fd, &st) == 0) holder_ = FindFlockHolder(st.st_dev, st.st_ino);
  } else {
    error_ = error;
  }
  close(fd);
  return outcome;
}

void DirectoryLock::Release() {
  if (fd_ >= 0) {
    close(fd_);  // closing the only descriptor of it releases the lock
    fd_ = -1;
  }
}

}  // namespace debitor
