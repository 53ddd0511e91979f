// Changes of fixed-record files through the safety copy: the changes
// themselves, the refusals, and the sweeps that fail or crash every read and
// write of a change and check the file at the next start.
#include "files/safe_rewrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <string>
#include <vector>

#include "files/known_files.h"
#include "support/machine.h"
#include "support/sweep.h"

namespace debitor {
namespace {

using test::ReadFileBytes;
using test::Sweep;
using test::SweepRun;
using test::WriteFileBytes;

constexpr uint32_t kSize = 4;  // records "A000", "B001", ...
const char* const kFile = "T.DAT";

std::string Records(const std::string& letters) {
  std::string s;
  for (size_t i = 0; i < letters.size(); ++i) s += std::string(1, letters[i]) + std::to_string(100 + i).substr(0, 3);
  return s;
}

// The bytes of the file once the change is made, as a model.
std::string Changed(const std::string& before, const RecordChange& c) {
  std::vector<std::string> r;
  for (size_t i = 0; i + kSize <= before.size(); i += kSize) r.push_back(before.substr(i, kSize));
  if (c.deleteAt >= 0) r.erase(r.begin() + c.deleteAt);
  if (c.insertAt >= 0) r.insert(r.begin() + c.insertAt, std::string(static_cast<const char*>(c.record), kSize));
  std::string out;
  for (const std::string& s : r) out += s;
  return out;
}

ChangeResult Change(const RecordChange& c) {
  FileHandle h = kNoFile;
  if (!FileOpen(h, kFile)) return ChangeResult::Failed;
  ChangeResult r = ChangeRecords(h, kFile, c);
  FileClose(h);
  return r;
}

RecordChange Insert(int64_t at, const char* record) { return {kSize, -1, at, record}; }
RecordChange Delete(int64_t at) { return {kSize, at, -1, nullptr}; }
RecordChange Edit(int64_t from, int64_t to, const char* record) { return {kSize, from, to, record}; }

class SafeRewriteTest : public test::MachineTest {};

TEST_F(SafeRewriteTest, EachChangeGivesTheRecordsInTheirNewPlaces) {
  struct Case {
    const char* name;
    std::string before;
    RecordChange change;
  };
  const std::string five = Records("ABCDE");
  const std::string fragment = five + "xy";
  const Case cases[] = {
      {"insert into an empty file", "", Insert(0, "new!")},
      {"insert at the start", five, Insert(0, "new!")},
      {"insert in the middle", five, Insert(2, "new!")},
      {"insert at the end", five, Insert(5, "new!")},
      {"delete the first", five, Delete(0)},
      {"delete the middle", five, Delete(2)},
      {"delete the last", five, Delete(4)},
      {"delete the only one", Records("A"), Delete(0)},
      {"edit moving down", five, Edit(1, 3, "new!")},
      {"edit moving up", five, Edit(3, 0, "new!")},
      {"edit in its place", five, Edit(2, 2, "new!")},
      {"edit of the last to the first", five, Edit(4, 0, "new!")},
      {"insert behind a fragment", fragment, Insert(5, "new!")},
      {"insert before a fragment", fragment, Insert(1, "new!")},
      {"delete before a fragment", fragment, Delete(4)},
      {"edit before a fragment", fragment, Edit(0, 1, "new!")},
      {"only the fragment dropped", fragment, RecordChange{kSize, -1, -1, nullptr}},
      {"a fragment alone", "xy", Insert(0, "new!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(kFile, c.before);
    ResetFileFaults();
    EXPECT_EQ(Change(c.change), ChangeResult::Done);
    EXPECT_EQ(ReadFileBytes(kFile), Changed(c.before, c.change));
    EXPECT_FALSE(std::filesystem::exists(SafetyCopyName(kFile)));
    EXPECT_EQ(RecoverChange(kFile, kSize), RecoveryResult::Clean);
  }
}

TEST_F(SafeRewriteTest, IndicesOutsideTheFileChangeNothing) {
  const std::string five = Records("ABCDE");
  const RecordChange bad[] = {Insert(6, "new!"), Delete(5), Edit(0, 5, "new!"), Edit(5, 0, "new!"), Insert(0, nullptr),
                              RecordChange{0, 0, -1, nullptr}};
  for (const RecordChange& c : bad) {
    WriteFileBytes(kFile, five);
    EXPECT_EQ(Change(c), ChangeResult::Failed);
    EXPECT_EQ(ReadFileBytes(kFile), five);
    EXPECT_FALSE(std::filesystem::exists(SafetyCopyName(kFile)));
  }
}

TEST_F(SafeRewriteTest, WithoutRoomForTheCopyNothingIsWritten) {
  const std::string before = Records("ABCDEFGHIJ");
  WriteFileBytes(kFile, before);
  FileFaults().freeSpaceSet = true;
  FileFaults().freeSpace = 16 * 1024;  // the slack alone; the copy needs more
  EXPECT_EQ(Change(Insert(0, "new!")), ChangeResult::NoSpace);
  EXPECT_EQ(FileFaults().writes, 0);
  EXPECT_EQ(ReadFileBytes(kFile), before);
  EXPECT_FALSE(std::filesystem::exists(SafetyCopyName(kFile)));
  // Room for the copy of the rewritten part is enough.
  FileFaults().freeSpace = 16 * 1024 + 104 + 40 + 4 + 4;
  EXPECT_EQ(Change(Insert(0, "new!")), ChangeResult::Done);
}

TEST_F(SafeRewriteTest, TheRewriteMovesBlocksNotRecords) {
  std::string before;
  for (int i = 0; i < 50000; ++i) before += "r" + std::to_string(1000 + i % 1000).substr(1);
  WriteFileBytes(kFile, before);  // 200,000 bytes
  EXPECT_EQ(Change(Insert(0, "new!")), ChangeResult::Done);
  // The copy (4 blocks, header, 2 syncs), the rewrite (4 blocks, sync), the delete.
  EXPECT_LE(FileFaults().writes, 16);
  EXPECT_LE(FileFaults().reads, 10);
  EXPECT_EQ(ReadFileBytes(kFile), "new!" + before);
}

// The strong form of the promise: a change that answers Done is in the file at
// the next start, one that answers Failed is not; after a crash the file is
// one or the other.  Byte for byte: "before" keeps even a trailing fragment.
// Without a crash, and unless the disk refuses every later write, a failed
// change has put the records back already, before any recovery.
void ExpectBeforeOrAfter(const SweepRun& run, const std::string& before, const std::string& after) {
  if (!run.crashed() && run.fault != test::SweepFault::FullDisk) {
    EXPECT_EQ(ReadFileBytes(kFile), run.succeeded ? after : before) << "as the change left it";
    EXPECT_FALSE(std::filesystem::exists(SafetyCopyName(kFile)));
  }
  RecoveryResult recovered = RecoverChange(kFile, kSize);
  EXPECT_NE(recovered, RecoveryResult::Failed);
  EXPECT_FALSE(std::filesystem::exists(SafetyCopyName(kFile)));
  const std::string now = ReadFileBytes(kFile);
  if (run.crashed()) {
    // A change answered as done before the crash is in the file.
    EXPECT_TRUE(now == before || now == after) << now;
    if (run.succeeded) {
      EXPECT_EQ(now, after);
    }
  } else {
    EXPECT_EQ(now, run.succeeded ? after : before);
  }
  if (!run.reached) {
    EXPECT_TRUE(run.succeeded);
  }
}

TEST_F(SafeRewriteTest, SweepsOfEveryKindOfChange) {
  const std::string five = Records("ABCDE");
  const std::string fragment = five + "xy";
  struct Case {
    const char* name;
    std::string before;
    RecordChange change;
  };
  const Case cases[] = {
      {"insert at the start", five, Insert(0, "new!")},
      {"insert at the end", five, Insert(5, "new!")},
      {"insert into an empty file", "", Insert(0, "new!")},
      {"delete in the middle", five, Delete(1)},
      {"delete the last", five, Delete(4)},
      {"edit moving down", five, Edit(0, 3, "new!")},
      {"edit moving up", five, Edit(4, 1, "new!")},
      {"insert behind a fragment", fragment, Insert(5, "new!")},
      {"delete before a fragment", fragment, Delete(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string after = Changed(c.before, c.change);
    auto counts = Sweep([&] { WriteFileBytes(kFile, c.before); }, [&] { return Change(c.change) == ChangeResult::Done; },
                        [&](const SweepRun& run) { ExpectBeforeOrAfter(run, c.before, after); });
    EXPECT_GE(counts.writes, 6);  // create, copy, header, 2 syncs, rewrite, sync, delete
    EXPECT_GE(counts.faulted, 5 * counts.writes);
  }
}

// A crash while the next start puts the change back; then another start.
TEST_F(SafeRewriteTest, ACrashDuringRecoveryIsRecoveredNextTime) {
  const std::string before = Records("ABCDEFGH");
  const RecordChange change = Edit(6, 1, "new!");
  const std::string after = Changed(before, change);
  int undone = 0;
  for (long crashAt = 1;; ++crashAt) {
    ResetFileFaults();
    WriteFileBytes(kFile, before);
    std::filesystem::remove(SafetyCopyName(kFile));
    FileFaults().crashAfterWrite = crashAt;
    Change(change);
    if (!FileFaults().crashed) break;
    // The copy's bytes as the crash left them: recovery gets crashed at every write.
    for (long again = 1;; ++again) {
      SCOPED_TRACE("crash " + std::to_string(crashAt) + ", then at recovery " + std::to_string(again));
      const std::string file = ReadFileBytes(kFile);
      const std::string copy = ReadFileBytes(SafetyCopyName(kFile));
      const bool hadCopy = std::filesystem::exists(SafetyCopyName(kFile));
      ResetFileFaults();
      FileFaults().crashAfterWrite = again;
      RecoveryResult first = RecoverChange(kFile, kSize);
      const bool crashed = FileFaults().crashed;
      ResetFileFaults();
      RecoveryResult second = RecoverChange(kFile, kSize);
      EXPECT_NE(second, RecoveryResult::Failed);
      const std::string now = ReadFileBytes(kFile);
      EXPECT_TRUE(now == before || now == after) << now;
      EXPECT_FALSE(std::filesystem::exists(SafetyCopyName(kFile)));
      if (first == RecoveryResult::Undone || second == RecoveryResult::Undone) ++undone;
      // Put the crashed state back for the next crash point of the recovery.
      WriteFileBytes(kFile, file);
      if (hadCopy) WriteFileBytes(SafetyCopyName(kFile), copy);
      if (!crashed) break;
    }
  }
  EXPECT_GT(undone, 0);
}

TEST_F(SafeRewriteTest, ACopyThatIsTornOrNotOfThisFileIsRemovedUnused) {
  const std::string before = Records("ABCDEFGH");
  const RecordChange change = Delete(2);
  // A complete copy, taken from a change that crashed just before the rewrite.
  WriteFileBytes(kFile, before);
  FileFaults().crashAfterWrite = 5;  // create, data, header, sync, directory sync
  Change(change);
  ResetFileFaults();
  ASSERT_EQ(ReadFileBytes(kFile), before);
  const std::string copy = ReadFileBytes(SafetyCopyName(kFile));
  ASSERT_GT(copy.size(), 104u);

  struct Case {
    const char* name;
    std::string copy;
    std::string file;  // the data file as it stands at the start
    RecoveryResult expected;
  };
  std::string badSum = copy;
  badSum.back() ^= 1;
  std::string badHeader = copy;
  badHeader[20] ^= 1;
  std::string otherFile = before;
  otherFile[5] = 'z';  // a byte before the change: another file
  const Case cases[] = {
      {"the copy as made", copy, before, RecoveryResult::Undone},
      {"its last byte damaged", badSum, before, RecoveryResult::Discarded},
      {"its header damaged", badHeader, before, RecoveryResult::Discarded},
      {"cut short", copy.substr(0, copy.size() - 1), before, RecoveryResult::Discarded},
      {"the header alone", copy.substr(0, 104), before, RecoveryResult::Discarded},
      {"empty", "", before, RecoveryResult::Discarded},
      {"the file changed before the place", copy, otherFile, RecoveryResult::Discarded},
      {"the file too short for the change", copy, before.substr(0, 12), RecoveryResult::Discarded},
      {"the file too long for the change", copy, before + "ABCD", RecoveryResult::Discarded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(kFile, c.file);
    WriteFileBytes(SafetyCopyName(kFile), c.copy);
    EXPECT_EQ(RecoverChange(kFile, kSize), c.expected);
    EXPECT_EQ(ReadFileBytes(kFile), c.file);
    EXPECT_FALSE(std::filesystem::exists(SafetyCopyName(kFile)));
  }
}

// A complete copy taken with another record size, or of a file of another
// name, may be the only way back for a file half rewritten: recovery keeps
// it and the file, and the book is not to be used (nor changed) until the
// copy is moved away.
TEST_F(SafeRewriteTest, ACompleteCopyOfAnotherRecordSizeOrFileIsKeptAndTheFileLeftAlone) {
  const std::string before = Records("ABCDEFGH");
  WriteFileBytes(kFile, before);
  FileFaults().crashAfterWrite = 7;  // inside the rewrite: the file half changed
  Change(Delete(2));
  ResetFileFaults();
  const std::string halfChanged = ReadFileBytes(kFile);
  ASSERT_NE(halfChanged, before);
  const std::string copy = ReadFileBytes(SafetyCopyName(kFile));
  struct Case {
    const char* name;
    const char* file;
    uint32_t recordSize;
  } cases[] = {{"another record size", kFile, kSize + 1}, {"another file's name", "U.DAT", kSize}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(c.file, halfChanged);
    WriteFileBytes(SafetyCopyName(c.file), copy);
    EXPECT_EQ(RecoverChange(c.file, c.recordSize), RecoveryResult::Foreign);
    EXPECT_FALSE(BookUsable(RecoverChange(c.file, c.recordSize)));
    EXPECT_EQ(ReadFileBytes(c.file), halfChanged);
    EXPECT_EQ(ReadFileBytes(SafetyCopyName(c.file)), copy);
    // No change goes through it either.
    FileHandle h = kNoFile;
    ASSERT_TRUE(FileOpen(h, c.file));
    EXPECT_EQ(ChangeRecords(h, c.file, RecordChange{c.recordSize, 0, -1, nullptr}), ChangeResult::Failed);
    FileClose(h);
    EXPECT_EQ(ReadFileBytes(c.file), halfChanged);
    EXPECT_EQ(ReadFileBytes(SafetyCopyName(c.file)), copy);
  }
  // With the right size and name the same copy puts the file back.
  EXPECT_EQ(RecoverChange(kFile, kSize), RecoveryResult::Undone);
  EXPECT_EQ(ReadFileBytes(kFile), before);
}

// At start-up the books with such a copy are named for the program to say so.
TEST_F(SafeRewriteTest, AtStartUpABookWithAForeignCopyIsNamed) {
  const std::string journal(140, 'j');
  WriteFileBytes("SELL1.BAS", journal);
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "SELL1.BAS"));
  FileFaults().crashAfterWrite = 5;  // the copy complete and durable
  ChangeRecords(h, "SELL1.BAS", RecordChange{70, 0, -1, nullptr});
  FileClose(h);
  ResetFileFaults();
  // The same copy beside a dictionary of that name: taken of SELL1.BAS, 70-byte records.
  std::filesystem::copy_file(SafetyCopyName("SELL1.BAS"), SafetyCopyName("towar.dic"));
  WriteFileBytes("towar.dic", journal);
  std::vector<std::string> foreign;
  EXPECT_FALSE(RecoverBooks(&foreign));
  EXPECT_EQ(foreign, std::vector<std::string>{"towar.dic"});
  EXPECT_TRUE(std::filesystem::exists(SafetyCopyName("towar.dic")));
  EXPECT_FALSE(std::filesystem::exists(SafetyCopyName("SELL1.BAS")));  // its own: put back
  EXPECT_EQ(ReadFileBytes("SELL1.BAS"), journal);
}

TEST_F(SafeRewriteTest, AChangeWithACopyLeftBehindPutsItBackAndFails) {
  const std::string before = Records("ABCDEF");
  WriteFileBytes(kFile, before);
  FileFaults().crashAfterWrite = 7;  // inside the rewrite
  Change(Insert(0, "new!"));
  ResetFileFaults();
  ASSERT_NE(ReadFileBytes(kFile), before);
  EXPECT_EQ(Change(Delete(0)), ChangeResult::Failed);
  EXPECT_EQ(ReadFileBytes(kFile), before);
  EXPECT_FALSE(std::filesystem::exists(SafetyCopyName(kFile)));
  EXPECT_EQ(Change(Delete(0)), ChangeResult::Done);
  EXPECT_EQ(ReadFileBytes(kFile), before.substr(kSize));
}

// A book renamed away and another put in its place while it is open: the
// change would go into the old file, which the name no longer reaches.
TEST_F(SafeRewriteTest, AFileNoLongerReachedByItsNameIsNotChanged) {
  const std::string before = Records("ABC"), replaced = Records("XYZ");
  struct Case {
    const char* name;
    void (*swap)();
  } cases[] = {
      {"renamed and replaced", [] {
         std::filesystem::rename(kFile, "OLD.DAT");
         WriteFileBytes(kFile, Records("XYZ"));
       }},
      {"removed and replaced", [] {
         std::filesystem::remove(kFile);
         WriteFileBytes(kFile, Records("XYZ"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("OLD.DAT");
    WriteFileBytes(kFile, before);
    FileHandle h = kNoFile;
    ASSERT_TRUE(FileOpen(h, kFile));
    c.swap();
    ResetFileFaults();
    EXPECT_EQ(ChangeRecords(h, kFile, Delete(0)), ChangeResult::Failed);
    EXPECT_EQ(FileFaults().writes, 0);
    FileClose(h);
    EXPECT_EQ(ReadFileBytes(kFile), replaced);
    if (std::filesystem::exists("OLD.DAT")) {
      EXPECT_EQ(ReadFileBytes("OLD.DAT"), before);
    }
    EXPECT_FALSE(std::filesystem::exists(SafetyCopyName(kFile)));
  }
  // Reached through a link, the file is the one its name stands for.
  WriteFileBytes("REAL.DAT", before);
  std::filesystem::remove(kFile);
  std::filesystem::create_symlink("REAL.DAT", kFile);
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, kFile));
  EXPECT_EQ(ChangeRecords(h, kFile, Delete(0)), ChangeResult::Done);
  FileClose(h);
  EXPECT_EQ(ReadFileBytes("REAL.DAT"), before.substr(kSize));
}

TEST_F(SafeRewriteTest, SafetyCopyNames) {
  EXPECT_EQ(SafetyCopyName("SELL1.BAS"), "SELL1.BAS.undo");
  EXPECT_TRUE(IsSafetyCopyName("salesmen.dic.undo"));
  EXPECT_TRUE(IsSafetyCopyName("SELL2.BAS.UNDO"));
  EXPECT_FALSE(IsSafetyCopyName(".undo"));
  EXPECT_FALSE(IsSafetyCopyName("SELL1.BAS"));
  EXPECT_FALSE(IsSafetyCopyName("undo"));
}

TEST_F(SafeRewriteTest, AtStartUpEveryBookIsRecovered) {
  const std::string journal = Records("ABCDEFGHIJKLMNOPQR");  // 72 bytes: one 70-byte record and a fragment
  const std::string dictionary = Records("ABCDEFGHIJKLMNO");  // 60 bytes: four entries
  WriteFileBytes("SELL2.BAS", journal);
  WriteFileBytes("towar.dic", dictionary);
  std::string record(70, 'r'), entry(15, 'e');
  for (auto [name, size, rec] : {std::tuple{"SELL2.BAS", 70u, &record}, std::tuple{"towar.dic", 15u, &entry}}) {
    FileHandle h = kNoFile;
    ASSERT_TRUE(FileOpen(h, name));
    ResetFileFaults();
    FileFaults().crashAfterWrite = 6;  // the rewrite's block
    EXPECT_EQ(ChangeRecords(h, name, RecordChange{size, -1, 0, rec->data()}), ChangeResult::Failed);
    FileClose(h);
    ResetFileFaults();
    ASSERT_TRUE(std::filesystem::exists(SafetyCopyName(name)));
  }
  ASSERT_NE(ReadFileBytes("SELL2.BAS"), journal);
  ASSERT_NE(ReadFileBytes("towar.dic"), dictionary);
  EXPECT_TRUE(RecoverBooks());
  EXPECT_EQ(ReadFileBytes("SELL2.BAS"), journal);
  EXPECT_EQ(ReadFileBytes("towar.dic"), dictionary);
  EXPECT_FALSE(std::filesystem::exists(SafetyCopyName("SELL2.BAS")));
  EXPECT_FALSE(std::filesystem::exists(SafetyCopyName("towar.dic")));
}

// Every book's safety copy is a known file, so that no output file can be
// another name of it.
TEST_F(SafeRewriteTest, SafetyCopiesAreKnownFiles) {
  int books = 0;
  for (const KnownFile& book : kKnownFiles) {
    if (book.Role != FileRole::Journal && book.Role != FileRole::Dictionary) continue;
    ++books;
    const std::string copy = SafetyCopyName(book.Name);
    bool listed = false;
    for (const KnownFile& known : kKnownFiles) listed |= known.Name == copy && known.Role == FileRole::SafetyCopy;
    EXPECT_TRUE(listed) << copy;
  }
  EXPECT_EQ(books, 5);
  WriteFileBytes("SELL1.BAS.undo", "saved part");
  std::filesystem::create_hard_link("SELL1.BAS.undo", "REPORT.TXT");
  FileHandle h = kNoFile;
  EXPECT_FALSE(FileCreateOutput(h, "REPORT.TXT"));
  EXPECT_EQ(ReadFileBytes("SELL1.BAS.undo"), "saved part");
}

}  // namespace
}  // namespace debitor
