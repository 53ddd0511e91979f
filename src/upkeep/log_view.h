// The change log as people read it: a record's fields joined by " | "
// (trailing blanks trimmed), and an entry as lines of text for the viewer
// and the command line's txt answer (CP866, 78 characters each).
#pragma once

#include <string>
#include <vector>

#include "changelog/change_log.h"

namespace debitor {

// The record's fields (by its book's layout) joined by " | ", each without
// its trailing blanks; CP866 as the record holds them.  Empty for no record.
std::string JoinedFields(const std::string& book, const std::string& record);

// The entry as lines of exactly 78 CP866 characters (blank-padded):
//   the number, time, user and terminal; the book and what was done; the
//   record before and after (a long one goes on over further lines).
std::vector<std::string> LogEntryLines(const LogEntry& e);

// What was done, in Russian (CP866): "добавление", "удаление", "изменение",
// "отмена записи 12".
std::string OperationText(const LogEntry& e);

}  // namespace debitor
