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
// Each figure is the median of 9 runs after a warm-up.  Targets at every
// size: open within 20 ms, find within 20 ms, the insert with its safety
// copy within 150 ms; the peak memory at 1,000 and at 100,000 entries the
// same within 1 MiB (both sizes run by default).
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
  Results results("bench_dictionary");
  Figure open, find, insert, inPlace;
  DictionaryFile dict;
  bool ok = Repeat({1, kRuns}, [&](bool counted) {
    bool right = true;
    auto t0 = Clock::now();
    right &= OpenDictionaryFile(dict, CustomersDictionary()) == kDictionaryOk;
    right &= RefreshDictionary(dict) == kDictionaryOk;
    for (int row = 0; row < 14 && row < dict.EntryCount; ++row) right &= ReadDictionaryEntry(dict, row);
    auto t1 = Clock::now();
    right &= dict.EntryCount == entries;
    right &= FindByFirstLetter(dict, static_cast<uint8_t>(Cp("я")[0])) == LetterSearch::Found &&
             dict.Located == entries - 1;
    auto t2 = Clock::now();
    // "Аарон" sorts before every "Клиент ...": the insert at the start.
    dict.WorkEntry = Entry(Cp("Аарон"));
    right &= CheckNotDuplicate(dict) == kEntryAccepted && CheckNotBlank(dict) == kEntryAccepted;
    right &= InsertDictionaryEntry(dict) == kDictionaryOk && dict.Located == 0 && dict.EntryCount == entries + 1;
    auto t3 = Clock::now();
    // Back to the generated file for the next run (not timed).
    right &= DeleteDictionaryEntry(dict, 0) == kDictionaryOk;
    CloseDictionaryFile(dict);

    FileHandle h = kNoFile;
    right &= FileOpen(h, "salesmen.dic");
    auto t4 = Clock::now();
    right &= InsertInPlace(h, 0, Entry(Cp("Аарон")));
    auto t5 = Clock::now();
    FileClose(h);
    Generate(entries);
    if (counted) {
      open.Add(Ms(t0, t1));
      find.Add(Ms(t1, t2));
      insert.Add(Ms(t2, t3));
      inPlace.Add(Ms(t4, t5));
    }
    return right;
  });
  const std::string at = Thousands(entries) + " entries";
  if (results.Right(at + ": open, find, insert and delete", ok)) {
    results.TimeAtMost(at + ": open (refresh and first drawing)", open, 20);
    results.TimeAtMost(at + ": first-letter find", find, 20);
    results.TimeAtMost(at + ": insert at the start, with the safety copy", insert, 150);
    results.Shown(at + ": the same insert in place, without the copy", inPlace);
  }
  return results.ExitCode();
}

// Runs the size in a process of its own; gives its peak memory (KiB).
long RunInChild(Results& results, long entries) {
  ScratchDir dir;
  if (!dir.Made()) std::exit(2);
  rusage usage{};
  int status = RunInChildProcess([&] { return RunSize(entries); }, usage);
  results.ChildEnded(Thousands(entries) + " entries", status);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  Results results("bench_dictionary");
  if (argc == 2) {
    RunInChild(results, std::atol(argv[1]));
    return results.ExitCode();
  }
  long small = RunInChild(results, 1000);
  long large = RunInChild(results, 100000);
  results.MemoryFlat("peak memory, 1,000 vs 100,000 entries", small, large, 1024);
  return results.ExitCode();
}
