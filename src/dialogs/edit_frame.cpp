#include "dialogs/edit_frame.h"

#include <cstring>

#include "console/input.h"
#include "console/screen.h"

namespace debitor::edit {

Happening NextInput(KeySource source) {
  for (;;) {
    ReadMouse();
    if (InputEvent.MouseButtons == 1) return Happening{true, 0};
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

bool EndingKey(uint16_t key, bool f4Ends, uint16_t& result) {
  uint8_t scan = ScanOf(key);
  if (scan == 0x0F || scan == 0x50 || scan == 0x48 || (f4Ends && scan == 0x3E)) {
    result = BothBytes(scan);
    return true;
  }
  uint8_t ch = CharOf(key);
  if (ch == 0x1B || ch == 0x0D) {
    result = key;
    return true;
  }
  return false;
}

void RemoveLeadingBlanks(uint8_t* field, uint16_t width) {
  uint16_t blanks = 0;
  while (blanks < width && field[blanks] == ' ') ++blanks;
  if (blanks == 0 || blanks == width) return;
  std::memmove(field, field + blanks, width - blanks);
  std::memset(field + (width - blanks), ' ', blanks);
}

bool PressOn(uint16_t row, uint16_t first, uint16_t count) {
  return InputEvent.MouseY == row && InputEvent.MouseX >= first && InputEvent.MouseX < first + count;
}

}  // namespace debitor::edit
