// The storage of one journal while its browser runs: the journal file of
// fixed-size records in date order, the index file COORD.DAT of the shown
// records, the mask test, and the operations on which the browser rests.
// Nothing is drawn or shown here: each operation gives a result, and the
// browser shows the message that the result names (below) and ends or goes on.
//
// Nothing is loaded: every pass reads the journal through a fixed-size buffer
// and writes the index through another, so memory stays the same whatever the
// number of records.  Every change (insert, delete, edit) goes through
// files/safe_rewrite.h: after a failed write or a crash at any point, the next
// opening finds every record exactly as before the change or exactly as after
// it.  A change writes at RecordSize x the record count, so a trailing
// fragment (a size that is not a multiple of the record size) is dropped by
// the first change and nothing else moves.
//
// COORD.DAT: entry n (at byte 4 x n) holds, as a 32-bit little-endian number,
// the byte offset in the journal of the n-th shown record, in file order.  It
// is created empty at opening, rewritten from offset 0 by every refresh (never
// shortened: only the first ShownCount entries count) and emptied and closed
// at the end.  The index is trusted only as the last successful refresh left
// it: a change of the journal makes it stale until the next refresh, a
// refresh whose index write fails is a failure, and before a delete or an
// edit acts on entry n it checks that the entry points at a whole record of
// the journal as it stands and that this record is the one the browser read
// (ReadRecord); otherwise nothing is changed.
//
// Lifecycle, as the browser uses it:
//   OpenJournal (index created empty, journal opened or created, WorkRecord
//   all blanks, no mask in force), RefreshJournal, then the operations below,
//   and CloseJournal when the browser ends normally.
// Every operation that gives a JournalResult other than kJournalOk has emptied
// the index and closed both files already (JournalStorage::Ok = false): the
// browser shows the message, puts back its screen and ends.  A signal that
// ends the program while the browser runs empties the index too
// (files/exit_cleanup.h).
//
// Results and the browser's messages:
//   kJournalOk          nothing to show
//   kJournalNoSpace     "На диске нет места !"
//   kJournalIoError     "Ошибка чтения/записи" (after DeleteShownRecord too:
//                       the browser says why it ends)
//   kJournalTooLarge    "Журнал свыше 4 Гбайт для индекса !"
//   kRecordDuplicate    "Эта запись уже внесена !"    (the form opens again)
//   kRecordBlankField   " Незаполненное поле !"        (the form opens again on Field)
//   kRecordBadDate      "    Неуказана дата !"         (the form opens again on Field)
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "files/book_result.h"
#include "files/file_services.h"
#include "journals/journal_mask.h"
#include "journals/journal_record.h"

namespace debitor {

// The index file's name.
inline constexpr const char* kIndexFileName = "COORD.DAT";

// The books' one result (files/book_result.h), under the journal's names.
using JournalResult = BookResult;
inline constexpr JournalResult kJournalOk = kBookOk;
inline constexpr JournalResult kJournalNoSpace = kBookNoSpace;
inline constexpr JournalResult kJournalIoError = kBookIoError;
inline constexpr JournalResult kJournalTooLarge = kBookTooLarge;  // past what the index's 32-bit offsets reach

// Whether a journal of that size can be indexed: every record starts below
// 4 GiB and the count fits the shown count.
bool JournalFitsTheIndex(uint64_t size, uint32_t recordSize);

enum RecordCheck : uint8_t {
  kRecordAccepted,
  kRecordDuplicate,
  kRecordBlankField,
  kRecordBadDate,
  kRecordIoError,  // the journal could not be read: as kJournalIoError (both files closed)
};

struct RecordCheckResult {
  RecordCheck Check = kRecordAccepted;
  int Field = 0;  // kRecordBlankField, kRecordBadDate: the refused record field (1-based), the form's StartField
};

// A record buffer: RecordSize bytes of it are used (the descriptor's record
// size).  The mask form may use WorkRecord for its mask values (560 bytes).
using JournalBuffer = std::array<uint8_t, kJournalMaxRecordSize>;

// The open journal (one at a time, while its browser runs).
struct JournalStorage {
  const JournalDescriptor* Descriptor = nullptr;
  FileHandle Handle = kNoFile;       // the journal
  FileHandle IndexHandle = kNoFile;  // COORD.DAT
  uint32_t RecordSize = 0;
  int32_t ShownCount = 0;  // records in the index, from the last refresh
  JournalBuffer ReadRecord{};  // receives each record read; the current one after ReadShownRecord
  JournalBuffer WorkRecord{};  // the record being added, duplicated, edited or located
  bool Ok = false;             // false once an operation has failed and closed the files
  MaskFilter Mask;             // the mask in force (InForce false: none); each refresh applies it
  // The shown record that the last refresh found (the last one equal to
  // WorkRecord), to be made current with ScrollListTo; 0 when none is.
  int32_t Located = 0;

