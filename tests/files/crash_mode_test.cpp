// The crash mode of the file services and the calls made for changes that
// must survive one: block writes, truncation, sync, exclusive creation, delete.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/file_services.h"
#include "support/machine.h"

namespace debitor {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

class CrashModeTest : public test::MachineTest {};

TEST_F(CrashModeTest, AfterTheCrashNothingReachesTheDiskAndWhatWasWrittenStays) {
  WriteFileBytes("OTHER.DAT", "keep");
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileCreate(h, "T.DAT"));
  ResetFileFaults();  // (the create was a write)
  FileFaults().crashAfterWrite = 2;
  EXPECT_TRUE(FileWrite(h, 4, "aaaa"));
  EXPECT_FALSE(FileFaults().crashed);
  EXPECT_TRUE(FileWriteBlock(h, 4, "bbbb"));  // the crash write itself is carried out
  EXPECT_TRUE(FileFaults().crashed);

  EXPECT_FALSE(FileWrite(h, 4, "cccc"));
  EXPECT_FALSE(FileWriteBlock(h, 4, "cccc"));
  FileSeek(h, 0);
  EXPECT_FALSE(FileWrite(h, 0, nullptr));  // no cut
  EXPECT_FALSE(FileTruncate(h, 1));
  EXPECT_FALSE(FileSync(h));
  EXPECT_FALSE(FileSyncDirectory());
  char buf[4];
  FileSeek(h, 0);
  EXPECT_FALSE(FileRead(h, 4, buf));
  EXPECT_EQ(FileReadSome(h, 4, buf), 0u);
  FileHandle other = kNoFile;
  EXPECT_FALSE(FileOpen(other, "OTHER.DAT"));
  EXPECT_FALSE(FileCreate(other, "OTHER.DAT"));  // (it would have cut the file)
  EXPECT_FALSE(FileCreateNew(other, "NEW.DAT"));
  EXPECT_FALSE(FileDelete("OTHER.DAT"));
  EXPECT_EQ(other, kNoFile);
  FileClose(h);  // closing changes nothing on disk and is allowed

  EXPECT_EQ(ReadFileBytes("T.DAT"), "aaaabbbb");
  EXPECT_EQ(ReadFileBytes("OTHER.DAT"), "keep");
  EXPECT_FALSE(std::filesystem::exists("NEW.DAT"));

  // The fresh start: everything works again.
  ResetFileFaults();
  ASSERT_TRUE(FileOpen(h, "T.DAT"));
  FileSeekEnd(h);
  EXPECT_TRUE(FileWrite(h, 2, "cc"));
  FileClose(h);
  EXPECT_EQ(ReadFileBytes("T.DAT"), "aaaabbbbcc");
}

TEST_F(CrashModeTest, ATornCrashWriteLeavesHalfItsBytes) {
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileCreate(h, "T.DAT"));
  ResetFileFaults();
  FileFaults().crashAfterWrite = 1;
  FileFaults().shortTransfer = true;
  EXPECT_FALSE(FileWriteBlock(h, 10, "0123456789"));
  EXPECT_TRUE(FileFaults().crashed);
  FileClose(h);
  EXPECT_EQ(ReadFileBytes("T.DAT"), "01234");
}

TEST_F(CrashModeTest, ACrashAtACallThatMovesNoBytesStillCarriesItOut) {
  WriteFileBytes("T.DAT", "0123456789");
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "T.DAT"));
  FileFaults().crashAfterWrite = 1;
  FileFaults().shortTransfer = true;  // (there is nothing to tear)
  EXPECT_TRUE(FileTruncate(h, 3));
  EXPECT_TRUE(FileFaults().crashed);
  FileClose(h);
  EXPECT_EQ(ReadFileBytes("T.DAT"), "012");
}

TEST_F(CrashModeTest, EveryCallThatChangesTheDiskCountsAsAWrite) {
  WriteFileBytes("T.DAT", "0123456789");
  FileHandle h = kNoFile, n = kNoFile;
  ASSERT_TRUE(FileOpen(h, "T.DAT"));
  ASSERT_TRUE(FileWrite(h, 1, "x"));
  ASSERT_TRUE(FileWriteBlock(h, 1, "y"));
  ASSERT_TRUE(FileTruncate(h, 5));
  ASSERT_TRUE(FileSync(h));
  ASSERT_TRUE(FileSyncDirectory());
  ASSERT_TRUE(FileCreateNew(n, "N.DAT"));
  ASSERT_TRUE(FileDelete("N.DAT"));
  EXPECT_EQ(FileFaults().writes, 7);
  EXPECT_EQ(FileFaults().reads, 1);  // the open
  FileClose(n);

  // Each of them fails as the N-th write, and then changes nothing.
  for (long at = 1; at <= 5; ++at) {
    SCOPED_TRACE(at);
    WriteFileBytes("T.DAT", "0123456789");
    WriteFileBytes("D.DAT", "d");
    ResetFileFaults();
    FileFaults().failWriteAt = at;
    FileSeek(h, 0);
    bool results[] = {FileWriteBlock(h, 1, "z"), FileTruncate(h, 4), FileCreateNew(n, "N.DAT"),
                      FileDelete("D.DAT"), FileSync(h)};
    for (long i = 0; i < 5; ++i) EXPECT_EQ(results[i], i + 1 != at) << i;
    EXPECT_EQ(ReadFileBytes("T.DAT").size(), at == 2 ? 10u : 4u);
    EXPECT_EQ(ReadFileBytes("T.DAT")[0], at == 1 ? '0' : 'z');
    EXPECT_EQ(std::filesystem::exists("N.DAT"), at != 3);
    EXPECT_EQ(std::filesystem::exists("D.DAT"), at == 4);
    FileClose(n);
    std::filesystem::remove("N.DAT");
  }
  FileClose(h);
}

