// The books check over random books: the two journals and three
// dictionaries made of well-formed records with telling fields, of raw bytes
// or with trailing fragments, missing or directories, with safety copies
// left behind now and then; or, half the time, books built sound here.
//
// Invariants:
// - the check never crashes and changes no file: the directory holds the
//   same files with the same bytes after it;
// - every finding names a file that is there, and a record number no larger
//   than the number of whole records in that file plus one for a trailing
//   fragment (0 for the file as a whole); the log's findings name the log;
// - books built sound (dates of the calendar in order, amounts of kopecks
//   in the range of the sums, dictionary entries of capital Latin letters in
//   strictly rising byte order, whole records only, no safety copy, no log)
//   give no finding and the answer true; any finding gives false.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "books.h"
#include "fuzz_support.h"
#include "upkeep/book_check.h"

namespace {

using debitor::fuzz::Check;
using debitor::fuzz::Input;

struct Book {
  const char* name;
  size_t recordSize;
};
constexpr Book kBooks[] = {{"SELL1.BAS", 70}, {"SELL2.BAS", 70}, {"salesmen.dic", 15}, {"towar.dic", 15},
                           {"form_opl.dic", 15}};

std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator("."))
    files[e.path().filename().string()] = e.is_regular_file() ? debitor::fuzz::ReadFile(e.path().filename().string())
                                                               : std::string("<directory>");
  return files;
}

std::string Pad(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// A sound journal: dates rising from 1990 on (DD.MM.YY), amounts well inside
// the sums' range.
std::string SoundJournal(Input& in) {
  std::string bytes;
  int y = 1990 + static_cast<int>(in.Below(36)), m = 1 + static_cast<int>(in.Below(12)),
      d = 1 + static_cast<int>(in.Below(28));
  uint32_t count = in.Below(12);
  for (uint32_t i = 0; i < count; ++i) {
    if (in.Flag()) {
      d += static_cast<int>(in.Below(3));
      if (d > 28) d = 1, ++m;
      if (m > 12) m = 1, ++y;
      if (y > 2089) y = 2089;
    }
    char date[40], amount[48];
    std::snprintf(date, sizeof date, "%02d.%02d.%02d", d, m, y % 100);
    long long kopecks = static_cast<long long>(in.Word()) * static_cast<long long>(in.Word()) - 100000;
    std::snprintf(amount, sizeof amount, "%s%lld.%02lld", kopecks < 0 ? "-" : "", (kopecks < 0 ? -kopecks : kopecks) / 100,
                  (kopecks < 0 ? -kopecks : kopecks) % 100);
    bytes += std::string(date, 8) + Pad("D" + std::to_string(i), 15) + Pad("CUSTOMER", 15) + Pad("ITEM", 15) +
             Pad(amount, 17);
  }
  return bytes;
}

std::string SoundDictionary(Input& in) {
  std::string bytes;
  std::string word = "A";
  uint32_t count = in.Below(10);
  for (uint32_t i = 0; i < count; ++i) {
    bytes += Pad(word, 15);
    // The next word after this one in byte order: a letter added, or the
    // last letter raised.
    if (word.size() < 15 && (in.Flag() || word.back() == 'Z'))
      word += 'A';
    else
      ++word.back();
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  debitor::fuzz::EnterWorkDirectory();
  debitor::fuzz::ClearWorkDirectory();
  Input in(data, size);
  const bool sound = in.Flag();
  if (sound) {
    for (const Book& b : kBooks)
      if (in.Below(4) != 0) debitor::fuzz::WriteFile(b.name, b.recordSize == 70 ? SoundJournal(in) : SoundDictionary(in));
  } else {
    std::vector<std::string> names = debitor::fuzz::MakeNames(in, 8);
    for (const Book& b : kBooks) {
      std::string bytes = b.recordSize == 70 ? debitor::fuzz::JournalBytes(in, names, 12)
                          : in.Flag()        ? debitor::fuzz::DictionaryBytes(names)
                                             : in.Bytes(100);
      debitor::fuzz::Place(b.name, debitor::fuzz::ChoosePresence(in), bytes);
      if (in.Below(8) == 0) debitor::fuzz::WriteFile(std::string(b.name) + ".undo", in.Bytes(40));
    }
    if (in.Below(4) == 0) debitor::fuzz::WriteFile("CHANGES.LOG", in.Bytes(400));
  }

  const std::map<std::string, std::string> before = Snapshot();
  std::vector<debitor::BookFinding> findings;
  bool answer = debitor::CheckBooks([&](const debitor::BookFinding& f) { findings.push_back(f); });
  Check(Snapshot() == before, "the check changed the directory");
  Check(answer == findings.empty(), "the answer does not follow the findings");
  for (const auto& f : findings) {
    auto at = before.find(f.File);
    Check(at != before.end(), "a finding names a file that is not there", f.Line());
    size_t recordSize = 0;
    for (const Book& b : kBooks)
      if (f.File == b.name) recordSize = b.recordSize;
    if (recordSize > 0 && at->second != "<directory>") {
      uint64_t records = (at->second.size() + recordSize - 1) / recordSize;
      Check(f.Record <= records, "a finding names a record past the file's end", f.Line());
    } else if (f.File != "CHANGES.LOG") {
      Check(f.Record == 0, "a finding names a record of a file that has none", f.Line());
    }
  }
  if (sound) {
    std::string all;
    for (const auto& f : findings) all += f.Line() + "\n";
    Check(findings.empty(), "sound books gave findings", all);
  }
  return 0;
}
