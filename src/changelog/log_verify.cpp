/*
 * Reads the log once from front to back and holds each entry against two running states: the chain
 * (last number and hash) and a track for its book (last count, digest and the changes not yet
 * undone). What does not fit becomes a finding and the pass goes on, so one run reports many
 * faults; only a read error ends it early. When asked, it then reads each tracked book and
 * compares it with the track its last accepted entry left. The findings are sorted by entry number
 * at the end.
 */
#include "changelog/log_verify.h"

#include <strings.h>

#include <algorithm>
#include <map>

#include "changelog/change_log.h"

namespace debitor {

namespace {

// What an undo needs to know of a change it may undo.
struct Done {
  uint64_t Seq = 0;
  // -1 means no record was taken out or put in; a change with both places set replaces a record.
  int64_t DeleteAt = -1, InsertAt = -1;
  BookDigest Before, After;  // of the single records (empty digests when none)
};

struct BookTrack {
  std::string Name;
  // 0 until the first entry of the book has been taken, which is how the verifier knows it has
  // nothing to compare with yet.
  uint64_t LastSeq = 0;
  std::string LastTime;
  LogOperation LastOperation = LogOperation::Insert;
  uint32_t RecordSize = 0;
  uint64_t Count = 0;
  BookDigest Digest;
  // Changes not yet undone, the latest at the back. Undo entries are never pushed, so an undo
  // cannot itself be undone.
  std::vector<Done> Stack;
};

// Folds case so that SELL1.BAS and sell1.bas share one track. The cast to unsigned char matters:
// tolower is undefined for negative char values.
std::string Key(const std::string& book) {
  std::string k = book;
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

// No record gives the empty digest, so comparing two of these also catches a record present on one
// side only.
BookDigest One(const std::string& record) {
  BookDigest d;
  if (!record.empty()) d.Add(reinterpret_cast<const uint8_t*>(record.data()), static_cast<uint32_t>(record.size()));
  return d;
}

std::string Name(const LogEntry& e) {
  return "entry " + std::to_string(e.Seq) + " (" + e.Time + ", " + e.Book + ", " +
         std::string(LogOperationName(e.Operation)) + ")";
}

}  // namespace

LogVerdict VerifyChangeLog(bool booksToo) {
  LogVerdict v;
  LogReader reader;
  if (!reader.Open()) {
    v.HasLog = false;
    return v;
  }
  v.HasLog = true;
  std::map<std::string, BookTrack> books;
  uint64_t lastSeq = 0;
  Sha256 lastHash{};
  auto find = [&v](uint64_t seq, std::string text) { v.Findings.push_back({seq, std::move(text)}); };
  LogEntry e;
  for (;;) {
    LogReader::Status s = reader.Next(e);
    if (s == LogReader::End) break;
    if (s == LogReader::ReadError) {
      v.ReadFailed = true;
      return v;
    }
    // Nothing can follow a torn end, but the books are still compared with the last whole entries.
    if (s == LogReader::Torn) {
      find(lastSeq + 1, "the log ends in a torn entry after entry " + std::to_string(lastSeq) + " (at byte " +
                            std::to_string(reader.Offset()) + ")");
      break;
    }
    // Example: a damaged line after entry 7 is reported as 8 and counted as 8, so entry 9 passes
    // the number test and fails on its previous hash alone.
    if (s == LogReader::Damaged) {
      find(lastSeq + 1, "the line after entry " + std::to_string(lastSeq) + " (at byte " +
                            std::to_string(reader.Offset()) + ") is not a whole entry or fails its hash");
      // The chain goes on from the next whole entry, which then does not follow.
      lastSeq += 1;
      lastHash = Sha256{};
      continue;
    }
    ++v.Entries;
    if (e.Seq != lastSeq + 1 || e.Prev != lastHash) {
      find(e.Seq, Name(e) + ": does not follow entry " + std::to_string(lastSeq) +
                      (e.Seq != lastSeq + 1 ? " (an entry is missing or out of place)"
                                            : " (the previous hash differs: an entry before it was changed or removed)"));
    }
    // Goes on from the entry as it stands, so one gap gives one finding: 5 after 3 is reported, 6
    // after 5 is not.
    lastSeq = e.Seq;
    lastHash = e.Hash;

    const uint32_t known = BookRecordSizeOf(e.Book);
    if (known != 0 && known != e.RecordSize) {
      find(e.Seq, Name(e) + ": its records are " + std::to_string(e.RecordSize) + " bytes, the book's are " +
                      std::to_string(known));
      // The chain has already moved on, but the book's track stays at its earlier entry, and the
      // next entry of the book is compared with that one.
      continue;
    }
    BookTrack& t = books[Key(e.Book)];
    const bool first = t.LastSeq == 0;
    const uint64_t removed = e.DeleteAt >= 0 ? 1 : 0, added = e.InsertAt >= 0 ? 1 : 0;
    if (!first) {
      BookDigest expected = t.Digest;
      if (removed) expected.Remove(reinterpret_cast<const uint8_t*>(e.Before.data()), e.RecordSize);
      if (added) expected.Add(reinterpret_cast<const uint8_t*>(e.After.data()), e.RecordSize);
      // Both sides are sums so that no unsigned subtraction can wrap. From 10 records, a removal
      // to 9 gives 10 + 0 = 9 + 1, and a replacement gives 10 + 1 = 10 + 1.
      if (e.RecordSize != t.RecordSize || t.Count + added != e.Count + removed) {
        find(e.Seq, Name(e) + ": the book's record count does not follow from entry " + std::to_string(t.LastSeq) +
                        " (" + std::to_string(t.Count) + " then " + std::to_string(e.Count) + ")");
      } else if (!(expected == e.Digest)) {
        find(e.Seq, Name(e) + ": the book's records do not follow from entry " + std::to_string(t.LastSeq) +
                        " (the book was changed between them outside the log)");
      }
    }
    // Example: changes 4 and 5, then undo 6 naming 5 takes 5 off the stack, and the next undo must
    // name 4. A failed undo leaves the stack alone.
    if (e.Operation == LogOperation::Undo) {
      // The reverse of the latest change not undone: its records swapped, its places swapped.
      bool ok = !t.Stack.empty() && t.Stack.back().Seq == e.Target;
      if (ok) {
        const Done& d = t.Stack.back();
        ok = d.InsertAt == e.DeleteAt && d.DeleteAt == e.InsertAt && d.After == One(e.Before) &&
             d.Before == One(e.After);
      }
      if (!ok)
        find(e.Seq, Name(e) + ": is not the reverse of the book's latest change not yet undone (it names entry " +
                        std::to_string(e.Target) + ")");
      else
        t.Stack.pop_back();
    } else {
      t.Stack.push_back({e.Seq, e.DeleteAt, e.InsertAt, One(e.Before), One(e.After)});
    }
    // Taken over even after a finding, so later entries are judged from this one and do not repeat
    // its fault.
    t.Name = e.Book;
    t.LastSeq = e.Seq;
    t.LastTime = e.Time;
    t.LastOperation = e.Operation;
    t.RecordSize = e.RecordSize;
    t.Count = e.Count;
    t.Digest = e.Digest;
  }
  if (!booksToo) return v;
  // The map runs in order of book name, not of the log, which is why the findings need sorting
  // below. Each book gives at most one finding: unreadable, else wrong count, else wrong digest.
  for (auto& [key, t] : books) {
    uint64_t count = 0;
    BookDigest digest;
    const std::string name = "entry " + std::to_string(t.LastSeq) + " (" + t.LastTime + ", " + t.Name + ", " +
                             std::string(LogOperationName(t.LastOperation)) + ")";
    if (!DigestOfBook(t.Name, t.RecordSize, count, digest)) {
      find(t.LastSeq, name + ": the book cannot be read");
    } else if (count != t.Count) {
      find(t.LastSeq, name + ": the book holds " + std::to_string(count) + " records, the log ends with " +
                          std::to_string(t.Count));
    } else if (!(digest == t.Digest)) {
      find(t.LastSeq, name + ": the book's records are not what the log ends with (changed outside the log)");
    }
  }
  // In the order of the log.
  std::stable_sort(v.Findings.begin(), v.Findings.end(),
                   [](const LogFinding& a, const LogFinding& b) { return a.Seq < b.Seq; });
  return v;
}

}  // namespace debitor
