/*
 * Puts the change log before the user in three ways: a text report of one book's entries, an offer
 * of removed records to bring back, and a confirmed undo of a change. The report goes through
 * REPORT.TXT into the viewer. The other two draw the entry with DrawWhat between SaveScreen and
 * RestoreScreen, ask, and act only on yes. ChooseRemovedRecord merely hands the record back, while
 * RunUndoDialog applies the plan itself.
 */
#include "dictionaries/undo_dialog.h"

#include "changelog/undo.h"

#include <algorithm>
#include <vector>

#include "common/cp866.h"
#include "console/screen.h"
#include "dialogs/message_box.h"
#include "output/viewer.h"
#include "files/file_services.h"
#include "upkeep/log_view.h"

namespace debitor {

namespace {

constexpr uint8_t kBoxAttr = 0x70;
constexpr int kBoxTop = 16, kBoxRows = 4;

// Makes exactly 76 cells, which fill columns 2 to 77 inside a frame on columns 1 and 78. Control
// bytes, which may occur in record data, become '?'.
std::string Line(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  s.resize(76, ' ');
  return s;
}

// What the undo will do, under the question: the change, when and by whom,
// and its records.
void DrawWhat(const UndoPlan& plan, const char* caption) {
  const LogEntry& t = plan.Target;
  FillBox(static_cast<uint8_t>(kBoxAttr >> 4), 1, kBoxTop, 78, kBoxTop + kBoxRows);
  DrawFrame(kBoxAttr, 1, kBoxTop, 78, kBoxTop + kBoxRows);
  WriteText(kBoxAttr, 2, kBoxTop + 1,
            Line(Cp(caption) + OperationText(t) + Cp(" в ") + t.Book + ", " + t.Time.substr(0, 19) + ", " +
                 t.User));
  WriteText(kBoxAttr, 2, kBoxTop + 2, Line(Cp("было:  ") + JoinedFields(t.Book, t.Before)));
  WriteText(kBoxAttr, 2, kBoxTop + 3, Line(Cp("стало: ") + JoinedFields(t.Book, t.After)));
}

constexpr const char* kLogFile = "REPORT.TXT";

// Ignores letter case, byte by byte; the casts matter because tolower is undefined for negative
// char values.
bool SameBook(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Cuts or pads to 78 bytes, so that with CR and LF each line takes 80.
bool WriteLine(const std::string& text78) {
  std::string line = text78;
  line.resize(78, ' ');
  line += "\r\n";
  return FileWriteBlock(ReportHandle(), static_cast<uint32_t>(line.size()), line.data());
}

}  // namespace

bool WriteBookLog(std::string_view book, const std::string* record) {
  if (!FileCreateOutput(ReportHandle(), kLogFile)) return false;
  bool ok = WriteLine(Cp("Журнал изменений: ") + std::string(book));
  ok = ok && WriteLine("");
  LogReader reader;
  size_t shown = 0;
  if (ok && reader.Open()) {
    LogEntry e;
    for (;;) {
      LogReader::Status s = reader.Next(e);
      // A torn entry ends the log as its end does, and what was read before it still counts; only
      // a read error fails the report.
      if (s == LogReader::End || s == LogReader::Torn) break;
      if (s == LogReader::ReadError) {
        ok = false;
        break;
      }
      if (s == LogReader::Damaged || !SameBook(e.Book, book)) continue;
      // Either side may match: an edit from A to B is listed both for record A and for record B.
      if (record && e.Before != *record && e.After != *record) continue;
      for (const std::string& l : LogEntryLines(e)) ok = ok && WriteLine(l);
      ok = ok && WriteLine("");
      ++shown;
      if (!ok) break;
    }
  } else if (ok && FileExists(kChangeLogName)) {
    // A log that exists but does not open is an error; with no log at all the report just says
    // there are no changes.
    ok = false;
  }
  if (ok && shown == 0) ok = WriteLine(Cp("Изменений нет."));
  if (!ok) {
    // Emptied before closing, so that no partial report is left behind.
    FileTruncate(ReportHandle(), 0);
    FileClose(ReportHandle());
    return false;
  }
  FileClose(ReportHandle());
  return true;
}

void ShowBookLog(std::string_view book, const std::string* record, std::string_view title) {
  if (!WriteBookLog(book, record)) {
    ShowMessage(Cp("Ошибка чтения/записи"));
    return;
  }
  ViewTextFile(kLogFile, title);
}


std::string UndoKeyLine() { return Cp(" ^Z отмена ^B возврат ^L^R журнал"); }

BringBackResult ChooseRemovedRecord(std::string_view book, uint32_t recordSize, std::string& record) {
  LogTail tail;
  if (!tail.Open()) {
    if (FileExists(kChangeLogName)) {
      ShowMessage(Cp("Ошибка чтения/записи"));
      return BringBackResult::Failed;
    }
    ShowMessage(Cp("Удаленных записей нет !"));
    return BringBackResult::None;
  }
  std::vector<std::string> offered;
  LogEntry e;
  while (tail.Previous(e)) {
    // An empty Before means the entry took nothing out, and a record of another size would not fit
    // this book.
    if (!SameBook(e.Book, book) || e.Before.empty() || e.RecordSize != recordSize) continue;
    // Each content is considered once, at its newest entry. It is noted before the book is
    // searched, so a record removed twice is neither looked up nor offered again.
    if (std::find(offered.begin(), offered.end(), e.Before) != offered.end()) continue;
    offered.push_back(e.Before);
    bool failed = false;
    const bool there = BookHasRecord(book, recordSize, e.Before, -1, failed);
    if (failed) {
      ShowMessage(Cp("Ошибка чтения/записи"));
      return BringBackResult::Failed;
    }
    if (there) continue;
    // DrawWhat reads only Target, so a plan with nothing else filled in is enough.
    UndoPlan shown;
    shown.Target = e;
    SaveScreen();
    DrawWhat(shown, "Взята из книги: ");
    const bool yes = AskYesNo(Cp("Вернуть эту запись ?"));
    RestoreScreen();
    if (yes) {
      record = e.Before;
      return BringBackResult::Chosen;
    }
  }
  // Previous returns false at the start of the log and on a read error alike; this tells them
  // apart.
  if (tail.ReadFailed()) {
    ShowMessage(Cp("Ошибка чтения/записи"));
    return BringBackResult::Failed;
  }
  ShowMessage(Cp("Удаленных записей больше нет !"));
  return BringBackResult::None;
}

UndoDialogResult RunUndoDialog(FileHandle handle, std::string_view book, uint32_t recordSize) {
  UndoPlan plan = PlanUndo(book, recordSize);
  // Every status but Ready ends here with its message, before any question is asked.
  switch (plan.Status) {
    case UndoStatus::Nothing:
      ShowMessage(Cp("Отменять нечего !"));
      return UndoDialogResult::Declined;
    case UndoStatus::Changed:
      ShowMessage(Cp("Книга изменена помимо журнала !"));
      return UndoDialogResult::Declined;
    case UndoStatus::Duplicate:
      ShowMessage(Cp("Эта запись уже внесена !"));
      return UndoDialogResult::Declined;
    case UndoStatus::ReadFailed:
      ShowMessage(Cp("Ошибка чтения/записи"));
      return UndoDialogResult::Failed;
    case UndoStatus::Ready:
      break;
  }
  SaveScreen();
  DrawWhat(plan, "Отменяется ");
  const bool yes = AskYesNo(Cp("Отменить изменение ?"));
  // Restored before the answer is acted on, so a later error message does not appear over the
  // question's box.
  RestoreScreen();
  if (!yes) return UndoDialogResult::Declined;
  // Applies the same plan that was shown, not one made anew after the answer.
  switch (ApplyUndo(handle, plan)) {
    case ChangeResult::Done: return UndoDialogResult::Undone;
    case ChangeResult::NoSpace: ShowMessage(Cp("На диске нет места !")); return UndoDialogResult::NoSpace;
    case ChangeResult::Failed: break;
  }
  ShowMessage(Cp("Ошибка чтения/записи"));
  return UndoDialogResult::Failed;
}

}  // namespace debitor
