// The dictionary storage: opening, the collation order of inserts, delete and
// edit at every place, the refusals, trailing fragments, and the sweeps of
// insert, delete and edit through every failed and crashed read and write.
#include "dictionaries/dictionary_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "files/safe_rewrite.h"
#include "support/machine.h"
#include "support/sweep.h"

namespace debitor {
namespace {

using test::ReadFileBytes;
using test::Sweep;
using test::SweepRun;
using test::WriteFileBytes;
using Words = std::vector<std::string>;

// The tests write this file directly, and CustomersDictionary() has to lead to the same name for
// the storage to find it.
const char* const kName = "salesmen.dic";

// Lays the word over a blank entry, so a short word keeps the blank entry's padding and anything
// beyond the entry's size is cut off. CP866 has one byte per letter, so the loop counts letters.
DictionaryEntry Entry(const std::string& utf8) {
  DictionaryEntry e = BlankEntry();
  std::string cp = Cp(utf8);
  for (size_t i = 0; i < cp.size() && i < e.size(); ++i) e[i] = static_cast<uint8_t>(cp[i]);
  return e;
}

// Builds the file image the storage expects: entries of 15 bytes one after another, with no
// separator or header. Four words give 60 bytes.
std::string Bytes(const Words& words) {
  std::string s;
  for (const std::string& w : words) {
    DictionaryEntry e = Entry(w);
    s.append(e.begin(), e.end());
  }
  return s;
}

// The whole entries of the file as UTF-8 words without their padding.
Words FileWords(const std::string& name = kName) {
  std::string bytes = ReadFileBytes(name);
  Words words;
  // A tail shorter than 15 bytes is passed over: a file of 49 bytes gives three words. Tests that
  // care about such a tail therefore compare the raw bytes or the size as well.
  for (size_t i = 0; i + 15 <= bytes.size(); i += 15) {
    std::string w = Cp866ToUtf8(bytes.substr(i, 15));
    // For an entry of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole
    // word is erased.
    w.erase(w.find_last_not_of(' ') + 1);
    words.push_back(w);
  }
  return words;
}

class DictionaryFileTest : public test::MachineTest {
 protected:
  // Opens the customers' dictionary and refreshes it, as the window does.
  void Open() {
    ASSERT_EQ(OpenDictionaryFile(dict, CustomersDictionary()), kDictionaryOk);
    // The refresh sets EntryCount and Located, which the tests read, so opening alone is not
    // enough.
    ASSERT_EQ(RefreshDictionary(dict), kDictionaryOk);
  }
  DictionaryResult Insert(const std::string& word) {
    // The storage functions take the word from WorkEntry and not as an argument, so it has to be
    // set before the call.
    dict.WorkEntry = Entry(word);
    return InsertDictionaryEntry(dict);
  }
  // Closes the file also when a failed assertion leaves a test early. It runs as well after a
  // refusal that has already set the handle to kNoFile, so closing twice has to be harmless.
  ~DictionaryFileTest() override { CloseDictionaryFile(dict); }

