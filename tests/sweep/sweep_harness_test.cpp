// The failure-and-crash sweep itself, over operations whose reads and writes
// are known: every fault point from the first on is reached, each kind ends
// with its fault-free run, the runs are counted as they were made; a sweep
// whose operation does not repeat itself fails; and the power cut leaves each
// file and name exactly as the model of the disk says.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/file_services.h"
#include "support/machine.h"
#include "support/sweep.h"

namespace debitor::test {
namespace {

class SweepHarness : public MachineTest {};

// Two reads (the open and one read) and three writes.
bool KnownOperation() {
  FileHandle in = kNoFile, out = kNoFile;
  if (!FileOpenRead(in, "IN.DAT")) return false;
  char bytes[4];
  const bool read = FileRead(in, 4, bytes);
  FileClose(in);
  if (!read) return false;
  if (!FileCreate(out, "OUT.DAT")) return false;
  const bool written = FileWrite(out, 4, bytes) && FileSync(out);
  FileClose(out);
  return written;
}

TEST_F(SweepHarness, EveryPointOfEveryKindIsReachedFromTheFirstAndEachKindEndsClean) {
  std::map<SweepFault, std::vector<SweepRun>> seen;
  SweepCounts counts = Sweep(
      [] {
        WriteFileBytes("IN.DAT", "data");
        std::filesystem::remove("OUT.DAT");
      },
      KnownOperation, [&](const SweepRun& run) { seen[run.fault].push_back(run); });
  EXPECT_EQ(counts.reads, 2);
  EXPECT_EQ(counts.writes, 3);
  EXPECT_EQ(counts.kinds, 9);
  EXPECT_EQ(counts.faulted, 2 + 8 * 3);
  EXPECT_EQ(counts.runs, counts.faulted + 9);
  const SweepFault kinds[] = {SweepFault::FailRead,      SweepFault::FailWrite, SweepFault::TornWrite,
                              SweepFault::FullDisk,      SweepFault::Crash,     SweepFault::TornCrash,
                              SweepFault::PowerLoss,     SweepFault::PowerLossHalf, SweepFault::PowerLossKept};
  ASSERT_EQ(seen.size(), 9u);
  for (SweepFault kind : kinds) {
    SCOPED_TRACE(SweepFaultName(kind));
    const std::vector<SweepRun>& runs = seen[kind];
    const size_t points = kind == SweepFault::FailRead ? 2 : 3;
    ASSERT_EQ(runs.size(), points + 1);
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].n, static_cast<long>(i + 1));
      EXPECT_EQ(runs[i].reached, i < points);
      // Only the crash at the last write (the sync) lets the operation end well.
      const bool last = StopsTheProcess(kind) && i + 1 == points;
      EXPECT_EQ(runs[i].succeeded, i == points || last) << runs[i].Name();
      EXPECT_EQ(runs[i].crashed(), StopsTheProcess(kind) && i < points);
    }
  }
}

// An operation that writes once more on its first call only.
int g_calls = 0;
bool Changeable() {
  FileHandle out = kNoFile;
  if (!FileCreate(out, "OUT.DAT")) return false;
  bool ok = FileWrite(out, 1, "a") && (++g_calls > 1 || FileWrite(out, 1, "b"));
  FileClose(out);
  return ok;
}

TEST_F(SweepHarness, AnOperationThatDoesNotRepeatItselfFailsTheSweep) {
  SweepOptions only;
  only.failReads = only.tornWrites = only.fullDisk = only.crashes = only.tornCrashes = only.powerLoss = false;
  g_calls = 0;
  EXPECT_NONFATAL_FAILURE(Sweep([] {}, Changeable, [](const SweepRun&) {}, only),
                          "the faulted runs did not reach every write of the clean run");
}

// The steps, each a write of the seam but the open; after a crash at the
// last, what each kind leaves of every file of the directory (absent: not in
// the map).
using Files = std::map<std::string, std::string>;

Files Directory() {
  Files files;
  for (const auto& e : std::filesystem::directory_iterator("."))
    files[e.path().filename().string()] = ReadFileBytes(e.path().filename().string());
  return files;
}

void Steps() {
  FileHandle a = kNoFile, b = kNoFile, d = kNoFile;
  FileOpen(a, "A");
  FileWriteBlock(a, 3, "NEW");  //  1  A "NEW-a"
  FileSync(a);                  //  2  A durable
  FileSeekEnd(a);
  FileWriteBlock(a, 2, "XY");   //  3  A "NEW-aXY"
  FileSeek(a, 0);
  FileWriteBlock(a, 1, "Z");    //  4  A "ZEW-aXY"
  FileCreateNew(b, "B");        //  5
  FileWriteBlock(b, 2, "bb");   //  6  B "bb", never synced
  FileSyncDirectory();          //  7  the name B durable
  FileDelete("C");              //  8  not made durable
  FileCreate(d, "D");           //  9
  FileWriteBlock(d, 1, "d");    // 10
  FileTruncate(a, 2);           // 11  A "ZE": the crash
  FileClose(a);
  FileClose(b);
  FileClose(d);
}

