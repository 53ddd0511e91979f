// The change log's reader, verifier and settling over real logs altered at
// random: each input first makes a real log by changing a dictionary through
// ChangeBook (inserts, deletes and edits of random entries), then cuts it at
// a random byte, changes a byte, drops, doubles or swaps a line, or puts the
// books back as a crash would leave them.
//
// Invariants:
// - a log made by the system, with its book as it stands, verifies sound;
// - a log cut short, a byte changed, a line dropped, doubled or two lines
//   swapped is never verified sound, with its book as after the last change
//   (an emptied log is no log; an edit that puts back the same bytes is not
//   made here, as its entry, last and dropped, would leave no trace in the
//   book; and a log cut after whole entries to the records the book has
//   come back to is a true log of that book);
// - after a crash (the log torn in its last line, or whole, with the book as
//   before or after the last change) settling leaves a log that verifies
//   sound; settling any altered log leaves one that verifies sound or has a
//   finding, never a crash or a hang;
// - nothing is written but the log and the book: the directory holds no
//   other file afterwards.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "changelog/change_log.h"
#include "changelog/log_verify.h"
#include "files/file_services.h"
#include "files/safe_rewrite.h"
#include "fuzz_support.h"

namespace {

using debitor::fuzz::Check;
using debitor::fuzz::Input;
using debitor::fuzz::ReadFile;
using debitor::fuzz::WriteFile;

constexpr const char* kBook = "towar.dic";
constexpr const char* kLog = "CHANGES.LOG";
constexpr uint32_t kSize = 15;

bool OnlyOwnFiles() {
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    std::string name = e.path().filename().string();
    if (name != kBook && name != kLog) return false;
  }
  return true;
}

bool Change(debitor::RecordChange change) {
  debitor::FileHandle h = debitor::kNoFile;
  if (!debitor::FileOpen(h, kBook)) return false;
  debitor::ChangeResult r = debitor::ChangeBook(h, kBook, change);
  debitor::FileClose(h);
  return r == debitor::ChangeResult::Done;
}

std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size() - 1;
    lines.push_back(log.substr(at, end + 1 - at));
    at = end + 1;
  }
  return lines;
}

