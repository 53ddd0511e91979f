/*
 * Keeps two copies of the program from working on the same books, first by the directory and then
 * by each book file. Both functions turn the outcome of a lock object into a message on standard
 * error and a go or no-go for main. The caller owns the lock objects and keeps them alive while
 * the program runs.
 */
#include "shell/data_directory.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace debitor {
namespace {

// The current directory for a message on one line: control characters
// in its name are shown as '?'.
std::string ShownDirectory() {
  std::string path;
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer)) {
    path = buffer;
  } else {
    path = ".";
  }
  // The cast matters where char is signed: without it the bytes of a UTF-8 name, negative there,
  // would all turn into '?'.
  for (char& c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return path;
}

}  // namespace

bool LockDataDirectory(DirectoryLock& lock) {
  switch (lock.Take(".")) {
    case DirectoryLock::Outcome::kHeld:
      return true;
    case DirectoryLock::Outcome::kInUse:
      // The process number is printed just when the lock knows one.
      if (lock.Holder() > 0) {
        fprintf(stderr, "debitor: the books in %s are in use by another copy of debitor (process %ld).\n",
                ShownDirectory().c_str(), static_cast<long>(lock.Holder()));
      } else {
        fprintf(stderr, "debitor: the books in %s are in use by another copy of debitor.\n",
                ShownDirectory().c_str());
      }
      return false;
    case DirectoryLock::Outcome::kUnavailable:
      fprintf(stderr,
              "debitor: warning: the books in %s cannot be locked (%s); a second copy started there would not be "
              "stopped.\n",
              ShownDirectory().c_str(), strerror(lock.Error()));
      // A directory that cannot be locked does not keep the operator from the books.
      return true;
  }
  return true;
}

bool HoldDataBooks(BookHolds& holds) {
  // Results other than InUse let the program start.
  if (holds.TakeAll() != BookHoldResult::InUse) return true;
  std::string book = holds.Book();
  for (char& c : book)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  if (holds.Holder() > 0) {
    fprintf(stderr, "debitor: the book %s in %s is in use by another copy of debitor (process %ld).\n", book.c_str(),
            ShownDirectory().c_str(), static_cast<long>(holds.Holder()));
  } else {
    fprintf(stderr, "debitor: the book %s in %s is in use by another copy of debitor.\n", book.c_str(),
            ShownDirectory().c_str());
  }
  return false;
}

}  // namespace debitor