  DictionaryFile dict;
};

TEST_F(DictionaryFileTest, InsertsKeepTheCollationOrder) {
  // The new word goes before the first entry that is not smaller. For "Мира" into "Мир", "Мис":
  // "Мир" is smaller, "Мис" is not, so it lands at 1. Ё comes after Я as in CP866, where Ё is 0xF0
  // and Я is 0x9F.
  struct Case {
    const char* name;
    Words start;
    const char* word;
    Words expected;
    int32_t located;
  };
  const Case cases[] = {
      {"into an empty file", {}, "Иванов", {"Иванов"}, 0},
      {"between two", {"А", "В"}, "Б", {"А", "Б", "В"}, 1},
      {"greater than all goes last", {"А", "Б"}, "Я", {"А", "Б", "Я"}, 2},
      {"smaller than all goes first", {"Б", "В"}, "А", {"А", "Б", "В"}, 0},
      {"Cyrillic case is ignored", {"АБ", "ВГ"}, "бв", {"АБ", "бв", "ВГ"}, 1},
      {"Latin case is kept: capitals first", {"ab"}, "AB", {"AB", "ab"}, 0},
      {"Latin small after capitals", {"AB", "Zeta"}, "ab", {"AB", "Zeta", "ab"}, 2},
      {"every Latin word before every Cyrillic one", {"Альфа"}, "zzz", {"zzz", "Альфа"}, 0},
      {"digits before letters", {"Альфа"}, "1C", {"1C", "Альфа"}, 0},
      {"Ё after Я", {"Ель", "Ящик"}, "Ёж", {"Ель", "Ящик", "Ёж"}, 2},
      {"ё sorts with Ё, after Я", {"Яма"}, "ёлка", {"Яма", "ёлка"}, 1},
      {"a word before its continuations", {"Мира"}, "Мир", {"Мир", "Мира"}, 0},
      {"a continuation after its word", {"Мир", "Мис"}, "Мира", {"Мир", "Мира", "Мис"}, 1},
      {"before the first not smaller, in an unsorted file", {"В", "А", "Г"}, "Б", {"Б", "В", "А", "Г"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(kName, Bytes(c.start));
    Open();
    EXPECT_EQ(Insert(c.word), kDictionaryOk);
    EXPECT_EQ(FileWords(), c.expected);
    EXPECT_EQ(dict.EntryCount, static_cast<int32_t>(c.expected.size()));
    EXPECT_EQ(dict.Located, c.located);  // the new entry becomes current
    // The next case overwrites the file, so this handle must be closed first.
    CloseDictionaryFile(dict);
  }
}

TEST_F(DictionaryFileTest, DeleteAtEveryPlaceAndWhatBecomesCurrent) {
  struct Case {
    const char* name;
    Words start;
    int32_t index;
    Words expected;
    int32_t located;  // after the refresh the window does next
  };
  const Words three = {"Альфа", "Бета", "Гамма"};
  const Case cases[] = {
      {"the first", three, 0, {"Бета", "Гамма"}, 0},
      {"the middle: the former third is current", three, 1, {"Альфа", "Гамма"}, 1},
      {"the last: the list at its start", three, 2, {"Альфа", "Бета"}, 0},
      {"the only one", {"Альфа"}, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(kName, Bytes(c.start));
    Open();
    ASSERT_EQ(DeleteDictionaryEntry(dict, c.index), kDictionaryOk);
    EXPECT_EQ(FileWords(), c.expected);
    // FileWords would not show a partial entry at the end, so the size proves that the file was
    // really shortened: two entries left must be exactly 30 bytes.
    EXPECT_EQ(ReadFileBytes(kName).size(), 15 * c.expected.size());
    ASSERT_EQ(RefreshDictionary(dict), kDictionaryOk);
    EXPECT_EQ(dict.EntryCount, static_cast<int32_t>(c.expected.size()));
    EXPECT_EQ(dict.Located, c.located);
    CloseDictionaryFile(dict);
  }
}

TEST_F(DictionaryFileTest, AnEditIsOneChangeToTheSortedPlace) {
  struct Case {
    const char* name;
    int32_t index;
    const char* word;
    Words expected;
    // An index in the list after the change, where the old entry no longer counts: replacing the
    // first of four by the greatest word gives 3, not 4.
    int32_t located;
  };
  const Words start = {"Альфа", "Бета", "Гамма", "Дельта"};
  const Case cases[] = {
      {"the first moves to the end", 0, "Эпсилон", {"Бета", "Гамма", "Дельта", "Эпсилон"}, 3},
      {"the last moves to the start", 3, "Ааа", {"Ааа", "Альфа", "Бета", "Гамма"}, 0},
      {"a middle one moves down", 1, "Ежевика", {"Альфа", "Гамма", "Дельта", "Ежевика"}, 3},
      {"a middle one moves up", 2, "Астра", {"Альфа", "Астра", "Бета", "Дельта"}, 1},
      {"stays in its place", 1, "Бетон", {"Альфа", "Бетон", "Гамма", "Дельта"}, 1},
      {"only its case changes", 2, "гамма", {"Альфа", "Бета", "гамма", "Дельта"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(kName, Bytes(start));
    Open();
    dict.WorkEntry = Entry(c.word);
    // Replacing does not itself refuse a word equal to the old one but for case, as "гамма" over
    // "Гамма" shows; that refusal belongs to CheckNotDuplicate, which the caller runs beforehand.
    EXPECT_EQ(ReplaceDictionaryEntry(dict, c.index), kDictionaryOk);
    EXPECT_EQ(FileWords(), c.expected);
    EXPECT_EQ(dict.Located, c.located);
    CloseDictionaryFile(dict);
  }
  // The only entry of a file.
  WriteFileBytes(kName, Bytes({"Один"}));
  Open();
  // With the old entry gone there is nothing left to sort against, so the new word must land in an
  // empty list.
  dict.WorkEntry = Entry("Два");
  EXPECT_EQ(ReplaceDictionaryEntry(dict, 0), kDictionaryOk);
  EXPECT_EQ(FileWords(), Words{"Два"});
}

TEST_F(DictionaryFileTest, TheChecksRefuseDuplicatesAndBlanks) {
  WriteFileBytes(kName, Bytes({"AB", "ПЕТРОВ"}));
  Open();
  struct Case {
    DictionaryEntry entry;
    // The two checks are independent and both look at WorkEntry: a blank entry passes the
    // duplicate check because no entry in the file is blank, and fails the other one.
    DictionaryCheck duplicate, blank;
  };
  DictionaryEntry leading = Entry(" Петров");
  const Case cases[] = {
      {Entry("петров"), kEntryDuplicate, kEntryAccepted},  // Cyrillic case folds
      {Entry("ПЕТРОВ"), kEntryDuplicate, kEntryAccepted},  // an edit saved unchanged
      {Entry("ab"), kEntryAccepted, kEntryAccepted},       // Latin case does not
      {Entry("ПЕТРОВА"), kEntryAccepted, kEntryAccepted},
      {leading, kEntryAccepted, kEntryBlank},  // text further on does not help
      {BlankEntry(), kEntryAccepted, kEntryBlank},
  };
  for (const Case& c : cases) {
    dict.WorkEntry = c.entry;
    EXPECT_EQ(CheckNotDuplicate(dict), c.duplicate);
    EXPECT_EQ(CheckNotBlank(dict), c.blank);
  }
  // Neither check may change the file, whatever it answers.
  EXPECT_EQ(FileWords(), (Words{"AB", "ПЕТРОВ"}));
}

TEST_F(DictionaryFileTest, FirstLetterFindsEitherCaseOfACyrillicLetter) {
  WriteFileBytes(kName, Bytes({"Zeta", "zeta", "Альфа", "бета", "Борис", "Яков"}));
  Open();
  struct Case {
    const char* key;
    bool found;
    int32_t located;
  };
  // The cases run in order on one open dictionary, and Located carries over: "ж" expects 2 because
  // "а" before it left 2. The search starts from the beginning and not from the current entry,
  // since "z" finds 1 after "я" stood at 5. Reordering the rows changes what the miss must expect.
  const Case cases[] = {
      {"б", true, 3}, {"Б", true, 3}, {"я", true, 5}, {"z", true, 1},
      {"Z", true, 0}, {"а", true, 2}, {"ж", false, 2},  // none: nothing changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(FindByFirstLetter(dict, static_cast<uint8_t>(Cp(c.key)[0])),
              c.found ? LetterSearch::Found : LetterSearch::None);
    EXPECT_EQ(dict.Located, c.located);
  }
  // A pass whose read fails is no "none".
  FileFaults().failReadAt = FileFaults().reads + 1;
  // The fault is set for the very next read, so the pass cannot reach "Яков" at 5, and Located
  // must stay at 2.
  EXPECT_EQ(FindByFirstLetter(dict, static_cast<uint8_t>(Cp("я")[0])), LetterSearch::ReadFailed);
  EXPECT_EQ(dict.Located, 2);
  ResetFileFaults();
}

TEST_F(DictionaryFileTest, RefreshCountsAndLocatesTheWorkEntry) {
  // Three entries and four bytes make 49; 49 / 15 leaves 3 whole entries.
  WriteFileBytes(kName, Bytes({"Альфа", "Бета", "Гамма"}) + "frag");
  ASSERT_EQ(OpenDictionaryFile(dict, CustomersDictionary()), kDictionaryOk);
  EXPECT_EQ(dict.WorkEntry, BlankEntry());
  ASSERT_EQ(RefreshDictionary(dict), kDictionaryOk);
  EXPECT_EQ(dict.EntryCount, 3);  // the fragment is no entry
  // The blank WorkEntry matches no entry, and the refresh then falls back to the first one.
  EXPECT_EQ(dict.Located, 0);
  // The lookup folds Cyrillic case like the duplicate check, so capitals find "Гамма" at index 2.
  dict.WorkEntry = Entry("ГАММА");
  ASSERT_EQ(RefreshDictionary(dict), kDictionaryOk);
  EXPECT_EQ(dict.Located, 2);
  EXPECT_TRUE(ReadDictionaryEntry(dict, 2));
  EXPECT_EQ(dict.ReadEntry, Entry("Гамма"));
  EXPECT_FALSE(ReadDictionaryEntry(dict, 3));  // only the fragment there
  // A failed read blanks ReadEntry, so "Гамма" from the read before cannot be mistaken for entry
  // 3.
  EXPECT_EQ(dict.ReadEntry, BlankEntry());
}

TEST_F(DictionaryFileTest, ATrailingFragmentIsDroppedByTheFirstChange) {
  const std::string three = Bytes({"Альфа", "Бета", "Гамма"});
  struct Case {
    const char* name;
    int what;  // 0 insert, 1 delete, 2 edit
    Words expected;
  };
  const Case cases[] = {
      {"insert at the end", 0, {"Альфа", "Бета", "Гамма", "Яков"}},
      {"delete", 1, {"Бета", "Гамма"}},
      {"edit", 2, {"Бета", "Гамма", "Яков"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(kName, three + "half an e");
    Open();
    dict.WorkEntry = Entry("Яков");
    DictionaryResult r = c.what == 0   ? InsertDictionaryEntry(dict)
                         : c.what == 1 ? DeleteDictionaryEntry(dict, 0)
                                       : ReplaceDictionaryEntry(dict, 0);
    EXPECT_EQ(r, kDictionaryOk);
    // Compares raw bytes because FileWords would pass over a fragment left at the end. The file
    // starts with 54 bytes and must end with 60, 30 or 45.
    EXPECT_EQ(ReadFileBytes(kName), Bytes(c.expected));  // nothing of the fragment, nothing shifted
    CloseDictionaryFile(dict);
  }
}

TEST_F(DictionaryFileTest, NoSpaceForTheRefreshOrTheSafetyCopy) {
  const std::string start = Bytes({"Альфа", "Бета", "Гамма", "Дельта"});  // 60 bytes
  WriteFileBytes(kName, start);
  ASSERT_EQ(OpenDictionaryFile(dict, CustomersDictionary()), kDictionaryOk);
  FileFaults().freeSpaceSet = true;
  // The refresh asks for half the file and one more entry: 60 / 2 + 15 = 45 bytes. With 44 it
  // refuses and closes the file.
  FileFaults().freeSpace = 60 / 2 + 15 - 1;
  EXPECT_EQ(RefreshDictionary(dict), kDictionaryNoSpace);
  EXPECT_EQ(dict.Handle, kNoFile);
  EXPECT_FALSE(dict.Ok);

  FileFaults().freeSpace = 60 / 2 + 15;  // enough for the refresh, not for a copy
  Open();
  EXPECT_EQ(Insert("Аист"), kDictionaryNoSpace);
  EXPECT_EQ(dict.Handle, kNoFile);
  EXPECT_EQ(ReadFileBytes(kName), start);
  EXPECT_FALSE(std::filesystem::exists(SafetyCopyName(kName)));
  // The refused insert closed the file, so it has to be opened again before the delete; the free
  // space is still 45.
  Open();
  EXPECT_EQ(DeleteDictionaryEntry(dict, 0), kDictionaryNoSpace);
  EXPECT_EQ(ReadFileBytes(kName), start);
}

TEST_F(DictionaryFileTest, OpeningCreatesOnlyAFileThatIsNotThere) {
  // Missing: created empty; the window then asks for the first entry.
  Open();
  EXPECT_EQ(dict.EntryCount, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(kName));
  CloseDictionaryFile(dict);
  // Each stage removes what it made, so that the next one starts with nothing under that name.
  std::filesystem::remove(kName);

  // Another letter case on disk: that file is used.
  WriteFileBytes("SALESMEN.DIC", Bytes({"Альфа"}));
  Open();
  EXPECT_EQ(dict.EntryCount, 1);
  CloseDictionaryFile(dict);
  // The lower-case name must not appear beside the file in capitals, or the entries would be split
  // between two files.
  EXPECT_FALSE(std::filesystem::exists(kName));
  std::filesystem::remove("SALESMEN.DIC");

  // A directory of that name: a failure, and nothing made.
  std::filesystem::create_directory(kName);
  EXPECT_EQ(OpenDictionaryFile(dict, CustomersDictionary()), kDictionaryIoError);
  EXPECT_EQ(dict.Handle, kNoFile);
  EXPECT_TRUE(std::filesystem::is_directory(kName));
  std::filesystem::remove(kName);

  // A link to a place that does not exist: not created there.
  std::filesystem::create_directory("elsewhere");
  // The link itself exists although its target does not. Creating through it would make a file in
  // another directory, so the open has to fail instead.
  std::filesystem::create_symlink("elsewhere/x.dic", kName);
  EXPECT_EQ(OpenDictionaryFile(dict, CustomersDictionary()), kDictionaryIoError);
  EXPECT_FALSE(std::filesystem::exists("elsewhere/x.dic"));
  std::filesystem::remove(kName);

  // A file that is there but cannot be opened is not created anew (cut).
  if (geteuid() != 0) {
    WriteFileBytes(kName, Bytes({"Альфа"}));
    // Root can open a file whatever its mode, which is why this stage is skipped for that user.
    chmod(kName, 0);
    EXPECT_EQ(OpenDictionaryFile(dict, CustomersDictionary()), kDictionaryIoError);
    // The mode has to be restored before FileWords can read the file and show that its entry is
    // still there.
    chmod(kName, 0644);
    EXPECT_EQ(FileWords(), Words{"Альфа"});
  }
}

TEST_F(DictionaryFileTest, OpeningUndoesAChangeThatACrashLeftBehind) {
  const Words start = {"Альфа", "Бета", "Гамма", "Дельта"};
  WriteFileBytes(kName, Bytes(start));
  Open();
  // Inside the rewrite: the change log takes the first four writes (its new
  // file, the entry, its sync and the name made durable), the safety copy the
  // next ones.
  FileFaults().crashAfterWrite = 4 + 7;
  EXPECT_NE(Insert("Аист"), kDictionaryOk);
  // The crash must be lifted before the file is opened again, or the recovery would run under the
  // same fault.
  ResetFileFaults();
  CloseDictionaryFile(dict);
  ASSERT_TRUE(std::filesystem::exists(SafetyCopyName(kName)));
  // Together with the check above, this proves that the crash fell in the middle of the rewrite:
  // the copy exists and the entries are already disturbed. If the number of writes before the
  // rewrite changes, these two lines fail, and the crash point has to be moved.
  EXPECT_NE(FileWords(), start);
  Open();
  EXPECT_EQ(FileWords(), start);
  EXPECT_EQ(dict.EntryCount, 4);
  EXPECT_FALSE(std::filesystem::exists(SafetyCopyName(kName)));
}

// The sweeps: the window's whole step (open, refresh, the change, close)
// under every fault; at the next start the entries are the old set or the
// new set, and a change that answered Ok is there.
class DictionarySweep : public DictionaryFileTest {
 protected:
  // Hands Sweep three parts: one that restores the starting file, one that runs the window's step
  // and tells whether it succeeded, and one that checks the result of a run. The change works on
  // the fixture's dict, which is open and refreshed when it is called.
  void SweepChange(const Words& before, const Words& after, const std::function<DictionaryResult()>& change) {
    auto counts = Sweep(
        [&] { WriteFileBytes(kName, Bytes(before)); },
        [&] {
          DictionaryResult r = OpenDictionaryFile(dict, CustomersDictionary());
          if (r == kDictionaryOk) r = RefreshDictionary(dict);
          if (r == kDictionaryOk) r = change();
          // Reached on each path, so a failed step does not leave its handle open for the next
          // run.
          CloseDictionaryFile(dict);
          return r == kDictionaryOk;
        },
        [&](const SweepRun& run) {
          // A separate object stands for the next start, with nothing carried over from the
          // interrupted run. Opening it undoes a change left half done, so this must come before
          // the entries and the size are looked at.
          DictionaryFile fresh;
          ASSERT_EQ(OpenDictionaryFile(fresh, CustomersDictionary()), kDictionaryOk);
          ASSERT_EQ(RefreshDictionary(fresh), kDictionaryOk);
          CloseDictionaryFile(fresh);
          Words now = FileWords();
          EXPECT_EQ(ReadFileBytes(kName).size() % 15, 0u);  // nothing torn
          if (run.succeeded) {
            EXPECT_EQ(now, after);
          } else {
            // A run that reported failure may still show the new set, as the fault can strike
            // after the change was complete.
            EXPECT_TRUE(now == before || now == after) << testing::PrintToString(now);
          }
          if (!run.reached) {
            // When the fault lay beyond the last operation nothing went wrong, so the step has no
            // reason to fail.
            EXPECT_TRUE(run.succeeded);
          }
          EXPECT_FALSE(std::filesystem::exists(SafetyCopyName(kName)));
        });
    // Lower limits against a sweep that passes because it hardly struck anything: with 7 writes,
    // at least 35 faulted runs are needed, and one more for each read.
    EXPECT_GE(counts.writes, 7);
    EXPECT_GE(counts.faulted, 5 * counts.writes + counts.reads);
  }
};

TEST_F(DictionarySweep, Insert) {
  SweepChange({"Альфа", "Бета", "Гамма", "Дельта"}, {"Альфа", "Аргон", "Бета", "Гамма", "Дельта"}, [&] {
    // Set inside the change, after the open and the refresh, because a newly opened dictionary has
    // a blank WorkEntry.
    dict.WorkEntry = Entry("Аргон");
    return InsertDictionaryEntry(dict);
  });
}

TEST_F(DictionarySweep, InsertIntoAnEmptyFile) {
  // No entries have to move here, so the faults fall on a rewrite that only adds to an empty file.
  SweepChange({}, {"Альфа"}, [&] {
    dict.WorkEntry = Entry("Альфа");
    return InsertDictionaryEntry(dict);
  });
}

TEST_F(DictionarySweep, Delete) {
  SweepChange({"Альфа", "Бета", "Гамма", "Дельта"}, {"Альфа", "Гамма", "Дельта"},
              [&] { return DeleteDictionaryEntry(dict, 1); });
}

TEST_F(DictionarySweep, Edit) {
  // Moving the first entry to the end shifts each of the others up one place, so all 60 bytes are
  // at stake in a single change.
  SweepChange({"Альфа", "Бета", "Гамма", "Дельта"}, {"Бета", "Гамма", "Дельта", "Эхо"}, [&] {
    dict.WorkEntry = Entry("Эхо");
    return ReplaceDictionaryEntry(dict, 0);
  });
}

}  // namespace
}  // namespace debitor
