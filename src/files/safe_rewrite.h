// Changes to a file of fixed-size records (a journal, a dictionary) that
// survive a failed write or a crash at any point: after either, the next
// opening of the file finds every record exactly as before the change or
// exactly as after it.
//
// How: before the file is touched, the part of it that the change rewrites
// (from the first byte that changes to the last, or to the end of the file)
// is saved in a safety copy next to it, with a header that names the file and
// holds its original length, and checksums; the copy is made durable (fsync)
// and only then is the file rewritten in place, through one fixed-size buffer
// in blocks.  When the rewrite is complete and durable the copy is removed.
// When a write fails during the rewrite, the saved part is put back at once.
// When the program dies during the rewrite, RecoverChange() at the next
// opening puts it back.  A copy that is torn (it fails its checksums) was
// never complete, so the file was not touched yet: it is simply removed.
//
// The safety copy of "SELL1.BAS" is "SELL1.BAS.undo": a second extension,
// which no data, report or work file of the system has.
//
// Every byte goes through the file services (files/file_services.h), so the
// failure and crash sweeps of the tests reach every step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
  // the safety copy stays and the next RecoverChange() puts them back.
  Failed,
};

// Makes the change on the open file `handle`, whose name (as the caller
// opened it) is fileName.  The file position is left anywhere.
ChangeResult ChangeRecords(FileHandle handle, std::string_view fileName, const RecordChange& change);

enum class RecoveryResult : uint8_t {
  Clean,      // no safety copy: the file is as the last change left it
  Undone,     // a change left behind was undone: the file is as before it
  Discarded,  // a torn safety copy, or one that does not belong to the file
              // as it stands (name, record size, the bytes before the change,
              // the length): removed without touching the file
  Failed,     // the copy could not be read or applied or removed; the file
              // must not be used (the caller shows "Ошибка чтения/записи")
};

// Finishes what a change left behind in the file of that name: called before
// the file is opened (or read by anyone).  Cheap when there is no copy.
RecoveryResult RecoverChange(std::string_view fileName, uint32_t recordSize);

// RecoverChange for every book of known_files.h (the journals and the
// dictionaries): called at start-up, once the data directory is the
// program's own, so that the reports, which read the books without opening
// them for a change, never read a change left half done.  False when one
// could not be recovered (its own opening then fails and says so).
bool RecoverBooks();

}  // namespace debitor
