// The check of the change log and of the books against it.
//
// The log holds when:
//   - every line is a whole entry that passes its own hash, the entries are
//     numbered 1, 2, 3 ... and each one's previous hash is the hash of the
//     entry before it (so nothing was changed, removed or put in between);
//   - each entry follows from the book's entry before it: the record count
//     goes down by one for a removed record and up by one for a new one, and
//     the digest is the one before minus the removed record plus the new one;
//     an entry's record size is its book's;
//   - an undo undoes the book's latest change not undone yet, and is its
//     exact reverse (the same records, the places swapped);
//   - each book as it stands now has the record count and digest of its last
//     entry: its records are what the log ends with.
// The first book entry of a book takes the book as the log first found it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace debitor {

struct LogFinding {
  uint64_t Seq = 0;  // the entry that does not hold (0: the log as a whole)
  std::string Text;  // English, one line: "entry 12 (SELL1.BAS, edit, ...): ..."
};

struct LogVerdict {
  bool HasLog = false;
  bool ReadFailed = false;
  uint64_t Entries = 0;
  std::vector<LogFinding> Findings;  // in the order of the log
  bool Sound() const { return !ReadFailed && Findings.empty(); }
};

// Checks the log in the current directory and the books it names.  With
// booksToo false only the chain and the entries among themselves.
LogVerdict VerifyChangeLog(bool booksToo = true);

}  // namespace debitor
