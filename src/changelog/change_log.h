// The change log CHANGES.LOG beside the books: every change of a journal or a
// dictionary (insert, delete, edit, and the undo of one) appends one entry,
// written and made durable before the book is touched.  The books' files stay
// as they are; the log is what says who changed what, when, and how it was.
//
// An entry is one line of text (ASCII), its fields separated by TAB:
//
//   seq time user terminal book operation target recordsize deleteat insertat
//   count digest before after prev hash
//
//   seq        1, 2, 3 ... in the order of the changes
//   time       ISO 8601 with the zone: 2026-12-30T10:51:42+03:00
//   user       the operating-system user; terminal: the terminal's device
//              (both with %XX for a byte that is not a visible ASCII one)
//   book       the book's file name (SELL1.BAS, salesmen.dic)
//   operation  insert, delete, edit or undo
//   target     for an undo, the seq of the change undone; "-" otherwise
//   deleteat   the record index removed, "-" when none; insertat: the index
//              the new record took in what was left, "-" when none (an edit
//              has both, as the book's change does)
//   count      the book's record count after the change
//   digest     the book's records after the change in 32 hex digits (below)
//   before     the removed record's raw CP866 bytes in hex, "-" when none;
//   after      the same for the record put in: the book's own bytes, so an
//              undo restores them exactly
//   prev       the previous entry's hash (64 zeros for the first entry)
//   hash       SHA-256 over the line up to and including the TAB before it,
//              so over the entry and the previous entry's hash
//
// The digest of a book is the sum, lane by lane modulo 2^64, of two 64-bit
// hashes of each whole record: it follows a change in constant time (minus
// the removed record's hashes, plus the new one's) and a pass over the book
// gives it again.  It sees every record's bytes and the number of records,
// not their order (the books check sees the order).
//
// Write order of a change (ChangeBook): the entry is appended and synced,
// then the book changes through its safety copy (files/safe_rewrite.h); when
// the book's change fails, the entry is cut off again.  So a change whose
// entry could not be written is not made, and a crash at any point leaves
// either no entry, a torn last line, or a whole last entry whose book is
// as before the change or as after it.  SettleChangeLog, run at start-up and
// before every append, puts this right: a torn last line is cut off; a last
// entry whose book holds the state before it (its change was never finished,
// or was put back by the book's recovery) is cut off; one whose book holds
// the state after it stays.  Only the last entry can be in doubt: changes are
// made one at a time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "files/file_services.h"
#include "files/safe_rewrite.h"

namespace debitor {

inline constexpr std::string_view kChangeLogName = "CHANGES.LOG";

enum class LogOperation : uint8_t { Insert, Delete, Edit, Undo };
std::string_view LogOperationName(LogOperation op);

// The records of a book folded into 128 bits (see above), with their number.
struct BookDigest {
  uint64_t A = 0, B = 0;
  void Add(const uint8_t* record, uint32_t size);
  void Remove(const uint8_t* record, uint32_t size);
  bool operator==(const BookDigest&) const = default;
};
std::string DigestHex(const BookDigest& d);

// Who makes the changes, and the wall clock.  Filled from the machine on
// first use (the real user, the terminal of standard input, the system's
// time and its UTC offset); tests put their own.
struct LogSession {
  std::string User;
  std::string Terminal;
  std::function<int64_t()> Now;                 // seconds since 1970-01-01 UTC
  std::function<int32_t(int64_t)> UtcOffset;    // seconds east of UTC at that time
};
LogSession& ChangeLogSession();
// The machine's session, as ChangeLogSession starts with.
LogSession MachineLogSession();

// ISO 8601 local time with the offset: 2026-12-30T13:51:42+03:00.  Computed
// from the numbers alone (no locale, no time-zone lookup).
std::string FormatLogTime(int64_t seconds, int32_t offsetSeconds);

using Sha256 = std::array<uint8_t, 32>;

struct LogEntry {
  uint64_t Seq = 0;
  std::string Time;
  std::string User, Terminal, Book;  // unescaped
  LogOperation Operation = LogOperation::Insert;
  uint64_t Target = 0;  // undo: the seq undone
  uint32_t RecordSize = 0;
  int64_t DeleteAt = -1, InsertAt = -1;
  uint64_t Count = 0;
  BookDigest Digest;
  std::string Before, After;  // raw record bytes, empty when none
  Sha256 Prev{}, Hash{};
  // Where the line stands in the log.
  uint64_t Offset = 0, Length = 0;
};

// The entry's line without its hash and newline (what the hash covers), and
// the whole line.
std::string EntryBody(const LogEntry& e);
std::string EntryLine(const LogEntry& e);  // fills nothing; uses e.Hash as it is
Sha256 HashBody(std::string_view body);
std::string HexOf(const void* bytes, size_t n);

enum class ParseResult : uint8_t { Ok, Malformed, BadHash };
// Parses one line (without its newline); checks its own hash.
ParseResult ParseEntry(std::string_view line, LogEntry& e);

// Reads the log from the start, entry by entry (buffered; constant memory).
class LogReader {
 public:
  enum Status : uint8_t {
    Entry,    // e holds the next entry (its own hash checked)
    End,      // no more
    Torn,     // the log ends in a piece of a line (no newline): [Offset, end)
    Damaged,  // a whole line that is not an entry or fails its hash
    ReadError,
  };
  LogReader() = default;
  ~LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;
  // False when there is no log (or it cannot be opened).
  bool Open();
  Status Next(LogEntry& e);
  uint64_t Offset() const { return lineOffset_; }  // of the line last given

