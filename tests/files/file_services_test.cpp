#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "files/file_services.h"
#include "support/machine.h"

namespace debitor {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

class FileServicesTest : public test::MachineTest {};

TEST_F(FileServicesTest, ReadsAreFalseUnlessWholeAndMoveThePosition) {
  WriteFileBytes("SELL1.BAS", std::string(100, 'r'));
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "SELL1.BAS"));
  char buf[70];
  FileSeek(h, 70);
  EXPECT_FALSE(FileRead(h, 70, buf));  // only 30 bytes left
  EXPECT_EQ(FilePosition(h), 100u);
  FileSeek(h, 0);
  EXPECT_TRUE(FileRead(h, 70, buf));
  EXPECT_EQ(FilePosition(h), 70u);
  EXPECT_EQ(FileSize(h), 100u);
  EXPECT_EQ(FilePosition(h), 100u);  // the size query leaves the position at the end
  FileClose(h);
  EXPECT_EQ(h, kNoFile);
}

TEST_F(FileServicesTest, OpenOfAMissingOrReadOnlyFileLeavesTheHandleAlone) {
  FileHandle h = 1234;
  EXPECT_FALSE(FileOpen(h, "MISSING.DAT"));
  EXPECT_EQ(h, 1234);
  WriteFileBytes("PRINTER.STP", "Net");
  chmod("PRINTER.STP", 0444);
  if (geteuid() != 0) {  // root opens read-only files anyway
    EXPECT_FALSE(FileOpen(h, "PRINTER.STP"));
    EXPECT_EQ(h, 1234);
  }
  EXPECT_FALSE(FileOpen(h, "../etc/passwd"));
  EXPECT_FALSE(FileCreate(h, "sub/x"));
  EXPECT_EQ(h, 1234);
}

TEST_F(FileServicesTest, CreateEmptiesAndZeroLengthWriteCuts) {
  WriteFileBytes("MAS.DAT", "0123456789");
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "MAS.DAT"));
  FileSeek(h, 4);
  EXPECT_TRUE(FileWrite(h, 0, nullptr));
  EXPECT_EQ(FileSize(h), 4u);
  FileSeek(h, 0);
  EXPECT_TRUE(FileWrite(h, 0, nullptr));
  EXPECT_EQ(FileSize(h), 0u);
  EXPECT_TRUE(FileWrite(h, 3, "abc"));  // appends at the end after the size query
  FileClose(h);
  EXPECT_EQ(ReadFileBytes("MAS.DAT"), "abc");

  ASSERT_TRUE(FileCreate(h, "MAS.DAT"));
  EXPECT_EQ(FileSize(h), 0u);
  FileSeekEnd(h);
  EXPECT_TRUE(FileWrite(h, 2, "xy"));
  FileClose(h);
  EXPECT_EQ(ReadFileBytes("MAS.DAT"), "xy");
}

TEST_F(FileServicesTest, NamesAreFoundWhateverTheirCase) {
  WriteFileBytes("sell1.bas", "lower");
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "SELL1.BAS"));
  char buf[5];
  EXPECT_TRUE(FileRead(h, 5, buf));
  FileClose(h);
  EXPECT_TRUE(FileExists("Sell1.Bas"));
  // Creating an existing file in another case empties that file, no second one.
  ASSERT_TRUE(FileCreate(h, "SELL1.BAS"));
  FileClose(h);
  EXPECT_TRUE(std::filesystem::exists("sell1.bas"));
  EXPECT_FALSE(std::filesystem::exists("SELL1.BAS") && !std::filesystem::equivalent("SELL1.BAS", "sell1.bas"));
  EXPECT_EQ(std::filesystem::file_size("sell1.bas"), 0u);
  // A new file gets the name as spelled.
  ASSERT_TRUE(FileCreate(h, "ALL_SELL.TXT"));
  FileClose(h);
  EXPECT_TRUE(std::filesystem::exists(dir / "ALL_SELL.TXT"));
}

TEST_F(FileServicesTest, TheSeamFailsTheNthReadOrWriteOrMakesItShort) {
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileCreate(h, "T.DAT"));
  FileFaults().failWriteAt = 2;
  EXPECT_TRUE(FileWrite(h, 4, "aaaa"));
  EXPECT_FALSE(FileWrite(h, 4, "bbbb"));
  EXPECT_TRUE(FileWrite(h, 4, "cccc"));
  EXPECT_EQ(FileSize(h), 8u);
  ResetFileFaults();
  FileFaults().failWriteAt = 1;
  FileFaults().shortTransfer = true;
  EXPECT_FALSE(FileWrite(h, 4, "dddd"));  // half of it reaches the file
  EXPECT_EQ(FileSize(h), 10u);
  ResetFileFaults();
  FileFaults().failReadAt = 1;
  FileFaults().sticky = true;
  char buf[4];
  FileSeek(h, 0);
  EXPECT_FALSE(FileRead(h, 4, buf));
  EXPECT_FALSE(FileRead(h, 4, buf));
  EXPECT_EQ(FileFaults().reads, 2);
  ResetFileFaults();
  FileFaults().failWriteAt = 1;
  EXPECT_FALSE(FileWrite(h, 0, nullptr));  // a cut counts as a write
  ResetFileFaults();
  FileFaults().freeSpaceSet = true;
  FileFaults().freeSpace = 77;
  EXPECT_EQ(FreeSpace(), 77u);
  ResetFileFaults();
  EXPECT_GT(FreeSpace(), 0u);
  FileClose(h);
  EXPECT_EQ(ReadFileBytes("T.DAT"), "aaaaccccdd");
}

}  // namespace
}  // namespace debitor