TEST_F(SweepHarness, APowerCutLeavesWhatWasMadeDurableAndAPrefixOfTheRest) {
  struct Case {
    SweepFault fault;
    Files after;
  } cases[] = {
      {SweepFault::Crash, {{"A", "ZE"}, {"B", "bb"}, {"D", "d"}}},
      {SweepFault::PowerLoss, {{"A", "NEW-a"}, {"B", ""}, {"C", "old-c"}}},
      // A keeps two of its three later steps, B its one.
      {SweepFault::PowerLossHalf, {{"A", "ZEW-aXY"}, {"B", "bb"}, {"C", "old-c"}}},
      {SweepFault::PowerLossKept, {{"A", "ZE"}, {"B", "bb"}, {"C", "old-c"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SweepFaultName(c.fault));
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
    WriteFileBytes("A", "old-a");
    WriteFileBytes("C", "old-c");
    ResetFileFaults();
    PlantFault(c.fault, 11);
    Steps();
    EXPECT_EQ(FileFaults().writes, 11);
    EXPECT_TRUE(FileFaults().crashed);
    CutPowerIfPlanned();
    ResetFileFaults();
    EXPECT_EQ(Directory(), c.after);
  }
  // Without a crash the power stays on: nothing is put back.
  for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
  WriteFileBytes("A", "old-a");
  WriteFileBytes("C", "old-c");
  ResetFileFaults();
  PlantFault(SweepFault::PowerLoss, 12);
  Steps();
  CutPowerIfPlanned();
  ResetFileFaults();
  EXPECT_EQ(Directory(), (Files{{"A", "ZE"}, {"B", "bb"}, {"D", "d"}}));
}

// A name synced while it stood for one file keeps that file's bytes after
// the cut, even when the name was removed and made again since.
TEST_F(SweepHarness, APowerCutBringsBackTheFileANameStoodForWhenLastSynced) {
  WriteFileBytes("T", "first");
  ResetFileFaults();
  PlantFault(SweepFault::PowerLossKept, 3);
  FileHandle h = kNoFile;
  FileDelete("T");                 // 1
  FileCreateNew(h, "T");           // 2
  FileWriteBlock(h, 6, "second");  // 3: the crash
  FileClose(h);
  EXPECT_EQ(ReadFileBytes("T"), "second");
  CutPowerIfPlanned();
  ResetFileFaults();
  EXPECT_EQ(ReadFileBytes("T"), "first");
}

// In a directory other than the current one, met when a name in it first
// changes: a file written aside and renamed there is at its name after the
// cut only once that directory was synced; a removal there only once it was
// synced again; and the current directory keeps what it made durable.
TEST_F(SweepHarness, APowerCutPutsBackEachDirectoryTheFileServicesChangedANameIn) {
  auto sub = [] {
    Files files;
    for (const auto& e : std::filesystem::directory_iterator("sub"))
      files[e.path().filename().string()] = ReadFileBytes(e.path().string());
    return files;
  };
  const struct Case {
    long crashAt;
    Files sub;
    Files here;
  } cases[] = {
      {4, {{"OLD", "old"}}, {{"H", "here"}}},                      // the rename: undone
      {5, {{"OLD", "old"}, {"X", "new"}}, {{"H", "here"}}},        // the directory synced
      {6, {{"OLD", "old"}, {"X", "new"}}, {{"H", "here"}}},        // the removal: undone
      {7, {{"X", "new"}}, {{"H", "here"}}},                        // synced again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("power loss " + std::to_string(c.crashAt));
    std::filesystem::remove_all("sub");
    std::filesystem::create_directory("sub");
    WriteFileBytes("sub/OLD", "old");
    WriteFileBytes("H", "here");
    ResetFileFaults();
    PlantFault(SweepFault::PowerLoss, c.crashAt);
    FileHandle h = kNoFile;
    EXPECT_EQ(FileCreateAside(h, "sub/.X.new"), true);  // 1
    FileWriteBlock(h, 3, "new");                         // 2
    FileSync(h);                                         // 3
    FileClose(h);
    FileRenamePath("sub/.X.new", "sub/X");  // 4
    FileSyncDirectoryAt("sub");             // 5
    FileDeletePath("sub/OLD");              // 6
    FileSyncDirectoryAt("sub");             // 7
    EXPECT_TRUE(FileFaults().crashed);
    CutPowerIfPlanned();
    ResetFileFaults();
    EXPECT_EQ(sub(), c.sub);
    Files here = Directory();
    here.erase("sub");
    EXPECT_EQ(here, c.here);
  }
}

}  // namespace
}  // namespace debitor::test
