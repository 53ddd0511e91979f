// The change log at scale: a 1,000,000-record sales journal (dates rising
// through ten years before today) and its log.
//
//   insert   a record of today (it goes last) with its checks and the
//            refresh that follows, through the window's storage: its log
//            entry included, as the program always writes it
//   entry    what the log adds to a change: the same change made through
//            the log (ChangeBook) less the change alone (ChangeRecords), each
//            put back (untimed) after it
//   ratio    insert / (insert - entry): at most 1.10
//   check    the books' check over the journal and the log: within 1 s
//   verify   the log's chain and the books against it
//   snapshot the books and the log into backup/, read back: within 5 s
// The first change of a book with no entry yet reads the book once for its
// digest: shown apart.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <algorithm>
#include <string>

#include "bench_support.h"
#include "changelog/change_log.h"
#include "changelog/log_verify.h"
#include "common/cp866.h"
#include "files/file_services.h"
#include "files/safe_rewrite.h"
#include "journals/journal_record.h"
#include "journals/journal_storage.h"
#include "upkeep/backup.h"
#include "upkeep/book_check.h"

namespace {

using namespace debitor;
using namespace debitor::bench;
using Clock = std::chrono::steady_clock;

std::string Date(const std::tm& t) {
  char d[16];
  std::snprintf(d, sizeof d, "%02d.%02d.%02d", t.tm_mday % 100, (t.tm_mon + 1) % 100, t.tm_year % 100);
  return d;
}

std::string Record(const std::string& date, long doc, int customer, long cents) {
  char number[24], amount[32];
  std::snprintf(number, sizeof number, "N-%ld", doc);
  std::snprintf(amount, sizeof amount, "%ld.%02ld", cents / 100, cents % 100);
  return Pad(date, 8) + Pad(number, 15) + CustomerName(customer % 5000) + Pad(Cp("Товар"), 15) + Pad(amount, 17);
}

std::tm Today() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

void Generate(long records) {
  std::FILE* f = std::fopen("SELL1.BAS", "wb");
  if (!f) std::exit(2);
  std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
  std::mt19937 random(2024);
  const std::time_t today = std::time(nullptr);
  const long days = 3652;
  for (long i = 0; i < records; ++i) {
    std::time_t at = today - (days - days * i / records) * 86400;
    std::tm t{};
    localtime_r(&at, &t);
    std::string r = Record(Date(t), i, static_cast<int>(random() % 5000), 100 + static_cast<long>(random() % 999900));
    std::fwrite(r.data(), 1, r.size(), f);
  }
  std::fflush(f);
  fsync(fileno(f));
  std::fclose(f);
}

int RunSize(long records) {
  Generate(records);
  Results results("bench_change_log");
  const std::string added = Record(Date(Today()), records, 7, 12345);
  bool ok = true;

  // The first change with no log yet: the book read once for its digest.
  Figure first;
  {
    JournalStorage j;
    ok &= OpenJournal(j, SalesJournal()) == kJournalOk && RefreshJournal(j) == kJournalOk;
    std::memcpy(j.WorkRecord.data(), added.data(), added.size());
    auto t0 = Clock::now();
    ok &= InsertJournalRecord(j) == kJournalOk;
    first.Add(Ms(t0, Clock::now()));
    ok &= ReadShownRecord(j, j.ShownCount - 1) && DeleteShownRecord(j, j.ShownCount - 1) == kJournalOk;
    CloseJournal(j);
  }

  Figure insert;
  ok &= Repeat({1, 7}, [&](bool counted) {
    JournalStorage j;
    bool right = OpenJournal(j, SalesJournal()) == kJournalOk && RefreshJournal(j) == kJournalOk;
    std::memcpy(j.WorkRecord.data(), added.data(), added.size());
    auto t0 = Clock::now();
    right &= CheckRecordNotDuplicate(j).Check == kRecordAccepted && CheckRecordComplete(j).Check == kRecordAccepted;
    right &= InsertJournalRecord(j) == kJournalOk;
    auto t1 = Clock::now();
    right &= j.ShownCount == records + 1;
    right &= ReadShownRecord(j, j.ShownCount - 1) && DeleteShownRecord(j, j.ShownCount - 1) == kJournalOk;
    CloseJournal(j);
    if (counted) insert.Add(Ms(t0, t1));
    return right;
  });

  // The same change with and without its entry, each put back after it.
  Figure logged, bare;
  ok &= Repeat({1, 7}, [&](bool counted) {
    FileHandle h = kNoFile;
    if (!FileOpen(h, "SELL1.BAS")) return false;
    const int64_t end = static_cast<int64_t>(FileSize(h) / kJournalRecordSize);
    const RecordChange in{kJournalRecordSize, -1, end, added.data()};
    const RecordChange out{kJournalRecordSize, end, -1, nullptr};
    auto t0 = Clock::now();
    bool right = ChangeBook(h, "SELL1.BAS", in) == ChangeResult::Done;
    auto t1 = Clock::now();
    right &= ChangeBook(h, "SELL1.BAS", out) == ChangeResult::Done;
    auto t2 = Clock::now();
    right &= ChangeRecords(h, "SELL1.BAS", in) == ChangeResult::Done;
    auto t3 = Clock::now();
    right &= ChangeRecords(h, "SELL1.BAS", out) == ChangeResult::Done;
    FileClose(h);
    if (counted) {
      logged.Add(Ms(t0, t1));
      bare.Add(Ms(t2, t3));
    }
    return right;
  });

  Figure check, verify;
  ok &= Repeat({1, 5}, [&](bool counted) {
    auto t0 = Clock::now();
    bool right = CheckBooks([](const BookFinding&) {});
    auto t1 = Clock::now();
    right &= VerifyChangeLog().Sound();
    auto t2 = Clock::now();
    if (counted) {
      check.Add(Ms(t0, t1));
      verify.Add(Ms(t1, t2));
    }
    return right;
  });

  // A snapshot of the books and the log, read back and checked.
  Figure snapshot;
  ok &= Repeat({0, 3}, [&](bool counted) {
    auto t0 = Clock::now();
    bool right = MakeSnapshot("2026-12-30") == SnapshotResult::Made;
    if (counted) snapshot.Add(Ms(t0, Clock::now()));
    return right;
  });

  const std::string at = Thousands(records) + " records";
  if (results.Right(at + ": insert, changes, check and verify", ok)) {
    results.Shown(at + ": the first logged change (the book read for its digest)", first);
    results.Shown(at + ": insert of today with its entry, checks and refresh", insert);
    results.Shown(at + ": a change at the end through the log", logged);
    results.Shown(at + ": the same change alone", bare);
    const double whole = insert.Median(), entry = logged.Median() - bare.Median();
    results.RatioAtMost(at + ": insert with its entry / without it", whole / std::max(0.001, whole - entry), 1.1);
    results.TimeAtMost(at + ": the books' check (journal and log)", check, 1000);
    results.Shown(at + ": log --verify", verify);
    results.TimeAtMost(at + ": a snapshot into backup/, read back and checked", snapshot, 5000);
  }
  return results.ExitCode();
}

}  // namespace

int main(int argc, char** argv) {
  Results results("bench_change_log");
  const long records = argc == 2 ? std::atol(argv[1]) : 1000000;
  ScratchDir dir;
  if (!dir.Made()) return 2;
  rusage usage{};
  int status = RunInChildProcess([&] { return RunSize(records); }, usage);
  results.ChildEnded(Thousands(records) + " records", status);
  return results.ExitCode();
}