 private:
  bool Fill();
  FileHandle handle_ = kNoFile;
  std::string buffer_;
  size_t next_ = 0;
  uint64_t bufferAt_ = 0;  // file offset of buffer_[0]
  uint64_t lineOffset_ = 0;
  uint64_t size_ = 0;  // the log's length when opened
  bool eof_ = false, failed_ = false;
};

// The last entries of the log backward from its end, for the lookups that
// only need the latest ones.  Torn or damaged lines are skipped.
class LogTail {
 public:
  LogTail() = default;
  ~LogTail();
  LogTail(const LogTail&) = delete;
  LogTail& operator=(const LogTail&) = delete;
  bool Open();  // false when there is no log
  // The entry before the one last given (the last one first); false at the start.
  bool Previous(LogEntry& e);
  bool ReadFailed() const { return failed_; }

 private:
  bool PreviousLine(std::string& line, uint64_t& offset);
  FileHandle handle_ = kNoFile;
  std::string buffer_;  // bytes [bufferAt_, bufferAt_ + size) of the file
  uint64_t bufferAt_ = 0;
  size_t end_ = 0;      // lines before buffer_[end_] are not given yet
  bool failed_ = false;
};

// Makes the change of the book's records (as ChangeRecords) with its log
// entry first; the book's file is `handle`, opened by the caller under the
// name `book`.  The operation is the change's shape (a delete and an insert
// together are an edit), or an undo of the entry `undoes` when that is not 0.
// Failed also when the entry cannot be written: then the book is not touched.
ChangeResult ChangeBook(FileHandle handle, std::string_view book, const RecordChange& change, uint64_t undoes = 0);

enum class SettleResult : uint8_t {
  Clean,         // nothing to do (or no log)
  CutTorn,       // a torn or damaged last line was cut off
  CutUnmade,     // the last entry's change is not in its book: cut off
  Failed,        // the log could not be read or cut
};
// Brings the log and the books into agreement after a crash (see above).
// Called at start-up after the books' own recovery (RecoverBooks), and by
// every change before it appends.
SettleResult SettleChangeLog();

// Whether the book's file holds the state after the entry's change (`after`
// true) or before it.  False also when it cannot be read.
bool BookHoldsEntryState(const LogEntry& e, bool after);

// The count and digest of the book as it stands (one pass).  False when it
// cannot be read; a missing book is empty.
bool DigestOfBook(std::string_view book, uint32_t recordSize, uint64_t& count, BookDigest& digest);

// The record size of a book of known_files.h by its name (any case); 0 when
// the name is not a book.
uint32_t BookRecordSizeOf(std::string_view book);

}  // namespace debitor
