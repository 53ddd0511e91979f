// The change log: the entries the books' changes append, the settling after
// a crash, the verification of the chain and of the books against it, undo,
// and the sweeps of a logged change and of an undo.
#include "changelog/change_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "changelog/log_verify.h"
#include "changelog/undo.h"
#include "common/cp866.h"
#include "dictionaries/dictionary_descriptor.h"
#include "dictionaries/dictionary_file.h"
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

const char* const kBook = "salesmen.dic";
const std::string kLog(kChangeLogName);

std::string Entry(const std::string& utf8) {
  std::string e = Cp(utf8);
  e.resize(15, ' ');
  return e;
}

std::string Bytes(const Words& words) {
  std::string s;
  for (const std::string& w : words) s += Entry(w);
  return s;
}

std::vector<LogEntry> Entries() {
  std::vector<LogEntry> all;
  LogReader reader;
  if (!reader.Open()) return all;
  LogEntry e;
  while (reader.Next(e) == LogReader::Entry) all.push_back(e);
  return all;
}

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  std::string bytes = ReadFileBytes(kLog), line;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

class ChangeLogTest : public test::MachineTest {
 public:  // (the cases' lambdas make the changes)
  DictionaryFile dict;

  void Open() { ASSERT_EQ(OpenDictionaryFile(dict, CustomersDictionary()), kDictionaryOk); }
  void Start(const Words& words) {
    WriteFileBytes(kBook, Bytes(words));
    Open();
  }
  DictionaryResult Insert(const std::string& w) {
    std::string e = Entry(w);
    std::copy(e.begin(), e.end(), dict.WorkEntry.begin());
    return InsertDictionaryEntry(dict);
  }
  DictionaryResult Delete(int32_t at) {
    if (!ReadDictionaryEntry(dict, at)) return kDictionaryIoError;
    return DeleteDictionaryEntry(dict, at);
  }
  DictionaryResult Edit(int32_t at, const std::string& w) {
    if (!ReadDictionaryEntry(dict, at)) return kDictionaryIoError;
    std::string e = Entry(w);
    std::copy(e.begin(), e.end(), dict.WorkEntry.begin());
    return ReplaceDictionaryEntry(dict, at);
  }
  UndoStatus Undo() {
    UndoPlan plan = PlanUndo(kBook, 15);
    if (plan.Status == UndoStatus::Ready) {
      EXPECT_EQ(ApplyUndo(dict.Handle, plan), ChangeResult::Done);
    }
    return plan.Status;
  }
  ~ChangeLogTest() override { CloseDictionaryFile(dict); }
};

