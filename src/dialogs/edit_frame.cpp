/*
 * Runs the loop shared by field editors: draw the field, wait for a press or key, then return a
 * result or let the editor's rules change the field and the cursor. RunEditor ties the pieces
 * together, with NextInput supplying the input and EndingKey deciding whether a key ends the loop.
 * The field is edited in the caller's buffer, so it holds the changes made so far when the loop
 * returns.
 */
#include "dialogs/edit_frame.h"

#include <cstring>

#include "console/input.h"
#include "console/screen.h"

namespace debitor::edit {

Happening NextInput(KeySource source) {
  for (;;) {
    ReadMouse();
    if (LastEvent().MouseButtons == 1) return Happening{true, 0};
    bool waiting = source == KeySource::Poll ? PollKey() : KeyWaiting();
    if (waiting) {
      HideMouse();
      return Happening{false, ReadKey()};
    }
    WaitForInput();
  }
}

void DrawField(const uint8_t* field, uint16_t width, uint16_t col, uint16_t row, uint16_t cursor) {
  ShowMouse();
  HideMouse();
  WriteText(kFieldAttr, col, row, std::string_view(reinterpret_cast<const char*>(field), width));
  ShowMouse();
  SetCursor(static_cast<uint16_t>(col + cursor), row);
}

bool EndingKey(uint16_t key, bool f4Ends, EditResult& result) {
  uint8_t scan = ScanOf(key);
  if (scan == keys::kScanTab || scan == keys::kScanDown || scan == keys::kScanUp ||
      (f4Ends && scan == keys::kScanF4)) {
    result = keys::KeyWord(scan, scan);
    return true;
  }
  uint8_t ch = CharOf(key);
  if (ch == keys::kCharEsc || ch == keys::kCharEnter) {
    result = key;
    return true;
  }
  return false;
}

// pos must be below width, or the byte count wraps. A width short of the whole field confines the
// shift to its first part, as the segmented editor does: deleting at 0 with width 2 moves one byte
// and blanks index 1.
void DeleteAt(uint8_t* field, uint16_t width, uint16_t pos) {
  std::memmove(field + pos, field + pos + 1, static_cast<size_t>(width - pos - 1));
  field[width - 1] = ' ';
}

void RemoveLeadingBlanks(uint8_t* field, uint16_t width) {
  uint16_t blanks = 0;
  while (blanks < width && field[blanks] == ' ') ++blanks;
  if (blanks == 0 || blanks == width) return;
  // With two leading blanks in a width of 5, three bytes move to the front and the last two become
  // blank.
  std::memmove(field, field + blanks, width - blanks);
  std::memset(field + (width - blanks), ' ', blanks);
}

bool PressOn(const InputEventRecord& event, uint16_t row, uint16_t first, uint16_t count) {
  return event.MouseY == row && event.MouseX >= first && event.MouseX < first + count;
}

bool PressOn(uint16_t row, uint16_t first, uint16_t count) { return PressOn(LastEvent(), row, first, count); }

EditResult RunEditor(const EditorRules& rules, uint8_t* field, uint16_t width, uint16_t col, uint16_t row,
                     uint16_t& pos) {
  for (;;) {
    DrawField(field, width, col, row, pos);
    Happening in = NextInput(rules.source);
    PressAnswer answer = PressAnswer::Moved;
    // Presses that only move the cursor are taken here without redrawing the text; the loop is
    // left with a key in hand or with an answer other than Moved.
    while (in.press) {
      answer = rules.press(pos);
      if (answer != PressAnswer::Moved) break;
      SetCursor(static_cast<uint16_t>(col + pos), row);
      in = NextInput(rules.source);
    }
    if (answer == PressAnswer::Leaves) return kResultPress;
    if (answer == PressAnswer::Marker) {
      rules.onMarker();
      continue;
    }
    uint8_t scan = ScanOf(in.key), ch = CharOf(in.key);
    if (scan == keys::kScanInsert) continue;
    EditResult result = kResultPress;
    if (EndingKey(in.key, rules.f4Ends, result)) return result;
    if (scan == keys::kScanLeft)
      rules.left(pos);
    else if (scan == keys::kScanRight)
      rules.right(pos);
    else if (scan == keys::kScanDelete)
      rules.deleteKey(pos);
    else if (ch == keys::kCharBackspace)
      rules.backspace(pos);
    else
      rules.other(scan, ch, pos);
  }
}

}  // namespace debitor::edit
