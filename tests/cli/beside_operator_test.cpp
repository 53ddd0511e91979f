// The commands beside an operator working in the same books: a change in
// progress is waited for (and given up after 10 s), a change the operator
// makes while an answer is still being written goes through at once, and a
// change that a crash cut off is seen undone, as the next start will undo it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixture.h"
#include "files/book_locks.h"
#include "files/file_services.h"
#include "files/safe_rewrite.h"
#include "support/sweep.h"

namespace debitor::test {
namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string Records(int first, int count) {
  std::string bytes;
  for (int i = first; i < first + count; ++i)
    bytes += CliRecord("01.02.24", "N" + std::to_string(i), "Петров", "Гвозди", std::to_string(i) + ".00");
  return bytes;
}

// The documents of an export's CSV, in order.
std::vector<std::string> Documents(const std::string& csv) {
  std::vector<std::string> docs;
  size_t at = csv.find('\n');
  while (at != std::string::npos && at + 1 < csv.size()) {
    size_t end = csv.find('\n', at + 1);
    std::string row = csv.substr(at + 1, end - at - 1);
    size_t first = row.find(','), second = row.find(',', first + 1);
    docs.push_back(row.substr(first + 1, second - first - 1));
    at = end;
  }
  return docs;
}

class BesideOperator : public CliTest {
 protected:
  // The file services work in the current directory: the data directory.
  void InData() { std::filesystem::current_path(data); }
  ~BesideOperator() override { std::filesystem::current_path(dir); }
};

TEST_F(BesideOperator, AChangeInProgressIsWaitedFor) {
  Book("SELL1.BAS", Records(1, 3));
  Book("salesmen.dic", CliField("Петров", 15));
  InData();
  // The books copied (an export, a report's txt) and read where they are
  // (a report's table).
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"export", "sales", "--format", "csv"},
       "date,document,customer,item,amount\n2024-02-01,N1,Петров,Гвозди,1.00\n"
       "2024-02-01,N2,Петров,Гвозди,2.00\n2024-02-01,N3,Петров,Гвозди,3.00\n"},
      {{"report", "all-customers", "--format", "csv"},
       "customer,in_dictionary,opening,debit,credit,closing\nПетров,1,0.00,6.00,0.00,6.00\n"},
      {{"report", "customer", "петров", "--format", "csv"},
       "customer,in_dictionary,opening,debit,credit,closing\nПетров,1,0.00,6.00,0.00,6.00\n"},
  };
  for (const Case& c : cases) {
    FileHandle book = kNoFile;
    ASSERT_TRUE(FileOpen(book, "SELL1.BAS"));
    BookChangeLock change;
    ASSERT_TRUE(change.Take(book));
    // The change ends 600 ms after the command started.
    Clock::time_point start = Clock::now();
    std::thread operatorThread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      change.Release();
    });
    CliResult r = Run(c.args);
    long long took = MsSince(start);
    operatorThread.join();
    FileClose(book);
    EXPECT_EQ(r.code, 0) << c.args[0] << ": " << r.err;
    EXPECT_GE(took, 600) << c.args[0];
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(BesideOperator, AChangeThatDoesNotEndIsGivenUpAfterTenSeconds) {
  Book("SELL1.BAS", Records(1, 3));
  InData();
  FileHandle book = kNoFile;
  ASSERT_TRUE(FileOpen(book, "SELL1.BAS"));
  BookChangeLock change;
  ASSERT_TRUE(change.Take(book));
  Clock::time_point start = Clock::now();
  CliResult r = Run({"export", "sales", "--format", "csv", "--output", "out.csv"});
  long long took = MsSince(start);
  change.Release();
  FileClose(book);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "debitor: a change of SELL1.BAS in " + data.string() +
                       " is in progress and did not end within 10 s; try again\n");
  EXPECT_GE(took, 10000);
  EXPECT_LT(took, 13000);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
}

