#include "changelog/undo.h"

#include <algorithm>
#include <vector>

#include "common/strings.h"
#include "files/sequential_reader.h"

namespace debitor {

namespace {

}  // namespace

bool BookHasRecord(std::string_view book, uint32_t rs, const std::string& record, int64_t skip, bool& failed) {
  failed = false;
  FileHandle h = kNoFile;
  if (!FileOpenRead(h, book)) {
    failed = FileExists(book);
    return false;
  }
  const uint64_t count = FileSize(h) / rs;
  SequentialReader reader;
  reader.Start(h, 0);
  std::vector<uint8_t> r(rs);
  bool found = false;
  for (uint64_t i = 0; i < count && !found; ++i) {
    if (!reader.Read(r.data(), rs)) {
      failed = true;
      break;
    }
    if (static_cast<int64_t>(i) != skip && EntriesEqual(r.data(), record.data(), static_cast<uint16_t>(rs)))
      found = true;
  }
  FileClose(h);
  return found;
}

UndoPlan PlanUndo(std::string_view book, uint32_t rs) {
  UndoPlan plan;
  LogTail tail;
  if (!tail.Open()) {
    plan.Status = FileExists(kChangeLogName) ? UndoStatus::ReadFailed : UndoStatus::Nothing;
    return plan;
  }
  // Backward: an undo cancels the change it names, which comes before it;
  // the first change not cancelled is the one to undo.
  std::vector<uint64_t> cancelled;
  LogEntry e;
  bool found = false, seenLatest = false;
  uint64_t latestCount = 0;  // the book's records as its latest entry left them
  BookDigest latestDigest;
  while (!found && tail.Previous(e)) {
    if (!NamesEqualIgnoringCase(e.Book, book)) continue;
    if (!seenLatest) {
      seenLatest = true;
      latestCount = e.Count;
      latestDigest = e.Digest;
    }
    if (e.Operation == LogOperation::Undo) {
      cancelled.push_back(e.Target);
      continue;
    }
    auto it = std::find(cancelled.begin(), cancelled.end(), e.Seq);
    if (it != cancelled.end()) {
      cancelled.erase(it);
      continue;
    }
    found = true;
  }
  if (tail.ReadFailed()) {
    plan.Status = UndoStatus::ReadFailed;
    return plan;
  }
  if (!found || e.RecordSize != rs) return plan;  // Nothing
  plan.Target = std::move(e);
  const LogEntry& t = plan.Target;
  // The reverse: the record the change put in goes, the one it took out comes
  // back at its old place.
  plan.Change.recordSize = rs;
  plan.Change.deleteAt = t.InsertAt;
  plan.Change.insertAt = t.DeleteAt;
  plan.Change.record = t.Before.empty() ? nullptr : t.Before.data();
  if (!BookHoldsEntryState(t, true)) {
    plan.Status = UndoStatus::Changed;
    return plan;
  }
  if (!t.Before.empty()) {
    bool failed = false;
    bool twice = BookHasRecord(book, rs, t.Before, t.InsertAt, failed);
    if (failed) {
      plan.Status = UndoStatus::ReadFailed;
      return plan;
    }
    if (twice) {
      plan.Status = UndoStatus::Duplicate;
      return plan;
    }
  }
  // Every other record too must be as the log's latest entry of the book
  // left it: a record changed outside the log, the size kept, refuses too.
  uint64_t count = 0;
  BookDigest digest;
  if (!DigestOfBook(book, rs, count, digest)) {
    plan.Status = UndoStatus::ReadFailed;
    return plan;
  }
  plan.Status = count == latestCount && digest == latestDigest ? UndoStatus::Ready : UndoStatus::Changed;
  return plan;
}

ChangeResult ApplyUndo(FileHandle handle, const UndoPlan& plan) {
  if (plan.Status != UndoStatus::Ready) return ChangeResult::Failed;
  RecordChange c = plan.Change;
  c.record = plan.Target.Before.empty() ? nullptr : plan.Target.Before.data();
  return ChangeBook(handle, plan.Target.Book, c, plan.Target.Seq);
}

}  // namespace debitor
