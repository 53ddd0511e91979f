// Snapshots of the books: made, read back, listed, restored byte for byte,
// the days and months kept, and the sweep of a snapshot under every fault.
#include "upkeep/backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "changelog/change_log.h"
#include "files/file_services.h"
#include "files/safe_rewrite.h"
#include "support/machine.h"
#include "support/sweep.h"

namespace debitor {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::Sweep;
using test::SweepRun;
using test::WriteFileBytes;

class BackupTest : public test::MachineTest {
 protected:
  void Books() { MakeBooks(); }
  void MakeBooks() {
    std::string sales;
    for (int i = 0; i < 300; ++i) sales += std::string(70, static_cast<char>('A' + i % 26));
    WriteFileBytes("SELL1.BAS", sales);
    WriteFileBytes("salesmen.dic", std::string(15 * 3, '\x8f'));  // CP866 bytes kept as they are
    // A change log of two entries, with the dictionary as it ends.
    FileHandle h = kNoFile;
    ASSERT_TRUE(FileOpen(h, "salesmen.dic"));
    const std::string word(15, '\x90');
    EXPECT_EQ(ChangeBook(h, "salesmen.dic", RecordChange{15, -1, 3, word.data()}), ChangeResult::Done);
    EXPECT_EQ(ChangeBook(h, "salesmen.dic", RecordChange{15, 3, 0, word.data()}), ChangeResult::Done);
    FileClose(h);
  }
  static std::set<std::string> Names() {
    std::set<std::string> names;
    if (fs::exists(kBackupDir))
      for (const auto& e : fs::directory_iterator(kBackupDir)) names.insert(e.path().filename().string());
    return names;
  }
};

TEST_F(BackupTest, ASnapshotIsListedAndRestoredByteForByte) {
  Books();
  ASSERT_EQ(MakeSnapshot("2026-12-30"), SnapshotResult::Made);
  EXPECT_TRUE(HasSnapshot("2026-12-30"));
  EXPECT_FALSE(fs::exists(kBackupTemp));
  std::vector<SnapshotInfo> all;
  ASSERT_TRUE(ListSnapshots(all));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].Name, "books-2026-12-30.tar.zst");
  EXPECT_EQ(all[0].Date, "2026-12-30");
  EXPECT_GT(all[0].Size, 0u);
  EXPECT_LT(all[0].Size, 300u * 70u);  // compressed
  const std::vector<std::pair<std::string, uint64_t>> counts = {
      {"SELL1.BAS", 300}, {"salesmen.dic", 4}, {"CHANGES.LOG", 2}};
  EXPECT_EQ(all[0].Counts, counts);

  std::string error;
  ASSERT_TRUE(RestoreSnapshot("books-2026-12-30.tar.zst", "restored", error)) << error;
  for (const char* f : {"SELL1.BAS", "salesmen.dic", "CHANGES.LOG"})
    EXPECT_EQ(ReadFileBytes(std::string("restored/") + f), ReadFileBytes(f)) << f;
  EXPECT_FALSE(fs::exists("restored/SELL2.BAS"));  // not there, not made
  // A directory that holds books is refused, and nothing in it changes.
  WriteFileBytes("restored/SELL1.BAS", "mine");
  EXPECT_FALSE(RestoreSnapshot("books-2026-12-30.tar.zst", "restored", error));
  EXPECT_NE(error.find("holds books already"), std::string::npos) << error;
  EXPECT_EQ(ReadFileBytes("restored/SELL1.BAS"), "mine");
  EXPECT_FALSE(RestoreSnapshot("books-2026-12-31.tar.zst", "elsewhere", error));
  EXPECT_FALSE(fs::exists("elsewhere"));

  // The same day again replaces it; the books as they are now.
  WriteFileBytes("salesmen.dic", std::string(15, 'x'));
  ASSERT_EQ(MakeSnapshot("2026-12-30"), SnapshotResult::Made);
  ASSERT_TRUE(ListSnapshots(all));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].Counts[1], (std::pair<std::string, uint64_t>{"salesmen.dic", 1}));
}

