// Locks on the books (the journals and the dictionaries), taken on each book
// file itself, so that every name that reaches the file (another directory,
// a symbolic link, a hard link, a bind mount) reaches the same lock.
//
// Three locks, none of which blocks another kind:
//   - the interactive hold: an interactive copy of the program holds every
//     book it works on for as long as it runs (exclusive, never waited for).
//     A second interactive copy that reaches a held book is refused at start.
//     It is a whole-file flock() on a descriptor of the book, so that the
//     system's lock table (/proc/locks) names the holder's process.
//   - the change lock: every change of a book (safe_rewrite.h: ChangeRecords,
//     RecoverChange) holds it exclusively from before its safety copy is made
//     until the copy is removed.  An open file description lock (F_OFD_SETLK)
//     on byte kChangeLockByte, far beyond any data of the file.
//   - the read guard: a reader that does not change the books (the command
//     line, beside an open interactive copy) holds it, shared, on every book
//     it reads while it reads them: the same byte as the change lock, so a
//     reader waits while a change is in progress (up to a timeout) and a
//     change waits while a reader reads.
//
// A change that meets a reader waits for it at most kChangeWaitMs; past that
// the change is refused before anything is written (ChangeResult::Failed: the
// operator sees "Ошибка чтения/записи", the book is as before, and the
// change can be made again).  A reader that meets a change waits at most its
// timeout (kReadWaitMs by default); past that it gets BookReadResult::Busy.
//
// Use (a reader):
//   BookReadGuard guard;
//   switch (guard.Take({"SELL1.BAS", "SELL2.BAS", "salesmen.dic"})) {
//     case BookReadResult::Held: break;              // read the books now
//     case BookReadResult::Busy: ...                 // a change did not end in time
//     case BookReadResult::RecoveryPending: ...      // a change was cut off; an
//                                                    // interactive start puts it back
//     case BookReadResult::Failed: ...               // guard.Book() could not be locked
//   }
//   ... read ...;  guard.Release();  (or let it go out of scope)
// A book that does not exist is not guarded (there is nothing to read).
//
// Use (the interactive copy, at start):
//   BookHolds holds;  // kept until the program ends
//   if (holds.TakeAll() == BookHoldResult::InUse)
//     say holds.Book() and holds.Holder(), exit 1;
// A book created later (it was missing at start) is held on creation:
// HoldCreatedBook(name), which does nothing when no hold is in force.
//
// Limits: the locks are advisory (only this program takes them).  A file
// system without locks (some network ones) answers Unavailable and the
// books are not guarded.  The safety copy is looked for beside the name the
// reader gives and beside the file a symbolic link points at; a change made
// through a hard link in another directory keeps its copy there, out of a
// reader's sight (the reader still waits for a change in progress, since the
// lock is on the file).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_services.h"

namespace debitor {

// The byte of the change lock and the read guard: far beyond the data (a
// book never grows to 2^62 bytes) and within every file system's offsets.
inline constexpr int64_t kChangeLockByte = int64_t{1} << 62;
inline constexpr int kChangeWaitMs = 15000;
inline constexpr int kReadWaitMs = 10000;

enum class BookHoldResult : uint8_t {
  Held,         // every existing book is held
  InUse,        // Book() is held by another interactive copy: Holder() (0: not known)
  Unavailable,  // the file system cannot lock (Book() the first that could not)
};

class BookHolds {
 public:
  BookHolds() = default;
  ~BookHolds();
  BookHolds(const BookHolds&) = delete;
  BookHolds& operator=(const BookHolds&) = delete;

  // Holds every book of known_files.h that exists in the current directory,
  // and becomes the holds that HoldCreatedBook adds to.  On InUse nothing is
  // held.
  BookHoldResult TakeAll();
  // Holds one book (one that was missing when TakeAll ran).
  BookHoldResult Take(std::string_view name);
  void Release();

  const std::string& Book() const { return book_; }
  pid_t Holder() const { return holder_; }

 private:
  std::vector<int> fds_;
  std::string book_;
  pid_t holder_ = 0;
};

// Adds a book just created to the holds in force (the last TakeAll).
void HoldCreatedBook(std::string_view name);

enum class BookReadResult : uint8_t {
  Held,             // the books may be read; no change is in progress
  Busy,             // a change of Book() was still in progress at the timeout
  RecoveryPending,  // Book() has a change cut off by a crash: its safety copy
                    // is there and no change is in progress; the book must
                    // not be read until an interactive start puts it back
  Failed,           // Book() could not be opened or locked
};

class BookReadGuard {
 public:
  BookReadGuard() = default;
  ~BookReadGuard();
  BookReadGuard(const BookReadGuard&) = delete;
  BookReadGuard& operator=(const BookReadGuard&) = delete;

  // Guards the named books (bare names in the current directory, found in
  // any letter case), waiting up to timeoutMs while a change of one of them
  // is in progress.  On anything but Held nothing is held.
  BookReadResult Take(std::initializer_list<std::string_view> books, int timeoutMs = kReadWaitMs);
  BookReadResult Take(const std::vector<std::string>& books, int timeoutMs = kReadWaitMs);
  void Release();

  // The book the last Take stopped at.
  const std::string& Book() const { return book_; }

 private:
  BookReadResult TakeOne(std::string_view book, int64_t deadlineMs);
  std::vector<int> fds_;
  std::string book_;
};

// For the writers (safe_rewrite.cpp): the change lock on the open book, held
// from Take until Release or destruction.  Take waits up to waitMs for the
// readers; false when they did not finish in time or the lock failed for
// another reason than a file system without locks (which takes no lock and
// answers true: the change goes on unguarded, as it did before locks).
class BookChangeLock {
 public:
  BookChangeLock() = default;
  ~BookChangeLock() { Release(); }
  BookChangeLock(const BookChangeLock&) = delete;
  BookChangeLock& operator=(const BookChangeLock&) = delete;

  bool Take(FileHandle book, int waitMs = kChangeWaitMs);
  void Release();

 private:
  FileHandle fd_ = kNoFile;
};

// Whether a change of the book of that name is in progress now (another
// open file description holds the change lock).  For tests and diagnostics.
bool BookChangeInProgress(std::string_view name);

}  // namespace debitor
