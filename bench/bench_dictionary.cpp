// Times the dictionary storage on generated dictionaries and reports the peak
// resident memory.  Without arguments it runs 1,000 and 100,000 entries; with
// an argument, that number.  Each size runs in a process of its own so that
// its peak memory is its own.
//
//   open    OpenDictionaryFile + RefreshDictionary + the 14 reads of the
//           list's first drawing
//   find    FindByFirstLetter of the letter of the last entry (a whole pass)
//   insert  an entry that sorts first, with its checks (CheckNotDuplicate,
//           CheckNotBlank) and the refresh: through the safety copy, as the
//           system does it
//   in place  the same change without the safety copy: the tail moved one
//           entry up in place through the same 64 KiB buffer and one sync at
//           the end, the way an unprotected rewrite would do it (for
//           comparison only; the system never does this)
// Each figure is the median of 9 runs, with the slowest in brackets.
#include <sys/resource.h>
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
#include "dictionaries/dictionary_file.h"
#include "files/file_services.h"
#include "bench_support.h"

namespace {

using namespace debitor;
using namespace debitor::bench;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 9;

DictionaryEntry Entry(const std::string& cp866) {
  DictionaryEntry e = BlankEntry();
  std::memcpy(e.data(), cp866.data(), std::min(cp866.size(), e.size()));
  return e;
}

// entries - 1 customers "Клиент NNNNNN" in order, then "Яков" last.
void Generate(long entries) {
  std::FILE* f = std::fopen("salesmen.dic", "wb");
  if (!f) std::exit(2);
  const std::string prefix = Cp("Клиент ");
  for (long i = 0; i + 1 < entries; ++i) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%06ld", i % 1000000);
    DictionaryEntry e = Entry(prefix + digits);
    std::fwrite(e.data(), 1, e.size(), f);
  }
  DictionaryEntry last = Entry(Cp("Яков"));
  std::fwrite(last.data(), 1, last.size(), f);
  std::fclose(f);
}

// The unprotected change: every entry from `at` on moves up one place, moved
// backwards a block at a time, then the entry is written and the file synced.
bool InsertInPlace(FileHandle h, uint64_t at, const DictionaryEntry& e) {
  static std::vector<uint8_t> buffer(64 * 1024);
  uint64_t end = FileSize(h);
  while (end > at) {
    uint64_t take = std::min<uint64_t>(end - at, buffer.size());
    uint64_t from = end - take;
    FileSeek(h, from);
    if (FileReadSome(h, static_cast<uint32_t>(take), buffer.data()) != take) return false;
    FileSeek(h, from + e.size());
    if (!FileWriteBlock(h, static_cast<uint32_t>(take), buffer.data())) return false;
    end = from;
  }
  FileSeek(h, at);
  return FileWriteBlock(h, static_cast<uint32_t>(e.size()), e.data()) && FileSync(h);
}

int RunSize(long entries) {
  Generate(entries);
  Figure open, find, insert, inPlace;
  bool ok = true;
  DictionaryFile dict;
  for (int run = 0; run < kRuns; ++run) {
    auto t0 = Clock::now();
    ok &= OpenDictionaryFile(dict, CustomersDictionary()) == kDictionaryOk;
    ok &= RefreshDictionary(dict) == kDictionaryOk;
    for (int row = 0; row < 14 && row < dict.EntryCount; ++row) ok &= ReadDictionaryEntry(dict, row);
    auto t1 = Clock::now();
    ok &= dict.EntryCount == entries;
    ok &= FindByFirstLetter(dict, static_cast<uint8_t>(Cp("я")[0])) && dict.Located == entries - 1;
    auto t2 = Clock::now();
    // "Аарон" sorts before every "Клиент ...": the insert at the start.
    dict.WorkEntry = Entry(Cp("Аарон"));
    ok &= CheckNotDuplicate(dict) == kEntryAccepted && CheckNotBlank(dict) == kEntryAccepted;
    ok &= InsertDictionaryEntry(dict) == kDictionaryOk && dict.Located == 0 && dict.EntryCount == entries + 1;
    auto t3 = Clock::now();
    // Back to the generated file for the next run (not timed).
    ok &= DeleteDictionaryEntry(dict, 0) == kDictionaryOk;
    CloseDictionaryFile(dict);
    open.Add(Ms(t0, t1));
    find.Add(Ms(t1, t2));
    insert.Add(Ms(t2, t3));

    FileHandle h = kNoFile;
    ok &= FileOpen(h, "salesmen.dic");
    auto t4 = Clock::now();
    ok &= InsertInPlace(h, 0, Entry(Cp("Аарон")));
    auto t5 = Clock::now();
    FileClose(h);
    inPlace.Add(Ms(t4, t5));
    Generate(entries);
  }
  std::printf("%7ld entries: open %6.2f ms (%6.2f), find %6.2f ms (%6.2f), insert at the start %6.2f ms (%6.2f), "
              "in place without the copy %6.2f ms (%6.2f); peak RSS %5ld KiB%s\n",
              entries, open.Median(), open.Worst(), find.Median(), find.Worst(), insert.Median(), insert.Worst(),
              inPlace.Median(), inPlace.Worst(), HighWaterKiB(), ok ? "" : "  FAILED");
  std::fflush(stdout);
  return ok ? 0 : 1;
}

int RunInChild(long entries) {
  ScratchDir dir;
  if (!dir.Made()) return 2;
  rusage usage{};
  return ExitedClean(RunInChildProcess([&] { return RunSize(entries); }, usage)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes = {1000, 100000};
  if (argc == 2) sizes = {std::atol(argv[1])};
  int result = 0;
  for (long entries : sizes)
    if (RunInChild(entries) != 0) result = 1;
  return result;
}
