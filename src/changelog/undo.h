// Undo: the latest change of a book that is not undone yet, put back through
// the log.  Repeated, it goes back change by change to the log's start, across
// restarts (the log is what remembers).  An undo is itself a logged change
// (an entry of operation undo naming the entry it undoes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "changelog/change_log.h"

namespace debitor {

enum class UndoStatus : uint8_t {
  Ready,       // Target and Change are the undo to make
  Nothing,     // no change of the book left to undo
  Changed,     // the book is not as the change left it (changed outside the log)
  Duplicate,   // the record it would put back is in the book already
  ReadFailed,  // the log or the book could not be read
};

struct UndoPlan {
  UndoStatus Status = UndoStatus::Nothing;
  LogEntry Target;      // the change to undo
  RecordChange Change;  // its reverse; Change.record points into Target.Before
};

// Finds the undo of the book's latest change not yet undone, checked against
// the book as it stands (the file `book`, `recordSize` bytes a record).
UndoPlan PlanUndo(std::string_view book, uint32_t recordSize);

// Makes the planned undo on the open book (Status must be Ready).  The plan
// must stay alive during the call.
ChangeResult ApplyUndo(FileHandle handle, const UndoPlan& plan);

// Whether a record equal to `record` (Cyrillic case folded, as the books
// compare their records) is in the book, the record at index `skip` left out
// (-1: none).  False when the book cannot be read; `failed` says so.
bool BookHasRecord(std::string_view book, uint32_t recordSize, const std::string& record, int64_t skip,
                   bool& failed);

}  // namespace debitor
