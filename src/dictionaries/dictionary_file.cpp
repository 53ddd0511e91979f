/*
 * Keeps one dictionary as a flat file of sorted fixed-size entries and works on it in place,
 * without an index or a copy in memory. The search operations walk the file from its start with a
 * SequentialReader; the changing ones first work out an index and a sorted place, then hand one
 * RecordChange to ChangeBook through Change. WorkEntry carries data between calls: the caller
 * fills it, the duplicate check and the insert or edit read it, and RefreshDictionary looks it up
 * again to set Located. Failures mostly pass through Fail, which closes the handle, so the kNoFile
 * test at the head of the operations turns a later call into an error result.
 */
#include "dictionaries/dictionary_file.h"

#include "common/strings.h"
#include "files/known_files.h"
#include "changelog/change_log.h"
#include "files/book_locks.h"
#include "files/safe_rewrite.h"
#include "files/sequential_reader.h"

namespace debitor {

// The start-up recovery of the books knows their record size.
static_assert(KnownRecordSize("salesmen.dic") == kDictionaryEntrySize && KnownRecordSize("towar.dic") == kDictionaryEntrySize &&
              KnownRecordSize("form_opl.dic") == kDictionaryEntrySize);

namespace {

constexpr uint32_t kEntry = kDictionaryEntrySize;

// Ends the state after a failure: the file closed, the window to end.
DictionaryResult Fail(DictionaryFile& dict, DictionaryResult result) {
  CloseDictionaryFile(dict);
  dict.Ok = false;
  return result;
}

// The division drops a trailing fragment: 47 bytes give 3 entries, and the last 2 bytes are not
// counted.
int32_t WholeEntries(FileHandle handle) { return static_cast<int32_t>(FileSize(handle) / kEntry); }

// The sorted place of WorkEntry: the number of entries before the first one
// that is not smaller than it, the entry at `skip` left out (-1: none).
// -1 when the file cannot be read.
int64_t SortedPlace(DictionaryFile& dict, int32_t count, int32_t skip) {
  SequentialReader reader;
  reader.Start(dict.Handle, 0);
  DictionaryEntry e;
  int64_t place = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!reader.Read(e.data(), kEntry)) return -1;
    // The skipped entry still has to be read, since the reader moves on only by reading; it just
    // does not count towards place.
    if (i == skip) continue;
    // An equal entry also stops the pass, so WorkEntry would go in front of its equals.
    if (EntryLessOrEqual(dict.WorkEntry.data(), e.data(), kEntry)) return place;
    ++place;
  }
  return place;
}

DictionaryResult Change(DictionaryFile& dict, const RecordChange& change) {
  switch (ChangeBook(dict.Handle, dict.Descriptor->FileName, change)) {
    case ChangeResult::Done: return kDictionaryOk;
    case ChangeResult::NoSpace: return Fail(dict, kDictionaryNoSpace);
    case ChangeResult::Failed: break;
  }
  return Fail(dict, kDictionaryIoError);
}

}  // namespace

DictionaryEntry BlankEntry() {
  DictionaryEntry e;
  e.fill(' ');
  return e;
}

DictionaryResult OpenDictionaryFile(DictionaryFile& dict, const DictionaryDescriptor& descriptor) {
  // The reset overwrites Handle without closing it, so a dictionary still open must be closed
  // before this call. The descriptor is kept by pointer and must outlive dict.
  dict = DictionaryFile{};
  dict.Descriptor = &descriptor;
  dict.WorkEntry = BlankEntry();
  dict.ReadEntry = BlankEntry();
  const std::string& name = descriptor.FileName;
  // Recovery comes before the open, so that no entry is read or counted from a half-made change.
  if (!BookUsable(RecoverChange(name, kEntry))) return kDictionaryIoError;
  if (!FileOpen(dict.Handle, name)) {
    // Only a name that is not there at all is created: a name that exists
    // but cannot be opened (a directory, no permission) is left as it is,
    // and nothing is made through a link that points elsewhere.
    if (FileExists(name) || !FileCreateNew(dict.Handle, name)) {
      dict.Handle = kNoFile;
      return kDictionaryIoError;
    }
    HoldCreatedBook(name);
  }
  dict.Ok = true;
  return kDictionaryOk;
}

void CloseDictionaryFile(DictionaryFile& dict) { FileClose(dict.Handle); }

DictionaryResult RefreshDictionary(DictionaryFile& dict) {
  if (dict.Handle == kNoFile) return Fail(dict, kDictionaryIoError);
  dict.Ok = true;
  const uint64_t size = FileSize(dict.Handle);
  // With 20 entries (300 bytes), at least 150 + 15 = 165 free bytes are required.
  if (FreeSpace() < size / 2 + kEntry) return Fail(dict, kDictionaryNoSpace);
  dict.EntryCount = static_cast<int32_t>(size / kEntry);
  dict.Located = 0;
  SequentialReader reader;
  reader.Start(dict.Handle, 0);
  DictionaryEntry e;
  for (int32_t i = 0; i < dict.EntryCount; ++i) {
    if (!reader.Read(e.data(), kEntry)) return Fail(dict, kDictionaryIoError);
    if (EntriesEqual(dict.WorkEntry.data(), e.data(), kEntry)) {
      dict.Located = i;
      break;
    }
  }
  return kDictionaryOk;
}

