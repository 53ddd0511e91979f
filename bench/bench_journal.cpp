// Times the journal storage on generated sales journals and reports the peak
// resident memory.  Without arguments it runs 1,000 and 1,000,000 records;
// with an argument, that number.  The records' dates rise through the ten
// years before today; 5,000 customers, amounts from 1.00 to 9999.99.  Each
// size runs in a process of its own so that its peak memory is its own.
//
//   open    OpenJournal + RefreshJournal + the 13 reads of the list's first
//           drawing (ReadShownRecord)
//   mask    RefreshJournal with a mask of two years and an amount range, + the
//           13 reads
//   insert  a record of today's date (it goes last) with its checks
//           (CheckRecordNotDuplicate, CheckRecordComplete) and the refresh
//           that follows, through the safety copy
//   step    one step of the list: the 13 rows read again from another Top
// Each figure is the median of 7 runs after a warm-up.  Targets at every
// size: open within 150 ms, the mask within 150 ms, the insert of today
// within 250 ms, one step within 1 ms (it reads the shown rows only: a pass
// over a million records takes tens of ms); the peak memory at 1,000 and at
// 1,000,000 records the same within 1 MiB (both sizes run by default).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "files/file_services.h"
#include "journals/journal_storage.h"
#include "bench_support.h"

namespace {

using namespace debitor;
using namespace debitor::bench;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;
constexpr int kRows = 13;

std::string Date(const std::tm& t) {
  char d[16];
  std::snprintf(d, sizeof d, "%02d.%02d.%02d", t.tm_mday % 100, (t.tm_mon + 1) % 100, t.tm_year % 100);
  return d;
}

std::string Customer(int i) {
  return CustomerName(i % 10000);
}

std::string Record(const std::string& date, long doc, int customer, long cents) {
  char number[24], amount[32];
  std::snprintf(number, sizeof number, "N-%ld", doc);
  std::snprintf(amount, sizeof amount, "%ld.%02ld", cents / 100, cents % 100);
  return Pad(date, 8) + Pad(number, 15) + Customer(customer) + Pad(Cp("Товар"), 15) + Pad(amount, 17);
}

std::tm Today() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

// The dates rise evenly through the ten years before today.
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
  // On disk before the timing starts, as a journal of yesterday is.
  std::fflush(f);
  fsync(fileno(f));
  std::fclose(f);
}

bool DrawRows(JournalStorage& j, int32_t top) {
  bool ok = true;
  for (int32_t row = 0; row < kRows && top + row < j.ShownCount; ++row) ok &= ReadShownRecord(j, top + row);
  return ok;
}

int RunSize(long records) {
  Generate(records);
  // The mask: the two years before last, amounts 100.00 to 5000.00.
  std::tm t = Today();
  std::tm from = t, to = t;
  from.tm_year -= 3;
  to.tm_year -= 1;
  MaskValues values;
  values.fill(' ');
  std::string v = Pad(Date(from), 8) + Pad(Date(to), 8) + Pad("", 15) + Pad("", 15) + Pad("100.00", 17) +
                  Pad("5000.00", 17);
  std::memcpy(values.data(), v.data(), v.size());

  const std::string added = Record(Date(t), records, 7, 12345);
  Results results("bench_journal");
  Figure open, masked, insert, step;
  int32_t maskShown = 0;
  JournalStorage j;
  bool ok = Repeat({1, kRuns}, [&](bool counted) {
    bool right = true;
    auto t0 = Clock::now();
    right &= OpenJournal(j, SalesJournal()) == kJournalOk;
    right &= RefreshJournal(j) == kJournalOk;
    right &= DrawRows(j, 0);
    auto t1 = Clock::now();
    right &= j.ShownCount == records;
    right &= DrawRows(j, j.ShownCount / 2);
    auto t2 = Clock::now();

    std::memcpy(j.WorkRecord.data(), added.data(), added.size());
    right &= CheckRecordNotDuplicate(j).Check == kRecordAccepted && CheckRecordComplete(j).Check == kRecordAccepted;
    right &= InsertJournalRecord(j) == kJournalOk;
    right &= DrawRows(j, std::max(0, j.Located - (kRows - 1)));
    auto t3 = Clock::now();
    right &= j.ShownCount == records + 1 && j.Located == records;  // it went last and is current

    MaskFilter filter;
    right &= BuildMask(SalesJournal(), values.data(), filter) && filter.InForce;
    j.Mask = filter;
    auto t4 = Clock::now();
    right &= RefreshJournal(j) == kJournalOk;
    right &= DrawRows(j, 0);
    auto t5 = Clock::now();
    maskShown = j.ShownCount;
    right &= maskShown > 0 && maskShown < records;

    // Back to the generated journal for the next run (not timed).
    j.Mask = MaskFilter{};
    right &= RefreshJournal(j) == kJournalOk && ReadShownRecord(j, j.ShownCount - 1);
    right &= DeleteShownRecord(j, j.ShownCount - 1) == kJournalOk;
    CloseJournal(j);
    if (counted) {
      open.Add(Ms(t0, t1));
      step.Add(Ms(t1, t2));
      insert.Add(Ms(t2, t3));
      masked.Add(Ms(t4, t5));
    }
    return right;
  });
  const std::string at = Thousands(records) + " records";
  if (results.Right(at + ": open, mask, insert, step and delete", ok)) {
    results.TimeAtMost(at + ": open (refresh and first drawing)", open, 150);
    results.TimeAtMost(at + ": a mask (" + Thousands(maskShown) + " shown)", masked, 150);
    results.TimeAtMost(at + ": insert of today, checks and refresh", insert, 250);
    results.TimeAtMost(at + ": one step of the list", step, 1);
  }
  return results.ExitCode();
}

// Runs the size in a process of its own; gives its peak memory (KiB).
long RunInChild(Results& results, long records) {
  ScratchDir dir;
  if (!dir.Made()) std::exit(2);
  rusage usage{};
  int status = RunInChildProcess([&] { return RunSize(records); }, usage);
  results.ChildEnded(Thousands(records) + " records", status);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  Results results("bench_journal");
  if (argc == 2) {
    RunInChild(results, std::atol(argv[1]));
    return results.ExitCode();
  }
  long small = RunInChild(results, 1000);
  long large = RunInChild(results, 1000000);
  results.MemoryFlat("peak memory, 1,000 vs 1,000,000 records", small, large, 1024);
  return results.ExitCode();
}