// The answer is held up by a reader that does not read; the operator's
// change must not wait for it, and the answer is the books as they were.
// An export copies the books, a report's table reads them in place.
TEST_F(BesideOperator, AChangeDuringALongAnswerGoesThroughAtOnce) {
  const int count = 50000, customers = 20000;
  std::string dictionary, sales;
  for (int i = 1; i <= customers; ++i) {
    std::string name = "Покуп " + std::to_string(i);
    dictionary += CliField(name, 15);
    sales += CliRecord("01.02.24", "D", name, "x", "1.00");
  }
  struct Case {
    std::vector<std::string> args;
    std::string sales;
    size_t rows;          // of the answer, as the books were before the change
    std::string first;    // its first row's first field
  } cases[] = {
      {{"export", "sales", "--format", "csv"}, Records(1, count), count, "2024-02-01"},
      {{"report", "all-customers", "--format", "csv"}, sales, customers, "Покуп 1"},
  };
  for (const Case& c : cases) {
    Book("SELL1.BAS", c.sales);
    Book("salesmen.dic", dictionary);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      setenv("TMPDIR", tmp.c_str(), 1);
      std::vector<std::string> args = {DEBITOR_BINARY, "--data", data.string()};
      args.insert(args.end(), c.args.begin(), c.args.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(DEBITOR_BINARY, argv.data());
      _exit(127);
    }
    close(out[1]);
    // The first bytes of the answer: the books are read by then.
    pollfd p{out[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 30000), 1);

    InData();
    FileHandle book = kNoFile;
    ASSERT_TRUE(FileOpen(book, "SELL1.BAS"));
    RecordChange remove;
    remove.recordSize = 70;
    remove.deleteAt = 0;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(ChangeRecords(book, "SELL1.BAS", remove), ChangeResult::Done) << c.args[0];
    long long took = MsSince(start);
    FileClose(book);
    std::filesystem::current_path(dir);
    EXPECT_LT(took, 2000) << c.args[0];
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << c.args[0] << ": the answer was complete before the change";

    std::string csv;
    char buffer[65536];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) csv.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.args[0];
    EXPECT_EQ(static_cast<size_t>(std::count(csv.begin(), csv.end(), '\n')), c.rows + 1) << c.args[0];
    size_t second = csv.find('\n') + 1;
    EXPECT_EQ(csv.substr(second, csv.find(',', second) - second), c.first) << c.args[0];
    EXPECT_EQ(Bytes(data / "SELL1.BAS").size(), c.sales.size() - 70) << c.args[0];
  }
}

// A change of the book cut off at every point by a crash: the command shows
// the records as before the change while its safety copy is there, and
// either state when it is not, and leaves the data directory as it found it.
TEST_F(BesideOperator, AChangeCutOffByACrashIsSeenUndone) {
  const std::string before = Records(1, 12);
  const std::vector<std::string> beforeDocs = {"N1", "N2", "N3", "N4", "N5", "N6",
                                               "N7", "N8", "N9", "N10", "N11", "N12"};
  std::vector<std::string> afterDocs = beforeDocs;
  afterDocs.erase(afterDocs.begin() + 2);
  InData();
  SweepOptions only;
  only.failReads = only.failWrites = only.tornWrites = only.fullDisk = false;
  long undone = 0;
  SweepCounts counts = Sweep(
      [&] {
        FileDelete("SELL1.BAS.undo");
        WriteFileBytes("SELL1.BAS", before);
        WriteFileBytes("salesmen.dic", CliField("Петров", 15));
      },
      [&] {
        FileHandle book = kNoFile;
        if (!FileOpen(book, "SELL1.BAS")) return false;
        RecordChange remove;
        remove.recordSize = 70;
        remove.deleteAt = 2;
        bool done = ChangeRecords(book, "SELL1.BAS", remove) == ChangeResult::Done;
        FileClose(book);
        return done;
      },
      [&](const SweepRun& run) {
        const bool cutOff = std::filesystem::exists(data / "SELL1.BAS.undo");
        const auto state = DirectoryState(data);
        CliResult r = Run({"export", "sales", "--format", "csv"});
        ASSERT_EQ(r.code, 0) << run.Name() << ": " << r.err;
        std::vector<std::string> docs = Documents(r.out);
        // The report reads the books where they are unless a change awaits
        // its undoing: the sum of N1..N12 is 78.00, without N3 75.00.
        CliResult report = Run({"report", "customer", "Петров", "--format", "csv"});
        ASSERT_EQ(report.code, 0) << run.Name() << ": " << report.err;
        const std::string head = "customer,in_dictionary,opening,debit,credit,closing\n";
        const std::string sumBefore = head + "Петров,1,0.00,78.00,0.00,78.00\n";
        const std::string sumAfter = head + "Петров,1,0.00,75.00,0.00,75.00\n";
        if (cutOff) {
          EXPECT_EQ(docs, beforeDocs) << run.Name();
          EXPECT_EQ(report.out, sumBefore) << run.Name();
          ++undone;
        } else {
          EXPECT_TRUE(docs == beforeDocs || docs == afterDocs) << run.Name();
          EXPECT_EQ(report.out, docs == beforeDocs ? sumBefore : sumAfter) << run.Name();
        }
        EXPECT_EQ(DirectoryState(data), state) << run.Name();
      },
      only);
  EXPECT_GT(counts.faulted, 0);
  EXPECT_GT(undone, 0) << "no crash left a safety copy: the undoing was never tried";
}

}  // namespace
}  // namespace debitor::test