bool ReadDictionaryEntry(DictionaryFile& dict, int32_t index) {
  if (dict.Handle != kNoFile && index >= 0) {
    FileSeek(dict.Handle, static_cast<uint64_t>(index) * kEntry);
    if (FileRead(dict.Handle, kEntry, dict.ReadEntry.data())) return true;
  }
  // A failed read may leave part of an entry in the buffer; blanks keep it from being shown.
  dict.ReadEntry = BlankEntry();
  return false;
}

DictionaryResult InsertDictionaryEntry(DictionaryFile& dict) {
  // This can be reached with the file already closed: the window's bring-back key goes on to the
  // insert when CheckNotDuplicate has failed to read.
  if (dict.Handle == kNoFile) return Fail(dict, kDictionaryIoError);
  const int32_t count = WholeEntries(dict.Handle);
  const int64_t place = SortedPlace(dict, count, -1);
  if (place < 0) return Fail(dict, kDictionaryIoError);
  DictionaryResult r = Change(dict, RecordChange{kEntry, -1, place, dict.WorkEntry.data()});
  return r == kDictionaryOk ? RefreshDictionary(dict) : r;
}

DictionaryResult DeleteDictionaryEntry(DictionaryFile& dict, int32_t index) {
  if (dict.Handle == kNoFile) return Fail(dict, kDictionaryIoError);
  const int32_t count = WholeEntries(dict.Handle);
  if (index < 0 || index >= count) return Fail(dict, kDictionaryIoError);
  // The follower is read before the change, while its index is still index + 1, and reaches
  // WorkEntry only once the delete has succeeded.
  DictionaryEntry follower = BlankEntry();
  if (index + 1 < count) {
    FileSeek(dict.Handle, static_cast<uint64_t>(index + 1) * kEntry);
    if (!FileRead(dict.Handle, kEntry, follower.data())) return Fail(dict, kDictionaryIoError);
  }
  DictionaryResult r = Change(dict, RecordChange{kEntry, index, -1, nullptr});
  if (r == kDictionaryOk) dict.WorkEntry = follower;
  return r;
}

DictionaryResult ReplaceDictionaryEntry(DictionaryFile& dict, int32_t index) {
  if (dict.Handle == kNoFile) return Fail(dict, kDictionaryIoError);
  const int32_t count = WholeEntries(dict.Handle);
  if (index < 0 || index >= count) return Fail(dict, kDictionaryIoError);
  // The place is counted as if the old entry were gone. With A, C, D and entry 1 (C) edited to E,
  // A and D are counted and the place is 2, not 3.
  const int64_t place = SortedPlace(dict, count, index);
  if (place < 0) return Fail(dict, kDictionaryIoError);
  DictionaryResult r = Change(dict, RecordChange{kEntry, index, place, dict.WorkEntry.data()});
  return r == kDictionaryOk ? RefreshDictionary(dict) : r;
}

DictionaryCheck CheckNotDuplicate(DictionaryFile& dict) {
  if (dict.Handle == kNoFile) return kEntryIoError;
  const int32_t count = WholeEntries(dict.Handle);
  SequentialReader reader;
  reader.Start(dict.Handle, 0);
  DictionaryEntry e;
  for (int32_t i = 0; i < count; ++i) {
    if (!reader.Read(e.data(), kEntry)) {
      Fail(dict, kDictionaryIoError);
      return kEntryIoError;
    }
    if (EntriesEqual(dict.WorkEntry.data(), e.data(), kEntry)) return kEntryDuplicate;
  }
  return kEntryAccepted;
}

DictionaryCheck CheckNotBlank(const DictionaryFile& dict) {
  return dict.WorkEntry[0] == ' ' ? kEntryBlank : kEntryAccepted;
}

LetterSearch FindByFirstLetter(DictionaryFile& dict, uint8_t keyCode) {
  if (dict.Handle == kNoFile) return LetterSearch::ReadFailed;
  const uint8_t wanted = FoldChar(keyCode);
  const int32_t count = WholeEntries(dict.Handle);
  SequentialReader reader;
  reader.Start(dict.Handle, 0);
  DictionaryEntry e;
  for (int32_t i = 0; i < count; ++i) {
    // Unlike the other passes, a failed read here leaves the file open and Ok unchanged; closing
    // is up to the caller, which the window does in Finish.
    if (!reader.Read(e.data(), kEntry)) return LetterSearch::ReadFailed;
    if (FoldChar(e[0]) == wanted) {
      dict.Located = i;
      return LetterSearch::Found;
    }
  }
  return LetterSearch::None;
}

}  // namespace debitor
