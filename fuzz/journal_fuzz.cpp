// Journal storage over random files: open, refresh (with and without a
// mask), reading shown records, insert, delete, edit and the checks in random
// order, with reads and writes failing, the disk full or the process crashing
// at random points, and a fresh start after each failure.
//
// Invariants:
// - after an insert the records are those before it with the new one after
//   every record of an earlier or the same date and before the first later
//   one; after a delete, those before it less the shown record read; after an
//   edit, less that one and with the new one at its date position among the
//   others;
// - a refresh lists in COORD.DAT the offsets of exactly the records the mask
//   accepts, in file order, and locates the last shown record equal to
//   WorkRecord; a shown record reads as the record at its offset.  What the
//   mask accepts is decided here by a reference of its own (ReferenceAccepts),
//   over masks of every kind: dates, amounts, and text conditions on the
//   document, the customer and the item, alone or together;
// - a delete or an edit through an index made stale by a change either acts
//   on a record equal to the one read or changes nothing;
// - the checks and reading change nothing; an operation that fails leaves
//   the records as before it and closes both files (only a crash, or a
//   refresh after a completed change that finds no room, cannot read or
//   cannot write the index, may leave them as after it); no safety copy is left once the journal is
//   opened again; a changed journal holds whole records only.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "books.h"
#include "common/convert.h"
#include "common/strings.h"
#include "files/file_services.h"
#include "files/safe_rewrite.h"
#include "fuzz_support.h"
#include "journals/journal_storage.h"

namespace {

using debitor::JournalResult;
using debitor::JournalStorage;
using debitor::fuzz::Check;
using debitor::fuzz::Fail;
using debitor::fuzz::Fault;
using debitor::fuzz::NoFaults;
using Records = std::vector<std::string>;
constexpr size_t kSize = debitor::kJournalRecordSize;

Records FileRecords(const std::string& name) { return debitor::fuzz::FilePieces(name, kSize); }

std::string Show(const Records& records) {
  std::string s;
  for (const auto& r : records) s += "[" + r.substr(0, 8) + "|" + r.substr(23, 15) + "|" + r.substr(53, 17) + "]";
  return s;
}

// Whether record a's date lies after record b's (the widened two-digit years).
bool Later(const std::string& a, const std::string& b) {
  return !debitor::CompareDates(debitor::ParseDate(a.data()), debitor::ParseDate(b.data()));
}

size_t DatePlace(const Records& records, const std::string& r) {
  for (size_t i = 0; i < records.size(); ++i)
    if (Later(records[i], r)) return i;
  return records.size();
}

bool Equal(const std::string& a, const std::string& b) { return debitor::EntriesEqual(a.data(), b.data(), kSize); }

void SetBuffer(debitor::JournalBuffer& buffer, const std::string& record) {
  buffer.fill(' ');
  std::memcpy(buffer.data(), record.data(), kSize);
}

std::string FromBuffer(const debitor::JournalBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.data()), kSize);
}

struct Session {
  const debitor::JournalDescriptor* descriptor = nullptr;
  std::string name;
  JournalStorage journal;
  bool open = false;
  bool indexFresh = false;  // the index is from a refresh after the last change
  debitor::MaskFilter mask;

  void Reopen() {
    if (open) debitor::CloseJournal(journal);
    NoFaults();
    Check(debitor::OpenJournal(journal, *descriptor) == debitor::kJournalOk,
          "a journal could not be opened after a fresh start");
    Check(!debitor::fuzz::Exists(debitor::SafetyCopyName(name)), "a safety copy is left after the opening");
    journal.Mask = mask;
    Check(debitor::RefreshJournal(journal) == debitor::kJournalOk, "the first refresh failed without a fault");
    open = true;
    indexFresh = true;
  }
};

