// The locks on the books: the interactive hold, reached through every name of
// a book file; the change lock that every change takes and the read guard of
// the readers, which wait for each other within their bounds; the safety copy
// of a cut-off change told to a reader.  Locks of two open file descriptions
// conflict within one process as between two, so one process shows them.
#include "files/book_locks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "files/safe_rewrite.h"
#include "support/machine.h"

namespace debitor {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;
namespace fs = std::filesystem;

class BookLocksTest : public test::MachineTest {
 protected:
  // A second data directory beside the test's own, made the current one
  // for the call.
  template <typename F>
  auto InOther(F f) {
    const fs::path here = fs::current_path();
    fs::current_path(other);
    auto r = f();
    fs::current_path(here);
    return r;
  }
  void SetUp() override { fs::create_directory(other); }
  fs::path other = fs::current_path() / "other";
};

TEST_F(BookLocksTest, ASecondHoldIsRefusedThroughEveryNameOfTheBook) {
  WriteFileBytes("SELL1.BAS", std::string(70, 'a'));
  WriteFileBytes("towar.dic", std::string(15, 'b'));
  struct Case {
    const char* name;
    void (*link)(const fs::path& book, const fs::path& there);
  } cases[] = {
      {"the same directory", nullptr},
      {"a symbolic link", [](const fs::path& b, const fs::path& t) { fs::create_symlink(b, t); }},
      {"a hard link", [](const fs::path& b, const fs::path& t) { fs::create_hard_link(b, t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookHolds first;
    ASSERT_EQ(first.TakeAll(), BookHoldResult::Held);
    BookHolds second;
    if (!c.link) {
      EXPECT_EQ(second.TakeAll(), BookHoldResult::InUse);
    } else {
      for (auto& e : fs::directory_iterator(other)) fs::remove(e.path());
      c.link(fs::absolute("towar.dic"), other / "TOWAR.DIC");  // found in any letter case
      EXPECT_EQ(InOther([&] { return second.TakeAll(); }), BookHoldResult::InUse);
    }
    EXPECT_EQ(second.Book(), c.link ? "towar.dic" : "SELL1.BAS");
    EXPECT_EQ(second.Holder(), getpid());  // as the lock table names it
    // Released with the first: the second takes them all.
    first.Release();
    EXPECT_EQ(c.link ? InOther([&] { return second.TakeAll(); }) : second.TakeAll(), BookHoldResult::Held);
  }
  // Books of other files in another directory are not in the way.
  for (auto& e : fs::directory_iterator(other)) fs::remove(e.path());
  WriteFileBytes((other / "towar.dic").string(), "its own");
  BookHolds here, there;
  EXPECT_EQ(here.TakeAll(), BookHoldResult::Held);
  EXPECT_EQ(InOther([&] { return there.TakeAll(); }), BookHoldResult::Held);
}

TEST_F(BookLocksTest, ABookCreatedLaterIsHeldOnCreation) {
  BookHolds holds;
  ASSERT_EQ(holds.TakeAll(), BookHoldResult::Held);  // no book yet
  WriteFileBytes("SELL2.BAS", "");
  HoldCreatedBook("SELL2.BAS");
  fs::create_hard_link("SELL2.BAS", other / "SELL2.BAS");
  BookHolds second;
  EXPECT_EQ(InOther([&] { return second.TakeAll(); }), BookHoldResult::InUse);
  EXPECT_EQ(second.Book(), "SELL2.BAS");
}

TEST_F(BookLocksTest, TheHoldDoesNotStopReadersOrChanges) {
  WriteFileBytes("SELL1.BAS", std::string(140, 'a'));
  BookHolds holds;
  ASSERT_EQ(holds.TakeAll(), BookHoldResult::Held);
  BookReadGuard reader;
  EXPECT_EQ(reader.Take({"SELL1.BAS"}, 0), BookReadResult::Held);
  reader.Release();
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "SELL1.BAS"));
  EXPECT_EQ(ChangeRecords(h, "SELL1.BAS", RecordChange{70, 0, -1, nullptr}), ChangeResult::Done);
  FileClose(h);
  EXPECT_EQ(ReadFileBytes("SELL1.BAS"), std::string(70, 'a'));
}

TEST_F(BookLocksTest, AReaderWaitsForAChangeUpToItsTimeout) {
  WriteFileBytes("SELL1.BAS", std::string(70, 'a'));
  WriteFileBytes("SELL2.BAS", std::string(70, 'b'));
  FileHandle writer = kNoFile;
  ASSERT_TRUE(FileOpen(writer, "SELL2.BAS"));
  BookChangeLock change;
  ASSERT_TRUE(change.Take(writer, 0));
  EXPECT_TRUE(BookChangeInProgress("SELL2.BAS"));
  EXPECT_FALSE(BookChangeInProgress("SELL1.BAS"));

  BookReadGuard reader;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(reader.Take({"SELL1.BAS", "SELL2.BAS"}, 150), BookReadResult::Busy);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));  // (whole milliseconds)
  EXPECT_EQ(reader.Book(), "SELL2.BAS");
  // Nothing is kept on a refusal: a change of the first book goes ahead.
  BookChangeLock first;
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "SELL1.BAS"));
  EXPECT_TRUE(first.Take(h, 0));
  first.Release();
  FileClose(h);

  // The change ends while the reader waits: the reader goes on.
  std::thread ends([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    change.Release();
  });
  EXPECT_EQ(reader.Take({"SELL1.BAS", "SELL2.BAS"}, 5000), BookReadResult::Held);
  ends.join();
  EXPECT_FALSE(BookChangeInProgress("SELL2.BAS"));
  FileClose(writer);
}

