// One program per data directory: the books in the current directory are
// locked for as long as the program runs.
#pragma once

#include "files/book_locks.h"
#include "platform/directory_lock.h"

namespace debitor {

// Takes `lock` for the current directory.  When another copy holds it, says
// so in one line on standard error and gives false: the program must not
// start.  When the directory cannot be locked at all (a file system without
// locks), warns in one line and gives true.
bool LockDataDirectory(DirectoryLock& lock);

// Takes the interactive hold on every book of the current directory, by the
// book file itself, so that a book reached through a link from another
// directory is held too.  When another copy holds one, says so in one line on
// standard error (the book and the other copy's process) and gives false.  A
// file system that cannot lock was warned about with the directory: true.
bool HoldDataBooks(BookHolds& holds);

}  // namespace debitor