// The mask test, written apart from the storage's: a record (date at 0,
// document at 8, customer at 23, item at 38, amount at 53) passes when it
// meets every condition given.
bool ReferenceAccepts(const debitor::MaskFilter& m, const std::string& r) {
  if (!m.InForce) return true;
  // DD.MM.YY as it stands: each group is its first byte less '0' times ten
  // plus its second less '0'; a year below 90 is in the 2000s.
  auto group = [&](size_t at) {
    return static_cast<uint16_t>(10 * (static_cast<uint8_t>(r[at]) - '0') + (static_cast<uint8_t>(r[at + 1]) - '0'));
  };
  uint16_t year = group(6);
  if (year < 90) year = static_cast<uint16_t>(year + 100);
  const auto date = std::make_tuple(year, group(3), group(0));
  if (m.DateFromGiven && date < std::make_tuple(m.DateFrom.Year, m.DateFrom.Month, m.DateFrom.Day)) return false;
  if (m.DateToGiven && date > std::make_tuple(m.DateTo.Year, m.DateTo.Month, m.DateTo.Day)) return false;
  // The amount: its text up to the first blank or NUL, when that is a plain
  // decimal number (sign, digits, point, exponent) of finite value; else 0.
  std::string text = r.substr(53, 17);
  text = text.substr(0, text.find_first_of(std::string(" \0", 2)));
  static const std::regex number("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?");
  double amount = 0;
  if (std::regex_match(text, number)) amount = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(amount)) amount = 0;
  if (m.AmountFromGiven && amount < m.AmountFrom) return false;
  if (m.AmountToGiven && amount > m.AmountTo) return false;
  // Texts: the whole field, Cyrillic letters folded to capitals (0xA0-0xDF
  // less 0x20, 0xE0-0xFF less 0x50, the rest as it is).
  auto fold = [](uint8_t c) { return static_cast<uint8_t>(c >= 0xE0 ? c - 0x50 : c >= 0xA0 ? c - 0x20 : c); };
  static const size_t kOffset[] = {0, 0, 8, 23, 38, 53};  // by field, 1-based
  for (int t = 0; t < m.TextCount; ++t) {
    const debitor::MaskTextCondition& c = m.TextConditions[static_cast<size_t>(t)];
    for (size_t i = 0; i < c.Width; ++i)
      if (fold(static_cast<uint8_t>(r[kOffset[c.Field] + i])) != fold(c.Value[i])) return false;
  }
  return true;
}

// The shown records: indices into records of those the mask accepts.
std::vector<size_t> Shown(const Session& s, const Records& records) {
  std::vector<size_t> shown;
  for (size_t i = 0; i < records.size(); ++i)
    if (ReferenceAccepts(s.mask, records[i])) shown.push_back(i);
  return shown;
}

// A mask of any kind: none, or dates, amounts and text conditions on the
// document, the customer and the item, each given or not; the texts are
// names, fields of the records, or raw bytes.
debitor::MaskFilter RandomMask(debitor::fuzz::Input& input, const std::vector<std::string>& names,
                               const Records& records) {
  debitor::MaskFilter m;
  const uint8_t kinds = input.Byte();
  if (kinds < 48) return m;
  m.InForce = true;
  static const debitor::MaskDate kDates[] = {{98, 1, 1}, {98, 3, 5},  {98, 3, 7},  {98, 12, 31},
                                             {99, 12, 31}, {100, 1, 1}, {100, 2, 29}, {126, 6, 15}};
  auto date = [&] { return kDates[input.Below(sizeof kDates / sizeof kDates[0])]; };
  const uint8_t given = input.Byte();
  if (given & 1) {
    m.DateFromGiven = true;
    m.DateFrom = date();
  }
  if (given & 2) {
    m.DateToGiven = true;
    m.DateTo = date();
  }
  static const double kAmounts[] = {0, 0.01, 1, 5, 100, 1250, -5, 1e308};
  if (given & 4) {
    m.AmountFromGiven = true;
    m.AmountFrom = kAmounts[input.Below(8)] + input.Below(3);
  }
  if (given & 8) {
    m.AmountToGiven = true;
    m.AmountTo = kAmounts[input.Below(8)] + input.Below(3);
  }
  for (int f : {2, 3, 4}) {
    const auto field = static_cast<uint8_t>(f);
    if (!(given & (16 << (f - 2)))) continue;
    debitor::MaskTextCondition& c = m.TextConditions[static_cast<size_t>(m.TextCount++)];
    c.Field = field;
    c.Width = 15;
    std::string value;
    const uint8_t how = input.Byte();
    if (!records.empty() && how < 128) {
      static const size_t kOffset[] = {0, 0, 8, 23, 38};
      value = records[input.Below(static_cast<uint32_t>(records.size()))].substr(kOffset[field], 15);
    } else if (!names.empty() && how < 224) {
      value = names[input.Below(static_cast<uint32_t>(names.size()))];
    } else {
      value = input.Bytes(15);
    }
    value.resize(15, ' ');
    std::memcpy(c.Value.data(), value.data(), 15);
  }
  return m;
}