TEST_F(CrashModeTest, CreateNewRefusesAnyExistingNameAndDeleteFindsAnyCase) {
  WriteFileBytes("sell1.bas", "r");
  FileHandle h = kNoFile;
  EXPECT_FALSE(FileCreateNew(h, "SELL1.BAS"));
  std::filesystem::create_symlink("nowhere", "LINK.DAT");
  EXPECT_FALSE(FileCreateNew(h, "LINK.DAT"));  // a dangling link is not followed
  EXPECT_FALSE(std::filesystem::exists("nowhere"));
  std::filesystem::create_directory("DIR.DAT");
  EXPECT_FALSE(FileCreateNew(h, "DIR.DAT"));
  EXPECT_FALSE(FileCreateNew(h, "../X.DAT"));
  EXPECT_EQ(h, kNoFile);

  EXPECT_TRUE(FileDelete("SELL1.BAS"));
  EXPECT_FALSE(std::filesystem::exists("sell1.bas"));
  EXPECT_TRUE(FileDelete("SELL1.BAS"));  // nothing left to remove
  EXPECT_FALSE(FileDelete("DIR.DAT"));   // not a file
  EXPECT_TRUE(std::filesystem::exists("DIR.DAT"));

  ASSERT_TRUE(FileCreateNew(h, "NEW.DAT"));
  EXPECT_TRUE(FileWriteBlock(h, 3, "abc"));
  EXPECT_TRUE(FileTruncate(h, 5));  // extended with zeros
  FileClose(h);
  EXPECT_EQ(ReadFileBytes("NEW.DAT"), std::string("abc\0\0", 5));
}

// Opens are reads of the seam and creates are writes: each fails as planned
// and then opens, makes or cuts nothing; a crash at a create carries out the
// create and its cut, and nothing after it.
TEST_F(CrashModeTest, OpensAndCreatesFailAndCrashLikeTheOtherCalls) {
  struct Case {
    const char* name;
    bool (*call)(FileHandle&);
    bool read;            // counted as a read (else as a write)
    const char* failed;   // T.DAT after the call failed ("-": no such file)
    const char* crashed;  // T.DAT after a crash at the call
  } cases[] = {
      {"open", [](FileHandle& h) { return FileOpen(h, "T.DAT"); }, true, "old", nullptr},
      {"open to read", [](FileHandle& h) { return FileOpenRead(h, "T.DAT"); }, true, "old", nullptr},
      {"create over a file", [](FileHandle& h) { return FileCreate(h, "T.DAT"); }, false, "old", ""},
      {"create of an output", [](FileHandle& h) { return FileCreateOutput(h, "T.DAT"); }, false, "old", ""},
      {"create of a new file", [](FileHandle& h) { return FileCreate(h, "NEW.DAT"); }, false, "old", "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool crash : {false, true}) {
      if (crash && c.read) continue;  // a crash comes at a write
      std::filesystem::remove("NEW.DAT");
      WriteFileBytes("T.DAT", "old");
      ResetFileFaults();
      if (crash) {
        FileFaults().crashAfterWrite = 1;
      } else if (c.read) {
        FileFaults().failReadAt = 1;
      } else {
        FileFaults().failWriteAt = 1;
      }
      FileHandle h = kNoFile;
      const bool done = c.call(h);
      EXPECT_EQ(done, crash);
      EXPECT_EQ(h == kNoFile, !crash);
      EXPECT_EQ(c.read ? FileFaults().reads : FileFaults().writes, 1);
      FileClose(h);
      EXPECT_EQ(ReadFileBytes("T.DAT"), crash ? c.crashed : c.failed);
      // A new file is made only by a create that was carried out.
      EXPECT_EQ(std::filesystem::exists("NEW.DAT"), crash && std::string(c.name) == "create of a new file");
      // The next call of the same kind works (a crash stops every one).
      ResetFileFaults();
      EXPECT_TRUE(c.call(h));
      FileClose(h);
    }
  }
}

}  // namespace
}  // namespace debitor
