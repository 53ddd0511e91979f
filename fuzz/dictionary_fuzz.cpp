// Dictionary storage over random files: open, refresh, read, insert, delete,
// edit, the checks and the first-letter search in random order, with reads
// and writes failing, the disk full or the process crashing at random
// points, and a fresh start after each failure.
//
// Invariants:
// - after an insert the entries are the entries before it with the new one
//   put before the first entry not smaller than it (Located there); after a
//   delete, the entries before it less that one; after an edit, less the old
//   one and with the new one at its place among the others;
// - the checks, the search, refresh and reading change nothing; refresh
//   counts the whole entries and locates the first equal entry;
// - an operation that fails leaves the entries as before it, closes the
//   file, and leaves no safety copy behind once the file is opened again;
//   only a crash, or a refresh after a completed change that finds no room or
//   cannot read, may leave them as after it;
// - a file changed by the system holds whole entries only.
#include <cstdint>
#include <string>
#include <vector>

#include "books.h"
#include "common/strings.h"
#include "dictionaries/dictionary_file.h"
#include "files/file_services.h"
#include "files/safe_rewrite.h"
#include "fuzz_support.h"

namespace {

using debitor::DictionaryEntry;
using debitor::DictionaryFile;
using debitor::DictionaryResult;
using debitor::fuzz::Check;
using debitor::fuzz::Fail;
using debitor::fuzz::Fault;
using debitor::fuzz::NoFaults;
using Entries = std::vector<std::string>;

Entries FileEntries(const std::string& name) { return debitor::fuzz::FilePieces(name, 15); }

std::string Show(const Entries& e) {
  std::string s;
  for (const auto& x : e) s += "[" + x + "]";
  return s;
}

DictionaryEntry ToEntry(const std::string& s) {
  DictionaryEntry e;
  for (size_t i = 0; i < e.size(); ++i) e[i] = static_cast<uint8_t>(i < s.size() ? s[i] : ' ');
  return e;
}

std::string FromEntry(const DictionaryEntry& e) { return std::string(e.begin(), e.end()); }

size_t SortedPlace(const Entries& e, const std::string& w) {
  for (size_t i = 0; i < e.size(); ++i)
    if (debitor::EntryLessOrEqual(w.data(), e[i].data(), 15)) return i;
  return e.size();
}

struct Session {
  const debitor::DictionaryDescriptor* descriptor = nullptr;
  std::string name;
  DictionaryFile dict;
  bool open = false;
  Entries entries;  // what the file holds, as far as the model knows

