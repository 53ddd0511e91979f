/*
 * Reads the books once from front to back and reports what breaks their rules. CheckBooks goes
 * through the known files, opens each book and passes it to CheckJournal or CheckDictionary, then
 * adds the verdict of VerifyChangeLog. Findings leave through one callback as they are met, and
 * the wrapper around it also turns the final answer false, so a check has to report through that
 * wrapper to count.
 */
#include "upkeep/book_check.h"

#include <sys/stat.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "changelog/change_log.h"
#include "changelog/log_verify.h"
#include "common/convert.h"
#include "common/cp866.h"
#include "common/strings.h"
#include "files/file_services.h"
#include "files/known_files.h"
#include "files/safe_rewrite.h"
#include "files/sequential_reader.h"
#include "ledger/receivables.h"
#include "ledger/records.h"

namespace debitor {

namespace {

// A book's text for a message: trailing blanks trimmed, control bytes as '?', UTF-8.
std::string Quoted(const uint8_t* p, size_t n) {
  while (n > 0 && p[n - 1] == ' ') --n;
  std::string cp(reinterpret_cast<const char*>(p), n);
  // The cast matters where char is signed: Cyrillic bytes of CP866 would be negative there and
  // would pass for control bytes.
  for (char& c : cp)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return "'" + Cp866ToUtf8(cp) + "'";
}

std::string DateText(const uint8_t* p) { return Quoted(p, 8); }

void CheckJournal(const KnownFile& book, FileHandle h, const std::function<void(const BookFinding&)>& found) {
  const std::string name(book.Name);
  const uint64_t size = FileSize(h), count = size / kJournalRecordSize;
  SequentialReader reader(1 << 20);
  reader.Start(h, 0);
  uint8_t r[kJournalRecordSize];
  uint8_t lastDate[8] = {};
  BookDate last{};
  // 0 means that no valid date has been met yet, so the first one has nothing to be compared with.
  uint64_t lastAt = 0;
  for (uint64_t i = 1; i <= count; ++i) {
    if (!reader.Read(r, kJournalRecordSize)) {
      found({name, i, "cannot be read"});
      return;
    }
    // A bad date does not become the one to compare with; the next record is measured against the
    // last valid date.
    std::optional<BookDate> d = ValidDate(r + kDateOffset);
    if (!d) {
      found({name, i, "the date " + DateText(r + kDateOffset) + " is not a date"});
    } else {
      if (lastAt > 0 && !CompareDates(last, *d))
        found({name, i,
               "dated " + DateText(r + kDateOffset) + ", before record " + std::to_string(lastAt) + " of " +
                   DateText(lastDate) + ": out of date order"});
      // Taken over even when out of order, so one jump back is reported once: days 5, 3, 4 give a
      // finding for the second record and none for the third.
      last = *d;
      lastAt = i;
      std::copy(r + kDateOffset, r + kDateOffset + 8, lastDate);
    }
    // The limit is in kopecks, hence the factor of 100 below. The comparison is negated so that a
    // NaN, for which every comparison is false, also counts as too large.
    const ParsedAmount amount = CheckAmount(r + kAmountOffset, 17);
    if (amount.Status != 0)
      found({name, i, "the amount " + Quoted(r + kAmountOffset, 17) + " is not a number"});
    else if (!(std::fabs(amount.Value) * 100.0 < static_cast<double>(kKopecksOutOfRange)))
      found({name, i, "the amount " + Quoted(r + kAmountOffset, 17) + " is too large for any sum"});
  }
  // The fragment is numbered as the record it would have been, one past the last whole one.
  if (size % kJournalRecordSize != 0)
    found({name, count + 1,
           "a trailing fragment of " + std::to_string(size % kJournalRecordSize) + " bytes (not a whole record)"});
}

void CheckDictionary(const KnownFile& book, FileHandle h, const std::function<void(const BookFinding&)>& found) {
  const std::string name(book.Name);
  const uint64_t size = FileSize(h), count = size / kDictionaryEntrySize;
  SequentialReader reader;
  reader.Start(h, 0);
  uint8_t prev[kDictionaryEntrySize], e[kDictionaryEntrySize];
  for (uint64_t i = 1; i <= count; ++i) {
    if (!reader.Read(e, kDictionaryEntrySize)) {
      found({name, i, "cannot be read"});
      return;
    }
    // Comparing neighbours is enough in a sorted book, since equal entries stand side by side
    // there. Equality is tested first so that a repeated entry gets its own message.
    if (i > 1) {
      if (EntriesEqual(prev, e, kDictionaryEntrySize))
        found({name, i, Quoted(e, kDictionaryEntrySize) + " is there twice (as record " + std::to_string(i - 1) + ")"});
      else if (!EntryLessOrEqual(prev, e, kDictionaryEntrySize))
        found({name, i, Quoted(e, kDictionaryEntrySize) + " comes after " + Quoted(prev, kDictionaryEntrySize) +
                            ": out of order"});
    }
    std::copy(e, e + kDictionaryEntrySize, prev);
  }
  if (size % kDictionaryEntrySize != 0)
    found({name, count + 1,
           "a trailing fragment of " + std::to_string(size % kDictionaryEntrySize) + " bytes (not a whole entry)"});
}

}  // namespace

std::string BookFinding::Line() const {
  std::string s = File + ": ";
  // Record 0 stands for the whole file and prints no number.
  if (Record > 0) s += (File == kChangeLogName ? "entry " : "record ") + std::to_string(Record) + ": ";
  return s + Text;
}

bool CheckBooks(const std::function<void(const BookFinding&)>& each) {
  bool sound = true;
  auto found = [&](const BookFinding& f) {
    sound = false;
    each(f);
  };
  for (const KnownFile& book : kKnownFiles) {
    // The log is passed over here because VerifyChangeLog reads it after the loop.
    if (book.Role != FileRole::Journal && book.Role != FileRole::Dictionary) continue;
    const std::string name(book.Name);
    // Looked for before the book itself, so a copy is reported even when its book is gone.
    if (FileExists(SafetyCopyName(name)))
      found({SafetyCopyName(name), 0, "a safety copy left behind: a change of " + name +
                                          " was cut off (the next start of the program undoes it)"});
    if (!FileExists(name)) continue;
    FileHandle h = kNoFile;
    if (!FileOpenRead(h, name)) {
      found({name, 0, "cannot be read (or is not a regular file)"});
      // One unreadable book does not keep the others from being checked.
      continue;
    }
    if (book.Role == FileRole::Journal)
      CheckJournal(book, h, found);
    else
      CheckDictionary(book, h, found);
    FileClose(h);
  }
  LogVerdict log = VerifyChangeLog();
  if (log.ReadFailed) found({std::string(kChangeLogName), 0, "cannot be read"});
  for (const LogFinding& f : log.Findings) {
    // (the verdict's text begins with "entry N (...)" already)
    found({std::string(kChangeLogName), 0, f.Text});
  }
  return sound;
}

}  // namespace debitor