  // What the index was built from: valid only after a successful refresh and
  // until the journal changes.
  bool IndexValid = false;
  uint64_t IndexedSize = 0;
};

// Opens the browser's files: COORD.DAT created empty (refused when it is
// another name of a book or work file), a change left behind in the journal
// by a crash undone, the journal opened for reading and writing or, when no
// file of that name exists (in any letter case), created empty.  WorkRecord
// := all blanks; no mask in force.  kJournalIoError when the index or the
// journal can be neither opened nor created (a directory of that name, no
// permission): nothing is created elsewhere, and what was opened is closed.
JournalResult OpenJournal(JournalStorage& journal, const JournalDescriptor& descriptor);

// The normal end: the journal closed, the index emptied (cut to 0) and closed.
void CloseJournal(JournalStorage& journal);

// The free-space check, the rebuilding of the index and the location of
// WorkRecord.  kJournalNoSpace when the free space is below size / 2 +
// RecordSize (the index emptied, both files closed).  Otherwise one pass
// over the journal: each whole record that the mask in force accepts (all,
// without one) gets the next index entry; ShownCount := their number and
// Located := the index of the last shown record that EntriesEqual WorkRecord
// over RecordSize bytes (Cyrillic case folded), 0 when none does.
// kJournalIoError when a read or an index write fails; kJournalTooLarge when
// the journal is too large for the index (JournalFitsTheIndex); both files
// closed and the index emptied.  The journal is never written here.
JournalResult RefreshJournal(JournalStorage& journal);

// Reads shown record n (0-based) into ReadRecord through the index; false,
// with ReadRecord all blanks, when n is not shown, the index is stale, the
// entry does not point at a whole record, or a read fails.
bool ReadShownRecord(JournalStorage& journal, int32_t n);

// Hands shown records first .. first + count - 1 to `take` in index order
// (RecordSize bytes each, valid during the call), for the passes over the
// shown records: the index is read in blocks and the journal through a
// forward buffer, since the offsets rise.  False, after handing the records
// up to there, when the index is stale, an entry does not point at a whole
// record, a read fails, or `take` gives false (which stops the pass).
bool ReadShownRecords(JournalStorage& journal, int32_t first, int32_t count,
                      const std::function<bool(int32_t n, const uint8_t* record)>& take);

// Inserts WorkRecord after every record of an earlier or the same date and
// before the first record of a later one (the date rule of ParseDate: a
// two-digit year below 90 is 20YY), then RefreshJournal, which makes the new
// record Located (when the mask shows it).
//   kJournalOk
//   kJournalNoSpace  no room for the safety copy: nothing changed; or the
//                    refresh after the insert found no room (the record is in)
//   kJournalIoError  a read or write failed: the records are as before; or
//                    the refresh after it failed (the record is in)
JournalResult InsertJournalRecord(JournalStorage& journal);

// Removes shown record n, which the browser has just read into ReadRecord
// (ReadShownRecord(n)).  WorkRecord := the shown record that followed it, or,
// when it was the last shown, the one before it (the new last becomes
// current), so that the refresh the browser does next makes that one Located.
// kJournalIoError also when entry n does not match the journal
// or ReadRecord: then nothing is changed.  kJournalNoSpace: no room for the
// safety copy, nothing changed.  The refresh is the caller's.
JournalResult DeleteShownRecord(JournalStorage& journal, int32_t n);

// The edit, as one change: shown record n (checked as for the delete) is
// removed and WorkRecord goes to its date position among the others, then
// RefreshJournal makes it Located.  The results as for the insert;
// kJournalIoError means the old record is still there and the new one is not.
JournalResult ReplaceShownRecord(JournalStorage& journal, int32_t n);

// kRecordDuplicate when a record of the journal EntriesEqual WorkRecord over
// all RecordSize bytes (Cyrillic case folded): also for an edit saved
// unchanged.  kRecordIoError when the pass cannot read the journal (both
// files closed).
RecordCheckResult CheckRecordNotDuplicate(JournalStorage& journal);

// For each record field in order, by its kind: a text, amount or pattern
// field whose first character is a blank gives kRecordBlankField, a date
// field that ValidDate refuses gives kRecordBadDate, with Field := k; a
// dictionary-bound field only when Required (the customer), as a blank
// text.  The first refusal ends the check.
RecordCheckResult CheckRecordComplete(const JournalStorage& journal);

// The mask test of one record (RecordSize bytes): every condition of the
// filter, bounds included, joined by "and"; text conditions compare the whole
// field with Cyrillic case folded.  The date and the amount tested are the
// record fields of the journal's first mask fields of kind date and amount;
// an amount that is not a number counts as 0.  A filter not InForce accepts
// every record.
bool MaskAccepts(const JournalDescriptor& journal, const MaskFilter& filter, const uint8_t* record);

}  // namespace debitor
