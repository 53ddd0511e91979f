// An exclusive lock that stands for a directory: one program per data
// directory.  It is taken on the directory itself (flock on a read-only
// descriptor of it), so no file is left behind, and the system releases it
// when the holder ends, however it ends.
#pragma once

#include <sys/types.h>

#include "common/lock_table.h"

namespace debitor {

class DirectoryLock {
 public:
  enum class Outcome {
    kHeld,         // this process holds the lock until Release() or destruction
    kInUse,        // another holder has it; Holder() tells which where it can
    kUnavailable,  // the directory cannot be locked; Error() tells why
  };

  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  Outcome Take(const char* directory);
  void Release();

  // After kInUse: the process that holds the lock, 0 when it cannot be told.
  pid_t Holder() const { return holder_; }
  // After kUnavailable: the errno of the failed open or lock.
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  pid_t holder_ = 0;
  int error_ = 0;
};

}  // namespace debitor
