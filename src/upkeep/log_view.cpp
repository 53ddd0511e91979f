/*
 * Turns an entry of the change log into text lines of fixed width. LogEntryLines writes two
 * heading lines, the second with OperationText, then passes the records before and after through
 * JoinedFields and Wrapped. CP866 takes one byte per character, so string lengths here are also
 * screen columns.
 */
#include "upkeep/log_view.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "common/cp866.h"
#include "ledger/records.h"

namespace debitor {

namespace {

constexpr size_t kWidth = 78;

std::string Padded(std::string s) {
  if (s.size() < kWidth) s.resize(kWidth, ' ');
  return s;
}

// The text after a caption, over as many lines as it takes.
void Wrapped(std::vector<std::string>& lines, const std::string& caption, const std::string& text) {
  // The caption must be shorter than the line. Both captions take 10 columns and leave 68, so a
  // joined text of 82 characters is split into 68 and 14.
  const size_t room = kWidth - caption.size();
  size_t at = 0;
  bool first = true;
  // The body runs before the test so that an empty text still gets its caption line.
  do {
    std::string piece = text.substr(at, room);
    lines.push_back(Padded((first ? caption : std::string(caption.size(), ' ')) + piece));
    at += room;
    first = false;
  } while (at < text.size());
}

}  // namespace

std::string JoinedFields(const std::string& book, const std::string& record) {
  if (record.empty()) return "";
  std::vector<size_t> widths;
  // The layout follows from the record's length, not from the book's name; any other length is
  // shown as one field.
  if (record.size() == kJournalRecordSize)
    widths = {8, 15, 15, 15, 17};
  else
    widths = {record.size()};
  (void)book;
  std::string out;
  size_t at = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    std::string_view f(record.data() + at, std::min(widths[i], record.size() - at));
    at += f.size();
    while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
    if (i > 0) out += " | ";
    out += f;
  }
  return out;
}

std::string OperationText(const LogEntry& e) {
  switch (e.Operation) {
    case LogOperation::Insert: return Cp("добавление");
    case LogOperation::Delete: return Cp("удаление");
    case LogOperation::Edit: return Cp("изменение");
    case LogOperation::Undo: return Cp("отмена записи ") + std::to_string(e.Target);
  }
  return "?";
}

std::vector<std::string> LogEntryLines(const LogEntry& e) {
  std::vector<std::string> lines;
  std::string head = Cp("№ ") + std::to_string(e.Seq) + "  " + e.Time + "  " + Cp(e.User) + "  " + e.Terminal;
  lines.push_back(Padded(head.substr(0, kWidth)));
  lines.push_back(Padded(("   " + e.Book + "  " + OperationText(e)).substr(0, kWidth)));
  if (!e.Before.empty()) Wrapped(lines, Cp("   было:  "), JoinedFields(e.Book, e.Before));
  if (!e.After.empty()) Wrapped(lines, Cp("   стало: "), JoinedFields(e.Book, e.After));
  // Done last and byte for byte, so the widths set above stay as they are.
  for (std::string& l : lines)
    for (char& c : l)
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return lines;
}

}  // namespace debitor
