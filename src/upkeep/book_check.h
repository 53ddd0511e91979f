// The books' check: everything about the books and the change log that can
// be found by reading them, one finding per line, for cron and for the
// operator.  Nothing is written.
//
//   journals     whole records (a trailing fragment is a finding), each
//                date a day of the calendar, each amount a number that a
//                sum can hold, the
//                dates in order (each on or after the one before)
//   dictionaries whole entries, in order, no entry twice (Cyrillic case
//                folded, as the window compares them)
//   every book   no safety copy left behind (a change cut off: the next
//                start undoes it)
//   CHANGES.LOG  its chain and the books against it (changelog/log_verify.h)
// A book that is not there is not a finding (it is made when first needed).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace debitor {

struct BookFinding {
  std::string File;    // SELL1.BAS, CHANGES.LOG, SELL1.BAS.undo
  uint64_t Record = 0; // 1-based record (an entry for the log); 0: the file as a whole
  std::string Text;    // English, UTF-8 (a book's text quoted in UTF-8)
  // "SELL1.BAS: record 3: the date '99.99.99' is not a date"
  std::string Line() const;
};

// Checks the books in the current directory; every finding goes to `found`
// in order, file by file.  True when there was none.
bool CheckBooks(const std::function<void(const BookFinding&)>& found);

}  // namespace debitor
