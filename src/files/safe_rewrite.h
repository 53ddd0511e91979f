// Changes to a file of fixed-size records (a journal, a dictionary) that
// survive a failed write, a crash or a power cut at any point: after any of
// them, the next opening of the file finds every record exactly as before the
// change or exactly as after it, and a change answered Done is in the file.
//
// How: before the file is touched, the part of it that the change rewrites
// (from the first byte that changes to the last, or to the end of the file)
// is saved in a safety copy next to it; the copy is made durable and only
// then is the file rewritten in place, through one fixed-size buffer in
// blocks.  When the rewrite is durable the copy is removed, and the removal
// made durable.  When a write fails on the way, the saved part is put back at
// once.  When the program dies or the power goes, RecoverChange() at the next
// opening puts it back.  A copy that is torn (it fails its checksums) was
// never complete, so the file was not touched yet: it is simply removed.
//
// The safety copy of "SELL1.BAS" is "SELL1.BAS.undo": a second extension,
// which no data, report or work file of the system has.  Its bytes (numbers
// little-endian):
//     0   8  "DBTUNDO1"
//     8   4  the header's size, 104
//    12   4  the record size
//    16   8  the file's length before the change
//    24   8  its length after the change
//    32   8  from: the offset of the first saved byte
//    40   8  length: the number of saved bytes
//    48   4  anchor: the number of bytes before `from` kept (at most 256)
//    52   4  zero
//    56   8  checksum of the anchor and the saved bytes
//    64  32  the file's name as the change was given it, NUL-padded
//    96   8  checksum of bytes 0-95
//   104      the anchor bytes (the file's bytes from - anchor .. from - 1),
//            then the saved bytes (from .. from + length - 1)
// The copy belongs to the file as it stands when the name and the record
// size are the file's, the file's length lies between the two lengths, and
// the anchor bytes are the file's (the change never touches them).
//
// The steps of a change, each a call of the file services, and what the next
// start (RecoverChange) decides after a crash or a power cut at each:
//    -  the change lock is taken (book_locks.h) and the open file is checked
//       to be the one its name reaches; nothing is written before both.
//    1  the copy is created (new name, not yet durable)
//    2  the anchor and the saved bytes are written to it from offset 104
//    3  its header is written at offset 0
//    4  the copy is synced (its bytes durable)
//    5  the directory is synced (its name durable)
//       After 1-5: the file is untouched.  No copy, or a torn one (short, bad
//       header or checksums: discarded), or a complete one, whose putting
//       back rewrites the bytes the file already has.  Before the change.
//    6  the changed bytes are written over the file from `from`, in blocks
//    7  the file is cut to its new length (when it shrinks)
//    8  the file is synced
//       After 6-8: the copy is durable and complete and belongs to the file
//       (what the rewrite wrote, or some of it, lies at or after `from`):
//       put back, the file is cut to its old length and synced.  Before.
//    9  the copy's name is removed
//       After 9 without 10: the name may come back after a power cut: the
//       copy is put back (before), or it is gone (after); the change was not
//       answered Done, since step 10 did not happen.
//   10  the directory is synced: the removal is durable.  Done.  After 10
//       nothing can bring the copy back: after.
// When a step fails without a crash, the saved part is put back at once from
// the copy (still open, even once its name is gone) and the copy removed:
// the answer is Failed and the file is as before.  When even that fails, the
// copy stays and the next RecoverChange puts it back.  Removing the copy
// after putting it back, after a failure, or when discarding it needs no
// directory sync: a copy that comes back is put back or discarded again with
// the same result, and the next change syncs the directory (step 5) before
// it touches the file.  Recovery itself is steps 6-9 from the copy: a crash
// during it leaves the copy, and the next start does it again.
//
// Every byte goes through the file services (files/file_services.h), so the
// failure, crash and power-loss sweeps of the tests reach every step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_services.h"

namespace debitor {

// The suffix of a safety copy's name.
inline constexpr std::string_view kSafetyCopySuffix = ".undo";
// The name of the safety copy of a data file.
std::string SafetyCopyName(std::string_view fileName);
// Whether the name (any letter case) is the name of a safety copy.
bool IsSafetyCopyName(std::string_view name);

// One change.  The file holds count = size / recordSize whole records (a
// trailing fragment of fewer bytes may follow them).  The change removes the
// record at deleteAt (when >= 0), then puts `record` at index insertAt of
// what is left (when >= 0): an edit is both, made as one change.  Every change
// also drops a trailing fragment: the changed file is exactly recordSize x
// its new count bytes long.  With neither index the change only drops the
// fragment.
struct RecordChange {
  uint32_t recordSize = 0;
  int64_t deleteAt = -1;         // 0 .. count - 1, or -1
  int64_t insertAt = -1;         // 0 .. count (count - 1 with a delete), or -1
  const void* record = nullptr;  // recordSize bytes, when insertAt >= 0
};

enum class ChangeResult : uint8_t {
  // The file holds the changed records and the change is durable.
  Done,
  // Refused before anything was written: the free space cannot take the
  // safety copy (and the growth of the file).  The caller shows
  // "На диске нет места !".
  NoSpace,
  // A read or write failed, or the indices do not fit the file, or a safety
  // copy left by an earlier change had to be put back first.  The file holds
  // its records as before the change; when even putting them back failed,
  // the safety copy stays and the next RecoverChange() puts them back (or,
  // when every write failed from the one that makes the copy's removal
  // durable on, the copy is gone and the change stands).  Also when the
  // open file is not the one the name reaches, and when a reader of the
  // book did not finish within kChangeWaitMs (book_locks.h).
  Failed,
};

// Makes the change on the open file `handle`, whose name (as the caller
// opened it) is fileName.  The file position is left anywhere.
ChangeResult ChangeRecords(FileHandle handle, std::string_view fileName, const RecordChange& change);

enum class RecoveryResult : uint8_t {
  Clean,      // no safety copy: the file is as the last change left it
  Undone,     // a change left behind was undone: the file is as before it
  Discarded,  // a torn safety copy, or one whose bytes before the change or
              // length do not fit the file as it stands (the file is not the
              // one the copy was taken of): removed without touching the file
  Foreign,    // a complete copy of another record size or of another file's
              // name: it may be all that can put the file back, so neither
              // the copy nor the file is touched; the file must not be used
  Failed,     // the copy could not be read or applied or removed; the file
              // must not be used (the caller shows "Ошибка чтения/записи")
};

// Whether the book may be used after its recovery.
constexpr bool BookUsable(RecoveryResult r) { return r != RecoveryResult::Foreign && r != RecoveryResult::Failed; }

// Finishes what a change left behind in the file of that name: called before
// the file is opened (or read by anyone).  Cheap when there is no copy.
RecoveryResult RecoverChange(std::string_view fileName, uint32_t recordSize);

// RecoverChange for every book of known_files.h (the journals and the
// dictionaries, each with its record size from the table): called at
// start-up, once the data directory is the program's own, so that the
// reports, which read the books without opening them for a change, never
// read a change left half done.  False when one could not be recovered (its
// own opening then fails and says so); the books whose safety copy is
// Foreign are added to `foreign`, when given, for the program to say so.
bool RecoverBooks(std::vector<std::string>* foreign = nullptr);

}  // namespace debitor