TEST_F(ChangeLogTest, TheTimeIsLocalWithItsOffsetWhateverTheLocale) {
  struct Case {
    int64_t seconds;
    int32_t offset;
    const char* text;
  } cases[] = {
      {0, 0, "1970-01-01T00:00:00+00:00"},
      {1798624800, 3 * 3600, "2026-12-30T13:00:00+03:00"},
      {1798624800, -(5 * 3600 + 30 * 60), "2026-12-30T04:30:00-05:30"},
      {1798761599, 3600, "2027-01-01T00:59:59+01:00"},   // the offset carries it into the new year
      {951782400, 0, "2000-02-29T00:00:00+00:00"},       // a leap day
      {-1, 0, "1969-12-31T23:59:59+00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLogTime(c.seconds, c.offset), c.text) << c.seconds;
}

TEST_F(ChangeLogTest, EachChangeAppendsItsEntryWithTheRecordsAndTheChain) {
  Start({"Альфа", "Бета", "Гамма"});
  ASSERT_EQ(Insert("Аист"), kDictionaryOk);   // goes first
  ASSERT_EQ(Delete(2), kDictionaryOk);        // Бета
  ASSERT_EQ(Edit(2, "Ёж"), kDictionaryOk);    // Гамма becomes Ёж, which sorts after Альфа... as the book sorts it
  std::vector<LogEntry> log = Entries();
  ASSERT_EQ(log.size(), 3u);
  struct Want {
    LogOperation op;
    int64_t del, ins;
    std::string before, after;
    uint64_t count;
  } want[] = {
      {LogOperation::Insert, -1, 0, "", Entry("Аист"), 4},
      {LogOperation::Delete, 2, -1, Entry("Бета"), "", 3},
      {LogOperation::Edit, 2, log[2].InsertAt, Entry("Гамма"), Entry("Ёж"), 3},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const LogEntry& e = log[i];
    EXPECT_EQ(e.Seq, i + 1);
    EXPECT_EQ(e.Time, "2026-12-30T13:00:00+03:00");
    EXPECT_EQ(e.User, "operator");
    EXPECT_EQ(e.Terminal, "/dev/pts/3");
    EXPECT_EQ(e.Book, kBook);
    EXPECT_EQ(e.Operation, want[i].op);
    EXPECT_EQ(e.DeleteAt, want[i].del);
    EXPECT_EQ(e.InsertAt, want[i].ins);
    EXPECT_EQ(e.Before, want[i].before);
    EXPECT_EQ(e.After, want[i].after);
    EXPECT_EQ(e.Count, want[i].count);
    EXPECT_EQ(e.RecordSize, 15u);
    EXPECT_EQ(e.Prev, i == 0 ? Sha256{} : log[i - 1].Hash);
  }
  // The digest of the last entry is the book's as it stands.
  uint64_t count = 0;
  BookDigest digest;
  ASSERT_TRUE(DigestOfBook(kBook, 15, count, digest));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(digest, log[2].Digest);
  // The line itself: TAB-separated, the raw bytes in hex, the hash over the rest.
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("1\t2026-12-30T13:00:00+03:00\toperator\t/dev/pts/3\tsalesmen.dic\tinsert\t-\t15\t-\t0\t4\t", 0),
            0u)
      << lines[0];
  EXPECT_NE(lines[1].find("\t" + HexOf(Entry("Бета").data(), 15) + "\t-\t"), std::string::npos);
  EXPECT_TRUE(VerifyChangeLog().Sound());
}

TEST_F(ChangeLogTest, AChangeWhoseEntryCannotBeWrittenIsNotMade) {
  Start({"Альфа", "Бета"});
  ASSERT_EQ(Insert("Гамма"), kDictionaryOk);
  const std::string book = ReadFileBytes(kBook), log = ReadFileBytes(kLog);
  // The log's first write of the next change is the entry itself.
  FileFaults().failWriteAt = FileFaults().writes + 1;
  EXPECT_NE(Insert("Дельта"), kDictionaryOk);
  ResetFileFaults();
  EXPECT_EQ(ReadFileBytes(kBook), book);
  EXPECT_EQ(ReadFileBytes(kLog), log);
  // And a change the book refuses leaves no entry behind.
  CloseDictionaryFile(dict);
  Open();
  ASSERT_EQ(RefreshDictionary(dict), kDictionaryOk);
  FileFaults().freeSpaceSet = true;
  FileFaults().freeSpace = 0;
  EXPECT_EQ(Insert("Дельта"), kDictionaryNoSpace);
  ResetFileFaults();
  EXPECT_EQ(ReadFileBytes(kBook), book);
  EXPECT_EQ(ReadFileBytes(kLog), log);
}

TEST_F(ChangeLogTest, SettlingCutsOnlyWhatTheBookDoesNotHold) {
  Start({"Альфа", "Бета"});
  ASSERT_EQ(Insert("Гамма"), kDictionaryOk);
  ASSERT_EQ(Insert("Дельта"), kDictionaryOk);
  CloseDictionaryFile(dict);
  const std::string log = ReadFileBytes(kLog), book = ReadFileBytes(kBook);
  const std::vector<std::string> lines = LogLines();
  const std::string firstOnly = lines[0] + "\n";
  const std::string bookBefore = Bytes({"Альфа", "Бета", "Гамма"});
  struct Case {
    const char* name;
    std::string log, book;
    SettleResult result;
    std::string logAfter;
  } cases[] = {
      {"the change is in the book", log, book, SettleResult::Clean, log},
      {"a torn piece after the last entry", log + lines[1].substr(0, 40), book, SettleResult::CutTorn, log},
      {"the last entry's change never reached the book", log, bookBefore, SettleResult::CutUnmade, firstOnly},
      {"the last line fails its hash", firstOnly + lines[1].substr(0, 30) + "x" + lines[1].substr(31) + "\n",
       bookBefore, SettleResult::CutTorn, firstOnly},
      {"the book changed outside the log: the entry stays", log, Bytes({"Альфа"}), SettleResult::Clean, log},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(kLog, c.log);
    WriteFileBytes(kBook, c.book);
    EXPECT_EQ(SettleChangeLog(), c.result);
    EXPECT_EQ(ReadFileBytes(kLog), c.logAfter);
    EXPECT_EQ(ReadFileBytes(kBook), c.book);
  }
  // A change left half done in the book is put back first, then its entry goes.
  WriteFileBytes(kLog, log);
  WriteFileBytes(kBook, bookBefore);
  Open();
  // The settling cut and its sync, the entry and its sync, then into the
  // book's safety copy and rewrite.
  FileFaults().crashAfterWrite = FileFaults().writes + 4 + 7;
  EXPECT_NE(Insert("Дельта"), kDictionaryOk);
  ResetFileFaults();
  CloseDictionaryFile(dict);
  ASSERT_TRUE(std::filesystem::exists(SafetyCopyName(kBook)));
  RecoverBooks();
  EXPECT_EQ(SettleChangeLog(), SettleResult::CutUnmade);
  EXPECT_EQ(ReadFileBytes(kBook), bookBefore);
  EXPECT_EQ(ReadFileBytes(kLog), firstOnly);  // (the change's own settling cut the old unmade entry)
}

TEST_F(ChangeLogTest, SettlingTellsAnEditIntoACopyOfItsNeighbourFromItsBookBefore) {
  // [Альфа, Бета] edited to [Альфа, Альфа]: Бета removed, a second Альфа put
  // first.  Where the change wrote, the book before it reads as after it (an
  // Альфа first, two records); only the whole book tells them apart.
  Start({"Альфа", "Бета"});
  ASSERT_EQ(Insert("Гамма"), kDictionaryOk);
  ASSERT_EQ(Delete(2), kDictionaryOk);
  CloseDictionaryFile(dict);
  const std::string bookBefore = ReadFileBytes(kBook);
  ASSERT_EQ(bookBefore, Bytes({"Альфа", "Бета"}));
  const std::string logBefore = ReadFileBytes(kLog);
  const std::string copy = Entry("Альфа");
  RecordChange edit;
  edit.recordSize = 15;
  edit.deleteAt = 1;
  edit.insertAt = 0;
  edit.record = copy.data();
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, kBook));
  ASSERT_EQ(ChangeBook(h, kBook, edit), ChangeResult::Done);
  FileClose(h);
  const std::string logAfter = ReadFileBytes(kLog), bookAfter = ReadFileBytes(kBook);
  ASSERT_EQ(bookAfter, Bytes({"Альфа", "Альфа"}));

  // A crash after the entry, before the book: the entry goes.
  WriteFileBytes(kBook, bookBefore);
  EXPECT_EQ(SettleChangeLog(), SettleResult::CutUnmade);
  EXPECT_EQ(ReadFileBytes(kLog), logBefore);
  // The change made: the entry stays.
  WriteFileBytes(kLog, logAfter);
  WriteFileBytes(kBook, bookAfter);
  EXPECT_EQ(SettleChangeLog(), SettleResult::Clean);
  EXPECT_EQ(ReadFileBytes(kLog), logAfter);
}

