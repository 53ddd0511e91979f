// Ctrl+Z in a journal's or a dictionary's window: the book's latest change
// not undone yet (changelog/undo.h) shown under the yes/no question and, on
// yes, undone through the log.  The windows' key line names the key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_services.h"

namespace debitor {

// The keys of the windows (KeyCode: the characters of Ctrl+Z, Ctrl+L and
// Ctrl+R): undo, the book's log, the current record's log.
inline constexpr uint8_t kUndoKey = 0x1A;
inline constexpr uint8_t kLogKey = 0x0C;
inline constexpr uint8_t kRecordLogKey = 0x12;
// Ctrl+B: a record removed from the book brought back from the log.
inline constexpr uint8_t kBringBackKey = 0x02;

// The key line the windows write into their bottom frame (CP866).
std::string UndoKeyLine();

enum class UndoDialogResult : uint8_t {
  Undone,    // the change is undone: the window refreshes
  Declined,  // nothing to undo, refused with its reason, or No: nothing changed
  NoSpace,   // "На диске нет места !" shown; the book is as before
  Failed,    // "Ошибка чтения/записи" shown; the book is as before
};

// Writes the log of the book (of all its records, or of the one record
// `record` when given: the entries that took it out or put it in) into
// REPORT.TXT, 80-byte lines, and shows it in the viewer.  A write that fails
// empties the file and says "Ошибка чтения/записи".
void ShowBookLog(std::string_view book, const std::string* record, std::string_view title);
// Writes that text alone; false (the file emptied) when a read or write failed.
bool WriteBookLog(std::string_view book, const std::string* record);

// The records the log says were taken out of the book (by a delete, an
// edit or an undo), newest first, each that is not in the book now shown
// with its entry under the question "Вернуть эту запись ?"; the first one
// answered yes is `record`.  Chosen: the caller puts it in through the
// book's own insert (a logged change).  None: none left or none chosen
// ("Удаленных записей больше нет !" when the end was reached).
enum class BringBackResult : uint8_t { Chosen, None, Failed };
BringBackResult ChooseRemovedRecord(std::string_view book, uint32_t recordSize, std::string& record);

// Runs the undo of the book `book` (open as `handle`).  Messages are shown
// here; the caller refreshes on Undone and ends the window on NoSpace and Failed.
UndoDialogResult RunUndoDialog(FileHandle handle, std::string_view book, uint32_t recordSize);

}  // namespace debitor