// The same records, in any order.
bool SameRecords(const std::string& a, const std::string& b) {
  auto records = [](const std::string& book) {
    std::vector<std::string> r;
    for (size_t at = 0; at + kSize <= book.size(); at += kSize) r.push_back(book.substr(at, kSize));
    std::sort(r.begin(), r.end());
    return r;
  };
  return records(a) == records(b);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  debitor::fuzz::EnterWorkDirectory();
  debitor::fuzz::ClearWorkDirectory();
  debitor::fuzz::NoFaults();
  debitor::LogSession& session = debitor::ChangeLogSession();
  session.User = "fuzz";
  session.Terminal = "/dev/pts/0";
  session.Now = [] { return int64_t{1798624302}; };
  session.UtcOffset = [](int64_t) { return int32_t{10800}; };
  Input in(data, size);

  {
    debitor::FileHandle h = debitor::kNoFile;
    Check(debitor::FileCreate(h, kBook), "the book could not be made");
    debitor::FileClose(h);
  }
  // The real log: the book's bytes before each change kept, for the crashes.
  std::vector<std::string> bookBefore;
  uint64_t count = 0;
  const uint32_t changes = 1 + in.Below(5);
  for (uint32_t i = 0; i < changes; ++i) {
    std::string record(kSize, ' ');
    for (size_t k = 0; k < kSize && in.Flag(); ++k) record[k] = static_cast<char>(in.Byte());
    debitor::RecordChange c;
    c.recordSize = kSize;
    uint32_t shape = count == 0 ? 0 : in.Below(3);  // insert, delete, edit
    if (shape != 0) c.deleteAt = in.Below(static_cast<uint32_t>(count));
    if (shape != 1) {
      c.insertAt = in.Below(static_cast<uint32_t>(count - (shape == 2 ? 1 : 0) + 1));
      c.record = record.data();
    }
    bookBefore.push_back(ReadFile(kBook));
    // An edit that puts back the same bytes leaves the book as it was: were
    // it the last entry, dropping it would leave nothing to see.  Edits here
    // always change the record.
    if (shape == 2 && bookBefore.back().compare(static_cast<size_t>(c.deleteAt) * kSize, kSize, record) == 0)
      record[0] = static_cast<char>(record[0] ^ 1);
    Check(Change(c), "a change of the book failed without a fault");
    count = count + (shape == 0 ? 1 : 0) - (shape == 1 ? 1 : 0);
  }
  const std::string log = ReadFile(kLog), book = ReadFile(kBook);
  Check(debitor::VerifyChangeLog().Sound(), "a log made by the system does not verify", log);
  Check(OnlyOwnFiles(), "a change left a file beside the book and the log");

  std::vector<std::string> lines = Lines(log);
  std::string altered = log;
  bool crash = false;
  switch (in.Below(7)) {
    case 0: {  // cut short anywhere
      altered = log.substr(0, 1 + in.Below(static_cast<uint32_t>(log.size() - 1)));
      // Cut after whole entries, to the records the book holds again now (a
      // record deleted and put back, maybe elsewhere: the log's digest of a
      // book sees its records, not their order): such a log is a true log
      // of the book, and no reader can tell it from one.
      size_t whole = 0, at = 0;
      while (whole < lines.size() && at + lines[whole].size() <= altered.size()) at += lines[whole++].size();
      if (at == altered.size() && whole < bookBefore.size() && SameRecords(bookBefore[whole], book)) return 0;
      break;
    }
    case 1: {  // one byte changed
      size_t at = in.Below(static_cast<uint32_t>(log.size()));
      altered[at] = static_cast<char>(static_cast<uint8_t>(altered[at]) ^ (1 + in.Below(255)));
      break;
    }
    case 2:  // a line dropped (not the only one: no log at all is not an altered one)
      if (lines.size() < 2) return 0;
      lines.erase(lines.begin() + in.Below(static_cast<uint32_t>(lines.size())));
      altered = Joined(lines);
      break;
    case 3: {  // a line doubled
      size_t at = in.Below(static_cast<uint32_t>(lines.size()));
      lines.insert(lines.begin() + static_cast<long>(at), lines[at]);
      altered = Joined(lines);
      break;
    }
    case 4: {  // two lines swapped
      if (lines.size() < 2) return 0;
      size_t a = in.Below(static_cast<uint32_t>(lines.size() - 1));
      std::swap(lines[a], lines[a + 1]);
      altered = Joined(lines);
      break;
    }
    default: {  // a crash during the last change
      crash = true;
      const std::string& last = lines.back();
      uint32_t keep = in.Below(static_cast<uint32_t>(last.size() + 1));  // all of it: a whole entry
      altered = log.substr(0, log.size() - last.size() + keep);
      bool bookAfter = keep == last.size() && in.Flag();
      if (!bookAfter) WriteFile(kBook, bookBefore.back());
      break;
    }
  }
  WriteFile(kLog, altered);
  if (!crash) {
    Check(!debitor::VerifyChangeLog().Sound(), "an altered log verifies sound", "was:\n" + log + "now:\n" + altered);
  }
  debitor::SettleResult settled = debitor::SettleChangeLog();
  debitor::LogVerdict verdict = debitor::VerifyChangeLog();
  if (crash) {
    Check(settled != debitor::SettleResult::Failed, "settling after a crash failed");
    std::string why;
    for (const auto& f : verdict.Findings) why += f.Text + "\n";
    Check(verdict.Sound(), "the log after a crash and settling does not verify", why + ReadFile(kLog));
  } else {
    Check(verdict.Sound() || verdict.ReadFailed || !verdict.Findings.empty(), "a verdict that is neither");
  }
  Check(OnlyOwnFiles(), "settling left a file beside the book and the log");
  return 0;
}
