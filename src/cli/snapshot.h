// The books a command reads, copied into a private directory of its own,
// so that the command writes nothing in the data directory and holds the
// operator back only while it copies.
//
// While it copies, the command holds the books' read guards
// (files/book_locks.h): no change can be in progress in any of them, so the
// copies are of one moment, and a change the operator makes meanwhile waits
// only for the copying.  A change in progress is waited for up to the
// guard's timeout (10 s), then the command gives up.  A change that a crash
// left half done (its safety copy beside the book, no change in progress)
// is copied with the book, the safety copy first, and undone in the private
// copy, as the program's next start will undo it in the book.  Then the guards are let go, the current
// directory becomes the private one, and everything the command reads and
// makes (the report's work files too) is there; it is removed at the end.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cli/outcome.h"

namespace debitor {

class BookSnapshot {
 public:
  BookSnapshot() = default;
  BookSnapshot(const BookSnapshot&) = delete;
  BookSnapshot& operator=(const BookSnapshot&) = delete;
  // Removes the private directory and everything in it.
  ~BookSnapshot();

  // Copies the books of those names (known_files.h) that the data directory
  // holds (found whatever their letter case); a book that is not there is
  // not there in the copy either.  The current directory is the private
  // one afterwards.  A book that cannot be read, a change in progress that
  // does not end within the wait, or a private directory that cannot be
  // made or written: a failure, saying which.
  Outcome Take(const std::string& dataDir, std::span<const std::string_view> books);

  const std::string& Directory() const { return dir_; }

 private:
  std::string dir_;
};

// Reads the books where they are: with the data directory current and the
// books' read guards held, read() runs (it must only read, and keep what it
// needs for after); then the guards are let go.  When a change that a crash
// cut off awaits its undoing, read() runs on a private copy instead (as
// BookSnapshot makes it).  The guards' failures as for BookSnapshot.
Outcome ReadBooksInPlace(const std::string& dataDir, std::span<const std::string_view> books,
                         const std::function<Outcome()>& read);

}  // namespace debitor
