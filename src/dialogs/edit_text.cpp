// The text field editor.
#include <cstring>

#include "console/input.h"
#include "console/screen.h"
#include "console/sound.h"
#include "dialogs/edit_frame.h"
#include "dialogs/editors.h"

namespace debitor {

using namespace edit;

namespace {

// Removes the character at pos; the rest moves left and a blank enters last.
void DeleteAt(uint8_t* field, uint16_t width, uint16_t pos) {
  std::memmove(field + pos, field + pos + 1, width - pos - 1);
  field[width - 1] = ' ';
}

}  // namespace

uint16_t EditText(uint16_t start, uint16_t width, uint16_t col, uint16_t row, uint8_t* field) {
  if (width == 0) return kResultPress;
  uint16_t pos = start < width ? start : static_cast<uint16_t>(width - 1);
  uint16_t result = 0;
  for (;;) {
    DrawField(field, width, col, row, pos);
    Happening in = NextInput(KeySource::Poll);
    while (in.press) {
      if (!PressOn(row, col, width)) break;
      pos = static_cast<uint16_t>(InputEvent.MouseX - col);
      SetCursor(static_cast<uint16_t>(col + pos), row);
      in = NextInput(KeySource::Poll);
    }
    if (in.press) {
      result = kResultPress;
      break;
    }
    uint16_t key = in.key;
    uint8_t scan = ScanOf(key), ch = CharOf(key);
    if (scan == 0x52) continue;
    if (EndingKey(key, true, result)) break;
    if (scan == 0x4B) {
      if (pos > 0) --pos;
    } else if (scan == 0x4D) {
      if (pos < width - 1) ++pos;
    } else if (scan == 0x53) {
      DeleteAt(field, width, pos);
    } else if (ch == 0x08) {
      if (pos > 0) DeleteAt(field, width, --pos);
    } else if (scan == 0x3B) {
      std::memset(field, ' ', width);
      pos = 0;
    } else if (scan == 0x4F) {
      int last = width - 1;
      while (last >= 0 && field[last] == ' ') --last;
      if (last < 0) pos = 0;
      else pos = static_cast<uint16_t>(last == width - 1 ? last : last + 1);
    } else if (scan == 0x47) {
      pos = 0;
    } else if (ch == 0) {
      // keys without a character are ignored
    } else if (InsertMode & 1) {
      if (field[width - 1] != ' ') {
        Beep();
      } else {
        std::memmove(field + pos + 1, field + pos, width - pos - 1);
        field[pos] = ch;
        if (pos < width - 1) ++pos;
      }
    } else {
      field[pos] = ch;
      if (pos < width - 1) ++pos;
    }
  }
  RemoveLeadingBlanks(field, width);
  DrawField(field, width, col, row, pos);
  return result;
}

}  // namespace debitor
