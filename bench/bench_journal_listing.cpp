// Times the journal listing (REPORT.TXT) on generated sales journals: all
// records shown at 1,000 and 100,000 records, and 100,000 shown out of
// 1,000,000 through a mask (one record in ten by its amount).  Each size
// runs in a process of its own, so that its peak memory is its own.
//
//   listing  WriteJournalListing over the shown records (the file created,
//            every line written, closed); the viewer is not opened
// Each figure is the median of 7 runs after a warm-up.  Targets: every
// listing within 300 ms (100,000 shown records is the size they are set
// for); the peak memory at 1,000 and at 1,000,000 records the same within
// 1 MiB.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "files/file_services.h"
#include "journals/journal_listing.h"
#include "journals/journal_storage.h"
#include "bench_support.h"

namespace {

using namespace debitor;
using namespace debitor::bench;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;

// Dates rise through ten years from 01.01.16; every tenth record has the
// amount 10.00, the others 20.00 and up.
void Generate(long records) {
  std::FILE* f = std::fopen("SELL1.BAS", "wb");
  if (!f) std::exit(2);
  std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
  const std::string customer = Pad(Cp("Покупатель"), 15), item = Pad(Cp("Товар"), 15);
  for (long i = 0; i < records; ++i) {
    const long day = 3600 * i / records;
    char date[16], number[24], amount[32];
    std::snprintf(date, sizeof date, "%02ld.%02ld.%02ld", day % 28 + 1, day / 28 % 12 + 1, (16 + day / 336) % 100);
    std::snprintf(number, sizeof number, "N-%ld", i);
    std::snprintf(amount, sizeof amount, "%ld.00", i % 10 == 0 ? 10 : 20 + i % 977);
    std::string r = Pad(date, 8) + Pad(number, 15) + customer + item + Pad(amount, 17);
    std::fwrite(r.data(), 1, r.size(), f);
  }
  std::fclose(f);
}

int RunSize(long records, bool masked) {
  Generate(records);
  Results results("bench_journal_listing");
  JournalStorage j;
  bool ok = OpenJournal(j, SalesJournal()) == kJournalOk;
  if (masked) {
    MaskValues values;
    values.fill(' ');
    std::string v = std::string(8 + 8 + 15 + 15, ' ') + Pad("10.00", 17) + Pad("10.00", 17);
    std::memcpy(values.data(), v.data(), v.size());
    ok &= BuildMask(SalesJournal(), values.data(), j.Mask);
  }
  ok &= RefreshJournal(j) == kJournalOk;
  const int32_t shown = j.ShownCount;
  ok &= shown == (masked ? (records + 9) / 10 : records);
  Figure listing = Measure({1, kRuns}, ok, [&] {
    return WriteJournalListing(j) &&
           std::filesystem::file_size("REPORT.TXT") == static_cast<uintmax_t>(8 + shown) * 77;
  });
  CloseJournal(j);
  const std::string at = Thousands(records) + " records, " + Thousands(shown) + (masked ? " shown by a mask" : " shown");
  if (results.Right(at + ": listing", ok)) results.TimeAtMost(at + ": listing", listing, 300);
  return results.ExitCode();
}

// Runs the size in a process of its own; gives its peak memory (KiB).
long RunInChild(Results& results, long records, bool masked) {
  ScratchDir dir;
  if (!dir.Made()) std::exit(2);
  rusage usage{};
  int status = RunInChildProcess([&] { return RunSize(records, masked); }, usage);
  results.ChildEnded(Thousands(records) + " records", status);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  Results results("bench_journal_listing");
  if (argc == 2) {
    RunInChild(results, std::atol(argv[1]), false);
    return results.ExitCode();
  }
  long small = RunInChild(results, 1000, false);
  RunInChild(results, 100000, false);
  long large = RunInChild(results, 1000000, true);
  results.MemoryFlat("peak memory, 1,000 vs 1,000,000 records", small, large, 1024);
  return results.ExitCode();
}
