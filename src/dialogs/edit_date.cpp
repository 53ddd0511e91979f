// The date and pattern editors: one engine over a layout of segments split
// by separators that stay in place.
#include <cstdio>
#include <cstring>

#include "console/clock.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/sound.h"
#include "dialogs/edit_frame.h"
#include "dialogs/editors.h"

namespace debitor {

using namespace edit;

namespace {

struct SegmentedLayout {
  uint8_t width;
  uint8_t separator;
  uint8_t separatorAt[2];  // the two separator positions, in order
  bool acceptsAsterisk;
  // F4 (and a press on the marker) calls this; null means F4 ends editing.
  void (*onF4)(uint8_t* field);
  // A press inside the field moves the cursor and one on the marker acts as
  // F4; without this every press ends editing.
  bool mouseInField;
  KeySource keys;
};

void PutToday(uint8_t* field) {
  CalendarDate today = Today();
  auto two = [](uint8_t* at, int value) {
    value %= 100;
    if (value < 0) value += 100;
    at[0] = static_cast<uint8_t>('0' + value / 10);
    at[1] = static_cast<uint8_t>('0' + value % 10);
  };
  two(field + 0, today.Day);
  two(field + 3, today.Month);
  two(field + 6, today.Year);
}

constexpr SegmentedLayout kDateLayout{8, '.', {2, 5}, false, &PutToday, true, KeySource::Poll};
constexpr SegmentedLayout kPatternLayout{9, '-', {3, 6}, true, nullptr, false, KeySource::Direct};

struct Segmented {
  const SegmentedLayout& l;
  uint8_t* bytes;

  bool IsSeparator(int pos) const { return pos == l.separatorAt[0] || pos == l.separatorAt[1]; }
  int First(int pos) const {
    if (pos < l.separatorAt[0]) return 0;
    if (pos < l.separatorAt[1]) return l.separatorAt[0] + 1;
    return l.separatorAt[1] + 1;
  }
  int Last(int pos) const {
    if (pos < l.separatorAt[0]) return l.separatorAt[0] - 1;
    if (pos < l.separatorAt[1]) return l.separatorAt[1] - 1;
    return l.width - 1;
  }
  void Left(uint16_t& pos) const {
    if (pos == 0) return;
    --pos;
    if (IsSeparator(pos)) --pos;
  }
  void Right(uint16_t& pos) const {
    if (pos >= l.width - 1) return;
    ++pos;
    if (IsSeparator(pos)) ++pos;
  }
  // Inside the cursor's segment: the later characters move one left and
  // the segment's last place becomes blank.
  void DeleteAt(uint16_t pos) { edit::DeleteAt(bytes, static_cast<uint16_t>(Last(pos) + 1), pos); }
  void Backspace(uint16_t& pos) {
    if (pos == 0) return;
    if (pos == First(pos)) {
      // The first place of a later segment: the previous segment loses its
      // last character and the cursor goes there.
      pos = static_cast<uint16_t>(pos - 2);
      bytes[pos] = ' ';
    } else {
      DeleteAt(--pos);
    }
  }
  bool Accepts(uint8_t c) const { return (c >= '0' && c <= '9') || (l.acceptsAsterisk && c == '*'); }
  // False when the segment is full in insert mode.
  bool Type(uint8_t c, uint16_t pos, bool insert) {
    if (!insert) {
      bytes[pos] = c;
      return true;
    }
    int last = Last(pos);
    if (bytes[last] != ' ') return false;
    std::memmove(bytes + pos + 1, bytes + pos, static_cast<size_t>(last - pos));
    bytes[pos] = c;
    return true;
  }
};

EditResult EditSegmented(const SegmentedLayout& layout, uint16_t start, uint16_t col, uint16_t row, uint8_t* field) {
  Segmented s{layout, field};
  const uint16_t width = layout.width;
  field[layout.separatorAt[0]] = layout.separator;
  field[layout.separatorAt[1]] = layout.separator;
  uint16_t pos = start < width ? start : static_cast<uint16_t>(width - 1);
  if (s.IsSeparator(pos)) --pos;
  EditorRules rules;
  rules.source = layout.keys;
  rules.f4Ends = layout.onF4 == nullptr;
  rules.press = [&](uint16_t& at) {
    if (!layout.mouseInField) return PressAnswer::Leaves;
    if (PressOn(row, static_cast<uint16_t>(col + width + 1), 1)) return PressAnswer::Marker;
    if (!PressOn(row, col, width)) return PressAnswer::Leaves;
    at = static_cast<uint16_t>(LastEvent().MouseX - col);
    if (s.IsSeparator(at)) --at;
    return PressAnswer::Moved;
  };
  rules.onMarker = [&] { layout.onF4(field); };
  rules.left = [&](uint16_t& at) { s.Left(at); };
  rules.right = [&](uint16_t& at) { s.Right(at); };
  rules.deleteKey = [&](uint16_t& at) { s.DeleteAt(at); };
  rules.backspace = [&](uint16_t& at) { s.Backspace(at); };
  rules.other = [&](uint8_t scan, uint8_t ch, uint16_t& at) {
    if (scan == keys::kScanF4 && layout.onF4) {
      layout.onF4(field);
    } else if (s.Accepts(ch)) {
      if (s.Type(ch, at, InsertOn())) s.Right(at);
      else Beep();
    } else {
      Beep();
    }
  };
  return RunEditor(rules, field, width, col, row, pos);
}

}  // namespace

EditResult EditDate(uint16_t start, uint16_t col, uint16_t row, uint8_t* field) {
  return EditSegmented(kDateLayout, start, col, row, field);
}

EditResult EditPattern(uint16_t start, uint16_t col, uint16_t row, uint8_t* field) {
  return EditSegmented(kPatternLayout, start, col, row, field);
}

}  // namespace debitor
