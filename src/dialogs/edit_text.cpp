// The text field editor.
#include <cstring>

#include "console/input.h"
#include "console/keys.h"
#include "console/sound.h"
#include "dialogs/edit_frame.h"
#include "dialogs/editors.h"

namespace debitor {

using namespace edit;

// Edits free text in the caller's buffer by giving RunEditor its rules for presses, cursor moves,
// deletion and typing. The cursor stays within 0 to width - 1 throughout, which DeleteAt and the
// insert shift depend on. After the loop, leading blanks are removed and the field is drawn once
// more to show the result.
EditResult EditText(uint16_t start, uint16_t width, uint16_t col, uint16_t row, uint8_t* field) {
  if (width == 0) return kResultPress;
  uint16_t pos = start < width ? start : static_cast<uint16_t>(width - 1);
  EditorRules rules;
  rules.press = [&](uint16_t& at) {
    if (!PressOn(row, col, width)) return PressAnswer::Leaves;
    at = static_cast<uint16_t>(LastEvent().MouseX - col);
    return PressAnswer::Moved;
  };
  rules.left = [&](uint16_t& at) {
    if (at > 0) --at;
  };
  rules.right = [&](uint16_t& at) {
    if (at < width - 1) ++at;
  };
  rules.deleteKey = [&](uint16_t& at) { DeleteAt(field, width, at); };
  rules.backspace = [&](uint16_t& at) {
    if (at > 0) DeleteAt(field, width, --at);
  };
  rules.other = [&](uint8_t scan, uint8_t ch, uint16_t& at) {
    if (scan == keys::kScanF1) {
      std::memset(field, ' ', width);
      at = 0;
    } else if (scan == keys::kScanEnd) {
      // End goes just past the last non-blank character, or onto it when it fills the last place:
      // abc in width 10 gives 3, in width 3 it gives 2.
      int last = width - 1;
      while (last >= 0 && field[last] == ' ') --last;
      if (last < 0) at = 0;
      else at = static_cast<uint16_t>(last == width - 1 ? last : last + 1);
    } else if (scan == keys::kScanHome) {
      at = 0;
    } else if (ch == keys::kCharNone) {
      // keys without a character are ignored
    } else if (InsertOn()) {
      // Inserting needs a blank last place, since the shift would otherwise push a character out
      // of the field.
      if (field[width - 1] != ' ') {
        Beep();
      } else {
        std::memmove(field + at + 1, field + at, static_cast<size_t>(width - at - 1));
        field[at] = ch;
        if (at < width - 1) ++at;
      }
    } else {
      field[at] = ch;
      if (at < width - 1) ++at;
    }
  };
  EditResult result = RunEditor(rules, field, width, col, row, pos);
  RemoveLeadingBlanks(field, width);
  DrawField(field, width, col, row, pos);
  return result;
}

}  // namespace debitor
