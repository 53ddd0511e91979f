// The amount field editor: the text editor's frame with its own cursor
// rules, the characters it accepts, and the completion to two decimals.
#include <cstring>

#include "console/input.h"
#include "console/keys.h"
#include "console/sound.h"
#include "dialogs/edit_frame.h"
#include "dialogs/editors.h"

namespace debitor {

using namespace edit;

namespace {

struct AmountField {
  uint8_t* bytes;
  uint16_t width;

  // Positions beyond the field count as blank.
  uint8_t At(int pos) const { return pos >= 0 && pos < width ? bytes[pos] : ' '; }
  bool Blank(int pos) const { return At(pos) == ' '; }
  // The point position, or -1 when the field has none.
  int Point() const {
    for (int i = 0; i < width; ++i)
      if (bytes[i] == '.') return i;
    return -1;
  }
  void Left(uint16_t& pos) const {
    if (pos == 0) return;
    if (At(pos - 1) == '.') {
      if (pos - 1 != 0) pos = static_cast<uint16_t>(pos - 2);
    } else {
      --pos;
    }
  }
  // Also the step after every stored character: it never leaves the cursor
  // past the second digit after the point.
  void Right(uint16_t& pos) const {
    if (pos >= width - 1) return;
    if (At(pos + 1) == '.') {
      if (pos + 1 == width - 1) return;
      pos = static_cast<uint16_t>(pos + 2);
    } else {
      ++pos;
    }
    int p = Point();
    if (p >= 0 && pos > p + 2) --pos;
  }
  bool Accepts(uint8_t c, uint16_t pos, bool insert) const {
    int p = Point();
    if (c == '.') {
      if (p >= 0) return false;
      return Blank(pos + (insert ? 2 : 3));
    }
    if (c >= '0' && c <= '9') {
      if (p < 0 || pos <= p || Blank(p + 2)) return true;
      return !insert;
    }
    return false;
  }
  // On leaving: no leading blanks, and two decimals after the point.
  void Complete(EmptyAmount empty) {
    RemoveLeadingBlanks(bytes, width);
    if (empty == EmptyAmount::Stays && bytes[0] == ' ') return;
    int p = Point();
    if (p < 0) {
      int q = 0;
      while (q < width && bytes[q] != ' ') ++q;
      if (q == width) return;
      if (q == 0) {
        bytes[0] = '0';
        q = 1;
        if (q == width) return;
      }
      bytes[q] = '.';
      p = q;
    }
    for (int i = p + 1; i <= p + 2 && i < width; ++i)
      if (bytes[i] == ' ') bytes[i] = '0';
  }
};

}  // namespace

EditResult EditAmount(uint16_t start, uint16_t width, uint16_t col, uint16_t row, uint8_t* field,
                      EmptyAmount empty) {
  if (width == 0) return kResultPress;
  AmountField f{field, width};
  uint16_t pos = start < width ? start : static_cast<uint16_t>(width - 1);
  EditorRules rules;
  rules.press = [&](uint16_t& at) {
    if (!PressOn(row, col, width)) return PressAnswer::Leaves;
    // The cursor lands on the last character at or before the pressed
    // column; landing on the point counts as a press outside.
    uint16_t landed = static_cast<uint16_t>(LastEvent().MouseX - col);
    while (landed > 0 && field[landed] == ' ') --landed;
    if (field[landed] == '.') return PressAnswer::Leaves;
    at = landed;
    return PressAnswer::Moved;
  };
  rules.left = [&](uint16_t& at) { f.Left(at); };
  rules.right = [&](uint16_t& at) { f.Right(at); };
  rules.deleteKey = [&](uint16_t& at) { DeleteAt(field, width, at); };
  // Left of the cursor may be the point: it goes like any character.
  rules.backspace = [&](uint16_t& at) {
    if (at > 0) DeleteAt(field, width, --at);
  };
  rules.other = [&](uint8_t scan, uint8_t ch, uint16_t& at) {
    if (scan == keys::kScanF1) {
      std::memset(field, ' ', width);
      at = 0;
      return;
    }
    bool insert = InsertOn();
    if (!f.Accepts(ch, at, insert)) {
      Beep();
    } else if (insert) {
      if (field[width - 1] != ' ') {
        Beep();
      } else {
        std::memmove(field + at + 1, field + at, static_cast<size_t>(width - at - 1));
        field[at] = ch;
        f.Right(at);
      }
    } else {
      field[at] = ch;
      f.Right(at);
    }
  };
  EditResult result = RunEditor(rules, field, width, col, row, pos);
  f.Complete(empty);
  DrawField(field, width, col, row, pos);
  return result;
}

}  // namespace debitor
