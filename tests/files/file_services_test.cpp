#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "files/file_services.h"
#include "files/sequential_reader.h"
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
  ResetFileFaults();  // (the create was a write)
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

// Runs the calls in a child process that a 10 s alarm kills, so that a call
// that blocks fails the test instead of hanging it.  Gives the child's exit
// code, or -1 when it did not finish by itself.
int InChildWithinTenSeconds(const std::function<int()>& calls) {
  pid_t child = fork();
  if (child == 0) {
    alarm(10);
    _exit(calls());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(FileServicesTest, OnlyRegularFilesOpenAndNothingWaitsForAReader) {
  ASSERT_EQ(mkfifo("MAS.DAT", 0644), 0);
  std::filesystem::create_directory("SELL1.BAS");
  std::filesystem::create_symlink("/dev/null", "ALL_SELL.TXT");
  using Open = bool (*)(FileHandle&, std::string_view);
  struct Way {
    const char* what;
    Open open;
  } const ways[] = {{"FileOpen", FileOpen},
                    {"FileOpenRead", FileOpenRead},
                    {"FileCreate", FileCreate},
                    {"FileCreateOutput", FileCreateOutput},
                    {"FileOpenOutput", FileOpenOutput}};
  for (const Way& way : ways) {
    for (const char* name : {"MAS.DAT", "SELL1.BAS", "ALL_SELL.TXT"}) {
      SCOPED_TRACE(std::string(way.what) + " " + name);
      // 0: refused with the handle untouched; 1: opened; 2: handle changed.
      int code = InChildWithinTenSeconds([&] {
        FileHandle h = 1234;
        if (way.open(h, name)) return 1;
        return h == 1234 ? 0 : 2;
      });
      EXPECT_EQ(code, 0) << (code < 0 ? "the call blocked" : "");
    }
  }
  struct stat st;
  ASSERT_EQ(lstat("MAS.DAT", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The file written beside a final name: one left by a write cut off is
// taken over, emptied and given rw-r--r-- less the umask; one another
// writer holds, anything but a regular file, and a place that is not there
// are refused, without waiting and with nothing changed.
TEST_F(FileServicesTest, TheFileWrittenAsideIsTakenOverUnlessAnotherWriterHoldsIt) {
  EXPECT_EQ(AsideName("REPORT.CSV"), ".REPORT.CSV.new");
  EXPECT_EQ(AsideName("out/REPORT.CSV"), "out/.REPORT.CSV.new");
  EXPECT_EQ(AsideName("/tmp/a.b/x"), "/tmp/a.b/.x.new");
  EXPECT_EQ(DirectoryOfPath("x"), ".");
  EXPECT_EQ(DirectoryOfPath("/x"), "/");
  EXPECT_EQ(DirectoryOfPath("out/x"), "out");

  const mode_t mask = ::umask(027);
  WriteFileBytes(".LEFT.new", "a part of an earlier answer");
  ASSERT_EQ(chmod(".LEFT.new", 0600), 0);
  FileHandle left = kNoFile;
  ASSERT_TRUE(FileCreateAside(left, ".LEFT.new"));
  struct stat st;
  ASSERT_EQ(fstat(left, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_TRUE(FileWriteBlock(left, 4, "mine"));
  // Held: a second writer is refused, and the first one's bytes stay.
  FileHandle second = 1234;
  errno = 0;
  EXPECT_FALSE(FileCreateAside(second, ".LEFT.new"));
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_EQ(second, 1234);
  EXPECT_EQ(ReadFileBytes(".LEFT.new"), "mine");
  // Renamed away while held: the next writer makes a file of its own.
  ASSERT_TRUE(FileRenamePath(".LEFT.new", "LEFT"));
  FileClose(left);
  FileHandle next = kNoFile;
  ASSERT_TRUE(FileCreateAside(next, ".LEFT.new"));
  FileClose(next);
  EXPECT_EQ(ReadFileBytes("LEFT"), "mine");
  ::umask(mask);

  ASSERT_EQ(mkfifo(".FIFO.new", 0644), 0);
  std::filesystem::create_symlink("LEFT", ".LINK.new");
  std::filesystem::create_directory(".DIR.new");
  for (const char* path : {".FIFO.new", ".LINK.new", ".DIR.new", "missing/.X.new", ""}) {
    SCOPED_TRACE(path);
    int code = InChildWithinTenSeconds([&] {
      FileHandle h = 1234;
      if (FileCreateAside(h, path)) return 1;
      return h == 1234 ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << (code < 0 ? "the call blocked" : "");
  }
  EXPECT_EQ(ReadFileBytes("LEFT"), "mine");
  EXPECT_TRUE(std::filesystem::is_fifo(".FIFO.new"));
}

TEST_F(FileServicesTest, TheReadOnlyOpenReadsAndNeverWrites) {
  WriteFileBytes("SELL2.BAS", "payments");
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpenRead(h, "sell2.bas"));
  EXPECT_EQ(fcntl(h, F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_RDONLY);
  char buf[8];
  EXPECT_TRUE(FileRead(h, 8, buf));
  FileSeek(h, 0);
  EXPECT_FALSE(FileWrite(h, 2, "xx"));
  FileClose(h);
  EXPECT_EQ(ReadFileBytes("SELL2.BAS"), "payments");
  // The read-write open and the create give blocking descriptors as well.
  ASSERT_TRUE(FileOpen(h, "SELL2.BAS"));
  EXPECT_EQ(fcntl(h, F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_RDWR);
  FileClose(h);
  ASSERT_TRUE(FileCreate(h, "NEW.DAT"));
  EXPECT_EQ(fcntl(h, F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_RDWR);
  FileClose(h);
}

// A work or output file that is another name (symbolic or hard link, any
// letter case) of a book or of another work file is refused, and the file it
// names keeps every byte.
TEST_F(FileServicesTest, AnOutputFileThatIsAnotherNameOfAKnownFileIsRefused) {
  struct Case {
    const char* output;
    const char* target;  // the known file as it stands on disk
    bool hard;
  } const cases[] = {
      {"MAS.DAT", "SELL1.BAS", false},     {"ALL_SELL.TXT", "SELL2.BAS", true},
      {"MASX.DAT", "salesmen.dic", false}, {"SELLSMEN.HLP", "TOWAR.DIC", false},
      {"COORD.DAT", "form_opl.dic", true}, {"REPORT.TXT", "MAS.DAT", false},
      {"SELL_REP.TXT", "ALL_SELL.TXT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + (c.hard ? " hard link to " : " symbolic link to ") + c.target);
    std::filesystem::remove(c.output);
    WriteFileBytes(c.target, "the book's bytes");
    if (c.hard)
      std::filesystem::create_hard_link(c.target, c.output);
    else
      std::filesystem::create_symlink(c.target, c.output);
    EXPECT_TRUE(IsAnotherNameOfAKnownFile(c.output));
    FileHandle h = 1234;
    EXPECT_FALSE(FileCreateOutput(h, c.output));
    EXPECT_FALSE(FileOpenOutput(h, c.output));
    EXPECT_EQ(h, 1234);
    EXPECT_EQ(ReadFileBytes(c.target), "the book's bytes");
    std::filesystem::remove(c.output);
    std::filesystem::remove(c.target);
  }
}

TEST_F(FileServicesTest, AnOutputFileLinkedToAFileOfItsOwnIsWritten) {
  std::filesystem::create_directory("elsewhere");
  WriteFileBytes("elsewhere/report.txt", "old");
  WriteFileBytes("SELL1.BAS", "sales");
  std::filesystem::create_symlink("elsewhere/report.txt", "ALL_SELL.TXT");
  std::filesystem::create_symlink("elsewhere/new.dat", "MAS.DAT");  // not there yet
  EXPECT_FALSE(IsAnotherNameOfAKnownFile("ALL_SELL.TXT"));
  for (const char* name : {"ALL_SELL.TXT", "MAS.DAT", "SELLSMEN.HLP"}) {
    SCOPED_TRACE(name);
    FileHandle h = kNoFile;
    ASSERT_TRUE(FileCreateOutput(h, name));
    EXPECT_TRUE(FileWrite(h, 3, "new"));
    FileClose(h);
  }
  EXPECT_EQ(ReadFileBytes("elsewhere/report.txt"), "new");
  EXPECT_EQ(ReadFileBytes("elsewhere/new.dat"), "new");
  EXPECT_EQ(ReadFileBytes("SELLSMEN.HLP"), "new");
  EXPECT_EQ(ReadFileBytes("SELL1.BAS"), "sales");
}

// The output opened to be written over keeps its bytes (or is made); a
// renaming finds its file in any letter case, replaces a file of the new
// name, and leaves open handles on their files.  Each is one write of the
// seam, and a failed one changes nothing.
TEST_F(FileServicesTest, AnOutputWrittenOverInPlaceAndRenamed) {
  WriteFileBytes("all_sell.txt", "0123456789");
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpenOutput(h, "ALL_SELL.TXT"));
  EXPECT_EQ(FileSize(h), 10u);
  FileSeek(h, 0);
  EXPECT_TRUE(FileWrite(h, 3, "abc"));
  WriteFileBytes("ALL_SELL.NEW", "a file in the way");
  EXPECT_TRUE(FileRename("ALL_SELL.TXT", "ALL_SELL.NEW"));
  EXPECT_FALSE(FileExists("ALL_SELL.TXT"));
  EXPECT_TRUE(FileTruncate(h, 5));  // the handle follows its file
  FileClose(h);
  EXPECT_EQ(ReadFileBytes("ALL_SELL.NEW"), "abc34");
  ASSERT_TRUE(FileOpenOutput(h, "AGING.TXT"));  // made when missing
  FileClose(h);
  EXPECT_EQ(ReadFileBytes("AGING.TXT"), "");

  ResetFileFaults();
  FileFaults().failWriteAt = 2;
  EXPECT_TRUE(FileRename("all_sell.new", "ALL_SELL.TXT"));
  EXPECT_FALSE(FileRename("ALL_SELL.TXT", "SELL_REP.TXT"));
  EXPECT_TRUE(FileOpenOutput(h, "REPORT.TXT"));
  EXPECT_EQ(FileFaults().writes, 3);
  FileClose(h);
  EXPECT_FALSE(FileExists("SELL_REP.TXT"));
  ResetFileFaults();
  FileFaults().failWriteAt = 1;
  EXPECT_FALSE(FileOpenOutput(h, "SELL_REP.TXT"));
  EXPECT_EQ(h, kNoFile);
  EXPECT_FALSE(FileExists("SELL_REP.TXT"));
  EXPECT_EQ(ReadFileBytes("ALL_SELL.TXT"), "abc34");
  EXPECT_FALSE(FileExists("ALL_SELL.NEW"));
  EXPECT_FALSE(FileRename("MISSING.TXT", "AGING.TXT"));
  EXPECT_FALSE(FileRename("ALL_SELL.TXT", "sub/x"));
  EXPECT_EQ(ReadFileBytes("AGING.TXT"), "");
}

// The sync of the directory's names in two halves: Begin is the seam's one
// write (a failed one begins nothing), the power-loss model hears of the
// names made durable only at End, once, and not at all after a crash.
int g_directorySyncs = 0;
void CountDirectorySyncs(const FileChange& c) {
  if (c.kind == FileChange::DirectorySynced) ++g_directorySyncs;
}

TEST_F(FileServicesTest, ADirectorySyncInTwoHalves) {
  struct Case {
    const char* what;
    long failWriteAt, crashAfterWrite;
    bool begun, ended;
  } const cases[] = {
      {"clean", 0, 0, true, true},
      {"its write failed", 1, 0, false, true},
      {"a crash after it", 0, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool free : {false, true}) {
      ResetFileFaults();
      g_directorySyncs = 0;
      FileFaults().observer = CountDirectorySyncs;
      FileFaults().syncsFree = free;
      FileFaults().failWriteAt = c.failWriteAt;
      FileFaults().crashAfterWrite = c.crashAfterWrite;
      DirectorySync sync;
      EXPECT_EQ(sync.Begin(), c.begun);
      EXPECT_EQ(FileFaults().writes, 1);
      FileHandle h = kNoFile;
      FileCreate(h, "T.DAT");  // the second write
      FileClose(h);
      EXPECT_EQ(g_directorySyncs, 0) << "told before End";
      EXPECT_EQ(sync.End(), c.ended);
      EXPECT_EQ(g_directorySyncs, c.begun && c.ended ? 1 : 0);
      EXPECT_TRUE(sync.End()) << "a second End";
      EXPECT_EQ(g_directorySyncs, c.begun && c.ended ? 1 : 0);
    }
  }
  ResetFileFaults();
}

// Sizes and positions past 4 GiB (a sparse file: no disk space is used).
TEST_F(FileServicesTest, SizesAndPositionsPassFourGibibytes) {
  const uint64_t size = (uint64_t{5} << 30) + 70;
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileCreate(h, "SELL1.BAS"));
  ASSERT_EQ(ftruncate(h, static_cast<off_t>(size)), 0);
  EXPECT_EQ(FileSize(h), size);
  FileSeek(h, size - 70);
  EXPECT_EQ(FilePosition(h), size - 70);
  EXPECT_TRUE(FileWrite(h, 4, "last"));
  EXPECT_EQ(FilePosition(h), size - 66);
  SequentialReader reader;
  reader.Start(h, size - 70);
  char buf[70];
  EXPECT_TRUE(reader.Read(buf, 70));
  EXPECT_EQ(std::string(buf, 4), "last");
  EXPECT_EQ(reader.Position(), size);
  EXPECT_FALSE(reader.Read(buf, 1));
  FileClose(h);
}

}  // namespace
}  // namespace debitor
