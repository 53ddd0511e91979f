// The storage of one dictionary: its file of 15-byte entries in collation
// order, and the operations on which the dictionary window rests.  Nothing is
// drawn or shown here: each operation gives a result, and the window shows
// the message that the result names (below) and ends or goes on.
//
// The file is never loaded: every operation is a pass over it through a
// fixed-size buffer, so memory stays the same whatever the number of entries.
// Every change (insert, delete, edit) goes through files/safe_rewrite.h: after
// a failed write or a crash at any point, the next opening finds every entry
// exactly as before the change or exactly as after it.  A change writes at
// 15 x EntryCount, so a trailing fragment (a file whose size is not a
// multiple of 15) is dropped by the first change and nothing else moves.
//
// Collation (common/strings.h): entries compare over all 15 bytes on
// FoldChar values, so Cyrillic case is ignored and Latin case kept, every
// ASCII character sorts before every Cyrillic letter, Ё after Я, and a word
// before its own continuations.
//
// Lifecycle, as the window uses it:
//   OpenDictionaryFile (WorkEntry becomes 15 blanks), RefreshDictionary,
//   then the operations below, each change followed by the refresh that the
//   operation names, and CloseDictionaryFile when the window ends.
// Every operation that gives a DictionaryResult other than kDictionaryOk has
// closed the file already (Handle = kNoFile, Ok = false): the window shows the
// message, puts back its screen and ends with 0.
//
// Results and the window's messages:
//   kDictionaryOk       nothing to show
//   kDictionaryNoSpace  "На диске нет места !"
//   kDictionaryIoError  "Ошибка чтения/записи"; after DeleteDictionaryEntry
//                       no message (the window ends without one)
//   kEntryDuplicate     "Эта запись уже внесена !"  (the entry dialog stays open)
//   kEntryBlank         " Незаполненное поле !"     (the entry dialog stays open)
#pragma once

#include <array>
#include <cstdint>

#include "dictionaries/dictionary_descriptor.h"
#include "files/book_result.h"
#include "files/file_services.h"

namespace debitor {

// 15 bytes of CP866 text, left-aligned, blank-padded.
using DictionaryEntry = std::array<uint8_t, kDictionaryEntrySize>;

// 15 blanks.
DictionaryEntry BlankEntry();

// The books' one result (files/book_result.h), under the dictionary's names.
using DictionaryResult = BookResult;
inline constexpr DictionaryResult kDictionaryOk = kBookOk;
inline constexpr DictionaryResult kDictionaryNoSpace = kBookNoSpace;
inline constexpr DictionaryResult kDictionaryIoError = kBookIoError;

enum DictionaryCheck : uint8_t {
  kEntryAccepted,
  kEntryDuplicate,
  kEntryBlank,
  kEntryIoError,  // the file could not be read: as kDictionaryIoError (the file is closed)
};

// The open dictionary (one at a time, while its window is open).
struct DictionaryFile {
  const DictionaryDescriptor* Descriptor = nullptr;
  FileHandle Handle = kNoFile;
  int32_t EntryCount = 0;         // whole entries in the file, from the last refresh
  DictionaryEntry WorkEntry{};    // the entry being added, edited, located or chosen
  DictionaryEntry ReadEntry{};    // receives each entry read
  bool Ok = false;                // false once an operation has failed and closed the file
  // The entry that the last RefreshDictionary or FindByFirstLetter found:
  // the window makes it current with ScrollListTo (0: the list's start).
  int32_t Located = 0;
};

// Opens the descriptor's file for reading and writing; when there is no file
// of that name (in any letter case), creates it empty.  A change left
// behind by a crash is finished first (undone).  WorkEntry becomes 15 blanks.
// kDictionaryIoError when the file can be neither opened nor created (a
// directory of that name, no permission, a name that exists but cannot be
// opened): nothing is created then, neither there nor elsewhere.
DictionaryResult OpenDictionaryFile(DictionaryFile& dict, const DictionaryDescriptor& descriptor);

// Closes the file (harmless when it is closed already).
void CloseDictionaryFile(DictionaryFile& dict);

// The free-space check, the count and the location of WorkEntry.
// kDictionaryNoSpace when the free space is below size / 2 + 15 bytes (the
// file is closed).  Otherwise EntryCount := size / 15 and Located := the
// index of the first entry that EntriesEqual WorkEntry, 0 when none does.
// kDictionaryIoError when a read fails (the file is closed).
DictionaryResult RefreshDictionary(DictionaryFile& dict);

// Reads entry `index` (0-based) into ReadEntry; false when it is not there
// whole or cannot be read (ReadEntry is then 15 blanks).
bool ReadDictionaryEntry(DictionaryFile& dict, int32_t index);

// Inserts WorkEntry before the first entry that is not smaller than it (at
// the end when there is none), then RefreshDictionary, which makes the new
// entry Located.
//   kDictionaryOk
//   kDictionaryNoSpace  no room for the safety copy: nothing changed; or the
//                       refresh after the insert found no room (the entry is in)
//   kDictionaryIoError  a read or write failed: the entries are as before;
//                       or a read of the refresh after the insert failed
//                       (the entry is in)
DictionaryResult InsertDictionaryEntry(DictionaryFile& dict);

// Removes entry `index`.  WorkEntry := the entry that followed it, so that
// the refresh which the window does next makes that one current; after the
// last entry nothing follows and WorkEntry := 15 blanks (the list then opens
// at its start).  The results as for the insert (kDictionaryIoError: no
// message); the refresh is the caller's.
DictionaryResult DeleteDictionaryEntry(DictionaryFile& dict, int32_t index);

// The edit, as one change: entry `index` is removed and WorkEntry goes to its
// sorted place among the others, then RefreshDictionary makes it Located.
// The results as for the insert: kDictionaryIoError means the old entry is
// still there and the new one is not ("Ошибка чтения/записи"), unless only
// the refresh after the edit could not read.
DictionaryResult ReplaceDictionaryEntry(DictionaryFile& dict, int32_t index);

// kEntryDuplicate when an entry of the file EntriesEqual WorkEntry: also for
// an edit saved unchanged (or changed only in Cyrillic case), since the
// edited entry is itself in the file.  kEntryIoError when the pass cannot
// read the file (the file is closed).
DictionaryCheck CheckNotDuplicate(DictionaryFile& dict);

// kEntryBlank when WorkEntry's first character is a blank (only the first is
// looked at).
DictionaryCheck CheckNotBlank(const DictionaryFile& dict);

enum class LetterSearch : uint8_t {
  Found,       // Located is the entry
  None,        // no entry starts with the letter; nothing changes
  ReadFailed,  // the file could not be read; nothing changes
};

// The first-letter jump: Located := the first entry whose first character
// folds to FoldChar(keyCode).
LetterSearch FindByFirstLetter(DictionaryFile& dict, uint8_t keyCode);

}  // namespace debitor