void CheckIndex(const Session& s, const Records& records, const std::string& work) {
  const std::vector<size_t> shown = Shown(s, records);
  Check(s.journal.ShownCount == static_cast<int32_t>(shown.size()), "the refresh shows the wrong number of records", std::to_string(s.journal.ShownCount) + " shown, " + std::to_string(shown.size()) + " expected of " + Show(records) + (s.mask.InForce ? " masked" : ""));
  const std::string index = debitor::fuzz::ReadFile(debitor::kIndexFileName);
  Check(index.size() >= 4 * shown.size(), "COORD.DAT is shorter than the records shown");
  int32_t located = 0;
  for (size_t n = 0; n < shown.size(); ++n) {
    uint32_t offset = 0;
    for (int b = 0; b < 4; ++b) offset |= static_cast<uint32_t>(static_cast<uint8_t>(index[4 * n + static_cast<size_t>(b)])) << (8 * b);
    Check(offset == kSize * shown[n], "an index entry is not the offset of its shown record", std::to_string(n));
    if (Equal(work, records[shown[n]])) located = static_cast<int32_t>(n);
  }
  Check(s.journal.Located == located, "the refresh located the wrong record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  debitor::fuzz::EnterWorkDirectory();
  debitor::fuzz::ClearWorkDirectory();
  NoFaults();
  debitor::fuzz::Input input(data, size);
  Session s;
  s.descriptor = input.Flag() ? &debitor::PaymentsJournal() : &debitor::SalesJournal();
  s.name = s.descriptor->FileName;
  std::vector<std::string> names = debitor::fuzz::MakeNames(input, 4);
  s.mask = RandomMask(input, names, {});
  const uint8_t start = input.Byte();
  if (start % 16 != 15) debitor::fuzz::WriteFile(s.name, debitor::fuzz::JournalBytes(input, names, 16));
  const int descriptors = debitor::fuzz::OpenDescriptors();
  s.Reopen();
  Records records = FileRecords(s.name);
  CheckIndex(s, records, std::string(kSize, ' '));

  for (int step = 0; step < 20 && !input.Empty(); ++step) {
    long n = 0;
    const Fault fault = debitor::fuzz::NextFault(input, 40, n);
    const uint8_t op = input.Byte() % 8;
    // A record to add or locate: mostly a new one, now and then one of the file.
    std::string record = debitor::fuzz::JournalBytes(input, names, 1);
    if (record.size() != kSize || (!records.empty() && input.Byte() < 64))
      record = records.empty() ? std::string(kSize, ' ') : records[input.Below(static_cast<uint32_t>(records.size()))];
    if (!s.open) s.Reopen();
    const std::vector<size_t> shown = Shown(s, records);
    const int32_t at = static_cast<int32_t>(input.Below(static_cast<uint32_t>(shown.size() + 1)));
    const bool atShown = at < static_cast<int32_t>(shown.size());
    // The browser reads the record it acts on first (with the index fresh).
    if ((op == 2 || op == 3) && s.indexFresh) {
      bool read = debitor::ReadShownRecord(s.journal, at);
      Check(read == atShown, "a shown record does not read, or one past the end does");
      if (read) Check(FromBuffer(s.journal.ReadRecord) == records[shown[static_cast<size_t>(at)]], "a shown record reads wrong");
    }
    const std::string readRecord = FromBuffer(s.journal.ReadRecord);
    const bool planted = debitor::fuzz::Plant(fault, n, 16);

    JournalResult r = debitor::kJournalOk;
    Records after = records;
    bool changes = false;
    bool stale = !s.indexFresh;
    switch (op) {
      case 0:
      case 1:  // insert, then the refresh
        SetBuffer(s.journal.WorkRecord, record);
        r = debitor::InsertJournalRecord(s.journal);
        after.insert(after.begin() + static_cast<long>(DatePlace(records, record)), record);
        changes = true;
        break;
      case 2:  // delete; the browser's refresh follows only now and then
        r = debitor::DeleteShownRecord(s.journal, at);
        if (!stale && atShown) {
          after.erase(after.begin() + static_cast<long>(shown[static_cast<size_t>(at)]));
          changes = true;
          // The next current record: the shown one that followed, else the one before.
          const size_t k = static_cast<size_t>(at);
          if (r == debitor::kJournalOk && (k + 1 < shown.size() || k > 0))
            Check(FromBuffer(s.journal.WorkRecord) == records[k + 1 < shown.size() ? shown[k + 1] : shown[k - 1]],
                  "the delete did not take the next current record");
        }
        break;
      case 3:  // edit, then the refresh
        SetBuffer(s.journal.WorkRecord, record);
        r = debitor::ReplaceShownRecord(s.journal, at);
        if (!stale && atShown) {
          after.erase(after.begin() + static_cast<long>(shown[static_cast<size_t>(at)]));
          after.insert(after.begin() + static_cast<long>(DatePlace(after, record)), record);
          changes = true;
        }
        break;
      case 4:  // refresh, locating a record
        SetBuffer(s.journal.WorkRecord, record);
        r = debitor::RefreshJournal(s.journal);
        break;
      case 5:  // read a shown record
        if (debitor::ReadShownRecord(s.journal, at) && !planted)
          Check(!stale && atShown && FromBuffer(s.journal.ReadRecord) == records[shown[static_cast<size_t>(at)]],
                "a shown record reads wrong, or through a stale index");
        break;
      case 6: {  // the checks
        SetBuffer(s.journal.WorkRecord, record);
        debitor::RecordCheckResult dup = debitor::CheckRecordNotDuplicate(s.journal);
        if (dup.Check == debitor::kRecordIoError) {
          r = debitor::kJournalIoError;
        } else if (!planted) {
          bool isDup = false;
          for (const auto& x : records) isDup = isDup || Equal(record, x);
          Check((dup.Check == debitor::kRecordDuplicate) == isDup, "the duplicate check is wrong");
        }
        debitor::RecordCheckResult complete = debitor::CheckRecordComplete(s.journal);
        int want = !debitor::ValidDate(record.data()) ? 1
                   : record[8] == ' '                  ? 2
                   : record[23] == ' '                 ? 3
                   : record[53] == ' '                 ? 5
                                                       : 0;
        Check(complete.Field == want, "the completeness check names the wrong field", std::to_string(complete.Field));
        break;
      }
      case 7:  // a new mask, as the browser sets it before its refresh
        if (input.Flag()) {
          s.mask = RandomMask(input, names, records);
        } else {
          s.mask.InForce = !s.mask.InForce;
        }
        s.journal.Mask = s.mask;
        r = debitor::RefreshJournal(s.journal);
        break;
    }
    const bool crashed = debitor::FileFaults().crashed;
    NoFaults();
    if (r != debitor::kJournalOk) {
      Check(!s.journal.Ok && s.journal.Handle == debitor::kNoFile && s.journal.IndexHandle == debitor::kNoFile,
            "a failed operation left a file open");
      s.open = false;
    }
    if (crashed) {
      debitor::CloseJournal(s.journal);
      s.open = false;
    }
    // After a failure, the fresh start (which finishes a change left behind).
    const bool reopened = !s.open;
    if (reopened) s.Reopen();
    const Records now = FileRecords(s.name);
    if (stale && (op == 2 || op == 3)) {
      // Through a stale index: nothing changed (and no Ok), or the change hit
      // a record equal to the one read.
      if (now == records) {
        Check(r != debitor::kJournalOk, "a change through a stale index answered Ok and changed nothing");
      } else {
        bool equalOne = false;
        for (size_t i = 0; i < records.size() && !equalOne; ++i) {
          Records less = records;
          less.erase(less.begin() + static_cast<long>(i));
          if (op == 3) less.insert(less.begin() + static_cast<long>(DatePlace(less, record)), record);
          equalOne = less == now && records[i] == readRecord;
        }
        if (!equalOne)
          Fail("a change through a stale index hit a record other than the one read",
               "now:    " + Show(now) + "\nbefore: " + Show(records));
        Check(r == debitor::kJournalOk || crashed || r == debitor::kJournalNoSpace ||
                  (r == debitor::kJournalIoError && (op == 3 || fault == Fault::FailRead)),
              "a change through a stale index was made but answered a failure");
      }
    } else if (changes && r == debitor::kJournalOk && !crashed) {
      if (now != after) Fail("the records after the change are not those before it plus or minus the one changed",
                             "now:  " + Show(now) + "\nwant: " + Show(after));
      Check(debitor::fuzz::ReadFile(s.name).size() == kSize * after.size(), "a changed journal holds a fragment");
    } else if (changes && (crashed || r == debitor::kJournalNoSpace ||
                           (r == debitor::kJournalIoError && (op != 2 || fault == Fault::FailRead)))) {
      // A crash: either.  No room: for the safety copy (nothing changed) or
      // at the refresh after the change.  An insert's or an edit's failure:
      // in the change (nothing changed) or in the refresh after it, which
      // reads the journal and writes the index.
      if (now != records && now != after)
        Fail("after a failure the records are neither those before nor those after",
             "now:    " + Show(now) + "\nbefore: " + Show(records) + "\nafter:  " + Show(after));
    } else {
      if (now != records) Fail("the records changed where nothing was to change",
                               "now:    " + Show(now) + "\nbefore: " + Show(records));
    }
    records = now;
    if (reopened) {
      CheckIndex(s, records, std::string(kSize, ' '));
    } else if (op == 0 || op == 1 || op == 3 || op == 4 || op == 7) {
      // A successful refresh (of its own or after the change).
      CheckIndex(s, records, FromBuffer(s.journal.WorkRecord));
      s.indexFresh = true;
    } else if (op == 2) {
      s.indexFresh = false;
      if (input.Flag()) {  // the browser's refresh after the delete
        Check(debitor::RefreshJournal(s.journal) == debitor::kJournalOk, "a refresh failed without a fault");
        CheckIndex(s, records, FromBuffer(s.journal.WorkRecord));
        s.indexFresh = true;
      }
    }
  }
  if (s.open) debitor::CloseJournal(s.journal);
  NoFaults();
  Check(debitor::fuzz::ReadFile(debitor::kIndexFileName).empty(), "COORD.DAT is not empty after the browser ends");
  Check(debitor::fuzz::OpenDescriptors() == descriptors, "a journal file was left open");
  return 0;
}