TEST_F(BackupTest, ThirtyDaysAndTwelveMonthsAreKept) {
  Books();
  FileFaults().syncsFree = true;
  std::vector<std::string> days;
  for (int m = 1; m <= 12; ++m) days.push_back("2025-" + std::string(m < 10 ? "0" : "") + std::to_string(m) + "-15");
  for (int d = 1; d <= 30; ++d) days.push_back("2026-11-" + std::string(d < 10 ? "0" : "") + std::to_string(d));
  for (int d = 1; d <= 10; ++d) days.push_back("2026-12-" + std::string(d < 10 ? "0" : "") + std::to_string(d));
  for (const std::string& d : days) ASSERT_EQ(MakeSnapshot(d), SnapshotResult::Made) << d;
  std::set<std::string> kept = Names();
  std::set<std::string> want;
  // The 30 latest days: 10 of December, 20 of November.
  for (int d = 1; d <= 10; ++d) want.insert("books-2026-12-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + ".tar.zst");
  for (int d = 11; d <= 30; ++d) want.insert("books-2026-11-" + std::to_string(d) + ".tar.zst");
  // The latest of each of the 12 latest months: December and November 2026 (among
  // the days already), then 2025-12 back to 2025-03.
  for (int m = 3; m <= 12; ++m) want.insert("books-2025-" + std::string(m < 10 ? "0" : "") + std::to_string(m) + "-15.tar.zst");
  EXPECT_EQ(kept, want);
}

// Under every fault, over no snapshots, over an earlier snapshot of the same
// day, and over 30 days kept (the new day prunes the oldest): every snapshot
// in backup/ is whole (an earlier one byte for byte, or the new one giving
// the books back); the day's earlier snapshot is never lost, nor replaced but
// by the new one; a snapshot answered made is there after a power cut too;
// an old one is pruned only once the new one is there; the books untouched.
TEST_F(BackupTest, SweepOfASnapshot) {
  Books();
  const std::string sales = ReadFileBytes("SELL1.BAS"), names = ReadFileBytes("salesmen.dic");
  const std::string log = ReadFileBytes("CHANGES.LOG");
  // An earlier snapshot, of other books: its bytes stand for every earlier one.
  WriteFileBytes("SELL1.BAS", sales.substr(0, 70));
  ASSERT_EQ(MakeSnapshot("2026-01-01"), SnapshotResult::Made);
  const std::string earlier = ReadFileBytes(std::string(kBackupDir) + "/books-2026-01-01.tar.zst");
  ASSERT_FALSE(earlier.empty());
  auto day = [](int month, int d) {
    char text[16];
    std::snprintf(text, sizeof text, "2026-%02d-%02d", month, d);
    return std::string(text);
  };
  struct Case {
    const char* name;
    std::vector<std::string> before;  // the days of backup/ (none: no backup/ at all)
    std::string date;                 // the new snapshot's
    std::string pruned;               // the day the new one prunes, if any
  };
  std::vector<Case> cases = {{"no backup/", {}, "2026-12-30", ""},
                             {"the same day's earlier snapshot", {"2026-12-29", "2026-12-30"}, "2026-12-30", ""},
                             {"thirty days kept", {}, "2026-12-30", "2026-11-01"}};
  for (int d = 1; d <= 30; ++d) cases[2].before.push_back(day(11, d));
  auto path = [](const std::string& date) { return std::string(kBackupDir) + "/books-" + date + ".tar.zst"; };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int restoredRuns = 0;
    auto counts = Sweep(
        [&] {
          fs::remove_all(kBackupDir);
          fs::remove_all("restored");
          if (!c.before.empty()) fs::create_directory(kBackupDir);
          for (const std::string& d : c.before) WriteFileBytes(path(d), earlier);
          WriteFileBytes("SELL1.BAS", sales);
          WriteFileBytes("salesmen.dic", names);
          WriteFileBytes("CHANGES.LOG", log);
        },
        [&] { return MakeSnapshot(c.date) == SnapshotResult::Made; },
        [&](const SweepRun& run) {
          EXPECT_EQ(ReadFileBytes("SELL1.BAS"), sales);
          EXPECT_EQ(ReadFileBytes("salesmen.dic"), names);
          // The new snapshot: there whole, or not at all (or the earlier one
          // of its day as it was).
          bool made = false;
          if (HasSnapshot(c.date) && ReadFileBytes(path(c.date)) != earlier) {
            std::string error;
            ASSERT_TRUE(RestoreSnapshot("books-" + c.date + ".tar.zst", "restored", error)) << error;
            EXPECT_EQ(ReadFileBytes("restored/SELL1.BAS"), sales);
            EXPECT_EQ(ReadFileBytes("restored/salesmen.dic"), names);
            EXPECT_EQ(ReadFileBytes("restored/CHANGES.LOG"), log);
            made = true;
            ++restoredRuns;
          }
          if (run.succeeded) {
            EXPECT_TRUE(made) << "a snapshot answered made is not there";
          }
          if (!run.reached) {
            EXPECT_TRUE(run.succeeded);
          }
          // Every earlier one there as it was, but the one pruned after the
          // new one was there, and the one the new one replaced.
          std::set<std::string> want;
          for (const std::string& d : c.before) {
            const bool replaced = d == c.date && made;
            if (d == c.pruned && made && !fs::exists(path(d))) continue;
            if (!replaced) {
              EXPECT_EQ(ReadFileBytes(path(d)), earlier) << d;
            }
            want.insert("books-" + d + ".tar.zst");
          }
          if (made) want.insert("books-" + c.date + ".tar.zst");
          EXPECT_EQ(Names(), want);
          // The next snapshot removes a piece left behind, and is whole.
          ASSERT_EQ(MakeSnapshot("2027-01-15"), SnapshotResult::Made);
          EXPECT_FALSE(fs::exists(kBackupTemp));
        },
        [] {
          test::SweepOptions o;
          o.limit = 5000;
          return o;
        }());
    EXPECT_GT(counts.faulted, 10);
    EXPECT_GT(restoredRuns, 0);
    // Made aside in one write of the archive and synced (then read back);
    // backup/ made when missing, its name made durable; the snapshot moved
    // into it, and both directories made durable; the pruning, a removal
    // made durable, when there is one.
    EXPECT_EQ(counts.writes, 3 + (c.before.empty() ? 1 : 0) + 1 + 3 + (c.pruned.empty() ? 0 : 2));
  }
}

}  // namespace
}  // namespace debitor