  // The fresh start: faults cleared, the file opened as the window opens it.
  void Reopen() {
    debitor::CloseDictionaryFile(dict);
    NoFaults();
    bool existed = debitor::fuzz::Exists(name);
    DictionaryResult r = debitor::OpenDictionaryFile(dict, *descriptor);
    Check(r == debitor::kDictionaryOk, "a dictionary file could not be opened after a fresh start");
    Check(!debitor::fuzz::Exists(debitor::SafetyCopyName(name)), "a safety copy is left after the opening");
    if (!existed) Check(debitor::fuzz::ReadFile(name).empty(), "a missing dictionary was not created empty");
    r = debitor::RefreshDictionary(dict);
    Check(r == debitor::kDictionaryOk, "the first refresh failed without a fault");
    open = true;
  }
};

void Expect(const Entries& now, const Entries& want, const char* what) {
  if (now != want) Fail(what, "now:  " + Show(now) + "\nwant: " + Show(want));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  debitor::fuzz::EnterWorkDirectory();
  debitor::fuzz::ClearWorkDirectory();
  NoFaults();
  debitor::fuzz::Input input(data, size);
  static const debitor::DictionaryDescriptor* const kDescriptors[] = {
      &debitor::CustomersDictionary(), &debitor::GoodsDictionary(), &debitor::PaymentFormsDictionary()};
  Session s;
  s.descriptor = kDescriptors[input.Below(3)];
  s.name = s.descriptor->FileName;

  // The starting file: names (sorted or not), raw bytes, a fragment, or none.
  uint8_t start = input.Byte();
  std::vector<std::string> names = debitor::fuzz::MakeNames(input, 16);
  std::string bytes = start < 200 ? debitor::fuzz::DictionaryBytes(names) : input.Bytes(400);
  if (start % 8 == 1) bytes += input.Bytes(14);
  if (start % 16 != 15) debitor::fuzz::WriteFile(s.name, bytes);
  const int descriptors = debitor::fuzz::OpenDescriptors();
  s.Reopen();
  s.entries = FileEntries(s.name);
  Check(s.dict.EntryCount == static_cast<int32_t>(s.entries.size()), "the count is not the whole entries");

  for (int step = 0; step < 24 && !input.Empty(); ++step) {
    long n = 0;
    const Fault fault = debitor::fuzz::NextFault(input, 48, n);
    const Entries before = s.entries;
    const uint8_t op = input.Byte() % 8;
    std::string word = debitor::fuzz::NameField(input, names);
    const size_t count = before.size();
    // Mostly an entry that is there; now and then one past the end.
    const int32_t index = static_cast<int32_t>(input.Below(static_cast<uint32_t>(count + (input.Flag() ? 1 : 0)) + 1));
    if (!s.open) s.Reopen();
    const bool planted = debitor::fuzz::Plant(fault, n, 8);

    DictionaryResult r = debitor::kDictionaryOk;
    Entries after = before;
    bool changes = false;
    switch (op) {
      case 0:
      case 1:  // insert
        s.dict.WorkEntry = ToEntry(word);
        r = debitor::InsertDictionaryEntry(s.dict);
        after.insert(after.begin() + static_cast<long>(SortedPlace(before, word)), word);
        changes = true;
        if (r == debitor::kDictionaryOk)
          Check(s.dict.Located == static_cast<int32_t>(SortedPlace(before, word)), "the new entry is not located");
        break;
      case 2:  // delete
        r = debitor::DeleteDictionaryEntry(s.dict, index);
        if (index < static_cast<int32_t>(count)) {
          after.erase(after.begin() + index);
          changes = true;
          if (r == debitor::kDictionaryOk) {
            std::string follower = index + 1 < static_cast<int32_t>(count) ? before[static_cast<size_t>(index) + 1]
                                                                          : std::string(15, ' ');
            Check(FromEntry(s.dict.WorkEntry) == follower, "the delete did not take the following entry");
          }
        } else {
          Check(r != debitor::kDictionaryOk, "a delete past the last entry answered Ok");
        }
        break;
      case 3:  // edit
        s.dict.WorkEntry = ToEntry(word);
        r = debitor::ReplaceDictionaryEntry(s.dict, index);
        if (index < static_cast<int32_t>(count)) {
          after.erase(after.begin() + index);
          after.insert(after.begin() + static_cast<long>(SortedPlace(after, word)), word);
          changes = true;
        } else {
          Check(r != debitor::kDictionaryOk, "an edit past the last entry answered Ok");
        }
        break;
      case 4: {  // refresh, locating a word
        s.dict.WorkEntry = ToEntry(word);
        r = debitor::RefreshDictionary(s.dict);
        if (r == debitor::kDictionaryOk) {
          Check(s.dict.EntryCount == static_cast<int32_t>(count), "the refresh miscounts");
          int32_t first = 0;
          for (size_t i = 0; i < count; ++i)
            if (debitor::EntriesEqual(word.data(), before[i].data(), 15)) {
              first = static_cast<int32_t>(i);
              break;
            }
          Check(s.dict.Located == first, "the refresh located the wrong entry");
        }
        break;
      }
      case 5:  // read an entry
        if (debitor::ReadDictionaryEntry(s.dict, index) && !planted)
          Check(index < static_cast<int32_t>(count) && FromEntry(s.dict.ReadEntry) == before[static_cast<size_t>(index)],
                "an entry reads wrong");
        break;
      case 6: {  // the two checks
        s.dict.WorkEntry = ToEntry(word);
        debitor::DictionaryCheck c = debitor::CheckNotDuplicate(s.dict);
        if (!planted && c != debitor::kEntryIoError) {
          bool dup = false;
          for (const auto& e : before) dup = dup || debitor::EntriesEqual(word.data(), e.data(), 15);
          Check((c == debitor::kEntryDuplicate) == dup, "the duplicate check is wrong");
        }
        Check((debitor::CheckNotBlank(s.dict) == debitor::kEntryBlank) == (word[0] == ' '), "the blank check is wrong");
        if (c == debitor::kEntryIoError) r = debitor::kDictionaryIoError;
        break;
      }
      case 7:  // the first-letter search
        debitor::FindByFirstLetter(s.dict, static_cast<uint8_t>(word[0]));
        break;
    }
    const bool crashed = debitor::FileFaults().crashed;
    NoFaults();
    if (r != debitor::kDictionaryOk) {
      Check(s.dict.Handle == debitor::kNoFile && !s.dict.Ok, "a failed operation left the file open");
      s.open = false;
    }
    if (crashed) {
      debitor::CloseDictionaryFile(s.dict);
      s.open = false;
    }
    if (!s.open) s.Reopen();
    Entries now = FileEntries(s.name);
    if (changes && r == debitor::kDictionaryOk && !crashed) {
      Expect(now, after, "the entries after the change are not those before it plus or minus the one changed");
      Check(debitor::fuzz::ReadFile(s.name).size() == 15 * after.size(), "a changed file holds a fragment");
    } else if (changes && (crashed || r == debitor::kDictionaryNoSpace ||
                           (r == debitor::kDictionaryIoError && fault == Fault::FailRead))) {
      // A crash: either.  No room: for the safety copy (nothing changed) or
      // at the refresh after the change.  A failed read: in the pass before
      // the change (nothing changed) or in the refresh after it.
      if (now != before && now != after)
        Fail("after a failure the entries are neither those before nor those after",
             "now:    " + Show(now) + "\nbefore: " + Show(before) + "\nafter:  " + Show(after));
    } else {
      Expect(now, before, "the entries changed where nothing was to change");
    }
    s.entries = now;
  }
  debitor::CloseDictionaryFile(s.dict);
  debitor::ResetFileFaults();
  Check(debitor::fuzz::OpenDescriptors() == descriptors, "a dictionary file was left open");
  return 0;
}