TEST_F(BookLocksTest, AChangeWaitsForTheReaderWithinItsBoundThenChangesNothing) {
  const std::string before = std::string(70, 'a') + std::string(70, 'b');
  WriteFileBytes("SELL1.BAS", before);
  const std::string record(70, 'n');
  auto change = [&] {
    FileHandle h = kNoFile;
    if (!FileOpen(h, "SELL1.BAS")) return ChangeResult::Failed;
    ChangeResult r = ChangeRecords(h, "SELL1.BAS", RecordChange{70, -1, 0, record.data()});
    FileClose(h);
    return r;
  };
  BookReadGuard reader;
  ASSERT_EQ(reader.Take({"SELL1.BAS"}), BookReadResult::Held);
  // Past the bound: refused before anything is written.
  FileFaults().changeWaitMs = 150;
  EXPECT_EQ(change(), ChangeResult::Failed);
  EXPECT_EQ(ReadFileBytes("SELL1.BAS"), before);
  EXPECT_FALSE(fs::exists("SELL1.BAS.undo"));
  EXPECT_EQ(FileFaults().writes, 0);
  // A reader that finishes within the bound is waited for.
  FileFaults().changeWaitMs = 5000;
  std::thread reads([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    reader.Release();
  });
  EXPECT_EQ(change(), ChangeResult::Done);
  reads.join();
  EXPECT_EQ(ReadFileBytes("SELL1.BAS"), record + before);
  // A reader that comes while the change holds its lock waits for it
  // (recovery takes the lock too): seen through the guard's timeout.
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "SELL1.BAS"));
  BookChangeLock held;
  ASSERT_TRUE(held.Take(h));
  EXPECT_EQ(reader.Take({"SELL1.BAS"}, 50), BookReadResult::Busy);
  held.Release();
  FileClose(h);
}

TEST_F(BookLocksTest, AReaderIsToldOfAChangeThatACrashCutOff) {
  const std::string before = std::string(70, 'a') + std::string(70, 'b');
  WriteFileBytes("SELL1.BAS", before);
  const std::string record(70, 'n');
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "SELL1.BAS"));
  FileFaults().crashAfterWrite = 6;  // the rewrite's first block
  EXPECT_EQ(ChangeRecords(h, "SELL1.BAS", RecordChange{70, -1, 0, record.data()}), ChangeResult::Failed);
  FileClose(h);
  ResetFileFaults();
  ASSERT_TRUE(fs::exists("SELL1.BAS.undo"));

  BookReadGuard reader;
  EXPECT_EQ(reader.Take({"SELL2.BAS", "SELL1.BAS"}, 0), BookReadResult::RecoveryPending);
  EXPECT_EQ(reader.Book(), "SELL1.BAS");
  // Through a symbolic link from another directory too.
  fs::create_symlink(fs::absolute("SELL1.BAS"), other / "SELL1.BAS");
  EXPECT_EQ(InOther([&] { return reader.Take({"SELL1.BAS"}, 0); }), BookReadResult::RecoveryPending);
  // Once recovered, the book is read as it was.
  EXPECT_EQ(RecoverChange("SELL1.BAS", 70), RecoveryResult::Undone);
  EXPECT_EQ(reader.Take({"SELL1.BAS"}, 0), BookReadResult::Held);
  EXPECT_EQ(ReadFileBytes("SELL1.BAS"), before);
}

TEST_F(BookLocksTest, MissingBooksAreNotGuardedAndOthersThatCannotBeOpenedFail) {
  BookReadGuard reader;
  EXPECT_EQ(reader.Take({"SELL1.BAS", "salesmen.dic"}, 0), BookReadResult::Held);
  fs::create_directory("SELL2.BAS");
  EXPECT_EQ(reader.Take({"SELL1.BAS", "SELL2.BAS"}, 0), BookReadResult::Failed);
  EXPECT_EQ(reader.Book(), "SELL2.BAS");
}

}  // namespace
}  // namespace debitor
