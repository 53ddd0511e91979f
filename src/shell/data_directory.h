// One program per data directory: the books in the current directory are
// locked for as long as the program runs.
#pragma once

#include "platform/directory_lock.h"

namespace debitor {

// Takes `lock` for the current directory.  When another copy holds it, says
// so in one line on standard error and gives false: the program must not
// start.  When the directory cannot be locked at all (a file system without
// locks), warns in one line and gives true.
bool LockDataDirectory(DirectoryLock& lock);

}  // namespace debitor