TEST_F(ChangeLogTest, VerifyFindsTheFirstEntryThatDoesNotHold) {
  Start({"Альфа", "Бета"});
  ASSERT_EQ(Insert("Гамма"), kDictionaryOk);
  ASSERT_EQ(Delete(0), kDictionaryOk);
  ASSERT_EQ(Insert("Дельта"), kDictionaryOk);
  CloseDictionaryFile(dict);
  const std::vector<std::string> lines = LogLines();
  const std::string book = ReadFileBytes(kBook);
  auto join = [](const std::vector<std::string>& l) {
    std::string s;
    for (const std::string& x : l) s += x + "\n";
    return s;
  };
  std::vector<std::string> changed = lines;
  changed[1][lines[1].find("\tdelete\t") + 40] ^= 1;  // one byte of the second entry's record hex
  std::vector<std::string> removed = {lines[0], lines[2]};
  std::string behind = book;
  behind[3] = 'X';  // a record changed outside the log
  struct Case {
    const char* name;
    std::string log, book;
    bool sound;
    uint64_t seq;        // the first entry named
    const char* words;   // in its text
  } cases[] = {
      {"intact", join(lines), book, true, 0, ""},
      {"a changed byte", join(changed), book, false, 2, "not a whole entry or fails its hash"},
      {"a removed entry", join(removed), book, false, 3, "does not follow entry 1"},
      {"the book changed behind the log's back", join(lines), behind, false, 3, "not what the log ends with"},
      {"a record more in the book", join(lines), book + Entry("Эхо"), false, 3, "holds 4 records"},
      {"a torn last entry", join(lines) + lines[2].substr(0, 20), book, false, 4, "torn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(kLog, c.log);
    WriteFileBytes(kBook, c.book);
    LogVerdict v = VerifyChangeLog();
    EXPECT_TRUE(v.HasLog);
    EXPECT_EQ(v.Sound(), c.sound);
    if (c.sound) continue;
    ASSERT_FALSE(v.Findings.empty());
    EXPECT_EQ(v.Findings[0].Seq, c.seq) << v.Findings[0].Text;
    EXPECT_NE(v.Findings[0].Text.find(c.words), std::string::npos) << v.Findings[0].Text;
  }
}

TEST_F(ChangeLogTest, UndoGoesBackChangeByChange) {
  const Words start = {"Альфа", "Бета", "Гамма"};
  struct Case {
    const char* name;
    std::function<void(ChangeLogTest&)> changes;
    int undos;
    Words after;  // the book after the undos
    UndoStatus last;  // what the last undo answered
  } cases[] = {
      {"insert", [](ChangeLogTest& t) { EXPECT_EQ(t.Insert("Аист"), kDictionaryOk); }, 1, start, UndoStatus::Ready},
      {"delete", [](ChangeLogTest& t) { EXPECT_EQ(t.Delete(1), kDictionaryOk); }, 1, start, UndoStatus::Ready},
      {"edit", [](ChangeLogTest& t) { EXPECT_EQ(t.Edit(0, "Юла"), kDictionaryOk); }, 1, start, UndoStatus::Ready},
      {"two in a row, one undone",
       [](ChangeLogTest& t) {
         EXPECT_EQ(t.Delete(0), kDictionaryOk);
         EXPECT_EQ(t.Insert("Ворон"), kDictionaryOk);
       },
       1, {"Бета", "Гамма"}, UndoStatus::Ready},
      {"two in a row, both undone",
       [](ChangeLogTest& t) {
         EXPECT_EQ(t.Delete(0), kDictionaryOk);
         EXPECT_EQ(t.Edit(0, "Ворон"), kDictionaryOk);
       },
       2, start, UndoStatus::Ready},
      {"down to the start of the log and no further",
       [](ChangeLogTest& t) { EXPECT_EQ(t.Insert("Ворон"), kDictionaryOk); }, 2, start, UndoStatus::Nothing},
      {"after a restart",
       [](ChangeLogTest& t) {
         EXPECT_EQ(t.Edit(2, "Ясень"), kDictionaryOk);
         EXPECT_EQ(t.Insert("Ворон"), kDictionaryOk);
         CloseDictionaryFile(t.dict);
         ChangeLogSession() = test::TestLogSession();
         RecoverBooks();
         SettleChangeLog();
         t.Open();
       },
       2, start, UndoStatus::Ready},
      {"refused: the book changed outside the log",
       [](ChangeLogTest& t) {
         EXPECT_EQ(t.Insert("Ворон"), kDictionaryOk);
         CloseDictionaryFile(t.dict);
         WriteFileBytes(kBook, Bytes({"Альфа", "Бета", "Гамма"}));
         t.Open();
       },
       1, start, UndoStatus::Changed},
      {"refused: another record changed outside the log, the size kept",
       [](ChangeLogTest& t) {
         EXPECT_EQ(t.Insert("Ворон"), kDictionaryOk);
         CloseDictionaryFile(t.dict);
         WriteFileBytes(kBook, Bytes({"Альфа", "Бука", "Ворон", "Гамма"}));
         t.Open();
       },
       1, {"Альфа", "Бука", "Ворон", "Гамма"}, UndoStatus::Changed},
      {"refused: what it puts back is there again",
       [](ChangeLogTest& t) {
         EXPECT_EQ(t.Delete(1), kDictionaryOk);
         CloseDictionaryFile(t.dict);
         WriteFileBytes(kBook, Bytes({"Альфа", "БЕТА"}));  // the same word, another program's
         t.Open();
       },
       1, {"Альфа", "БЕТА"}, UndoStatus::Duplicate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kLog);
    CloseDictionaryFile(dict);
    Start(start);
    c.changes(*this);
    UndoStatus status = UndoStatus::Nothing;
    for (int i = 0; i < c.undos; ++i) status = Undo();
    EXPECT_EQ(status, c.last);
    EXPECT_EQ(ReadFileBytes(kBook), Bytes(c.after));
    // Every undo is an entry of its own, and the log still holds.
    LogVerdict v = VerifyChangeLog();
    if (c.last == UndoStatus::Ready || c.last == UndoStatus::Nothing) {
      EXPECT_TRUE(v.Sound()) << (v.Findings.empty() ? "" : v.Findings[0].Text);
      int undone = 0;
      for (const LogEntry& e : Entries()) undone += e.Operation == LogOperation::Undo;
      EXPECT_EQ(undone, c.last == UndoStatus::Nothing ? c.undos - 1 : c.undos);
    }
  }
}

// A change through the log and an undo through it, under every fault: at the
// next start the book is as before or as after, and (the sweep checks it)
// the log agrees with it.
TEST_F(ChangeLogTest, SweepOfALoggedChangeAndOfAnUndo) {
  const Words start = {"Альфа", "Бета", "Гамма"};
  const Words inserted = {"Альфа", "Бета", "Ворон", "Гамма"};
  std::string logWithInsert;
  {
    Start(start);
    ASSERT_EQ(Insert("Ворон"), kDictionaryOk);
    CloseDictionaryFile(dict);
    logWithInsert = ReadFileBytes(kLog);
  }
  struct Case {
    const char* name;
    Words before, after;
    std::string log;
    std::function<bool(ChangeLogTest&)> change;
  } cases[] = {
      {"insert", start, inserted, "", [](ChangeLogTest& t) { return t.Insert("Ворон") == kDictionaryOk; }},
      {"edit", inserted, {"Альфа", "Бета", "Гамма", "Ясень"}, logWithInsert,
       [](ChangeLogTest& t) { return t.Edit(2, "Ясень") == kDictionaryOk; }},
      {"undo", inserted, start, logWithInsert, [](ChangeLogTest& t) {
         UndoPlan plan = PlanUndo(kBook, 15);
         return plan.Status == UndoStatus::Ready && ApplyUndo(t.dict.Handle, plan) == ChangeResult::Done;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto counts = Sweep(
        [&] {
          WriteFileBytes(kBook, Bytes(c.before));
          if (!c.log.empty()) WriteFileBytes(kLog, c.log);
        },
        [&] {
          bool ok = OpenDictionaryFile(dict, CustomersDictionary()) == kDictionaryOk &&
                    RefreshDictionary(dict) == kDictionaryOk && c.change(*this);
          CloseDictionaryFile(dict);
          return ok;
        },
        [&](const SweepRun& run) {
          RecoverBooks();
          SettleChangeLog();
          const std::string now = ReadFileBytes(kBook);
          if (run.succeeded) {
            EXPECT_EQ(now, Bytes(c.after));
          } else {
            EXPECT_TRUE(now == Bytes(c.before) || now == Bytes(c.after));
          }
          // The log ends with this change exactly when the book holds it.
          std::vector<LogEntry> log = Entries();
          const size_t base = c.log.empty() ? 0 : 1;
          EXPECT_EQ(log.size(), base + (now == Bytes(c.after) ? 1 : 0));
        });
    EXPECT_GT(counts.faulted, 0);
  }
}

}  // namespace
}  // namespace debitor
