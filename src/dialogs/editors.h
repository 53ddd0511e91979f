// The field editors: each edits one fixed-width field of the caller's buffer
// in place on one screen row and ends with an EditResult, the key that ended
// editing as the keyboard service delivers it (scan code high, character
// low), or 0 for a left-button press outside the field.
//
// Every editor takes its arguments in one order, leaving out what it does not
// need: start (the cursor position on entry), width, col and row (the first
// character's screen position), field (the text's bytes).
#pragma once

#include <cstdint>

#include "console/keys.h"

namespace debitor {

using EditResult = uint16_t;

// EditResult codes that the editors themselves make: the ending keys give
// their scan code in both bytes.
constexpr EditResult kResultTab = keys::KeyWord(keys::kScanTab, keys::kScanTab);
constexpr EditResult kResultF4 = keys::KeyWord(keys::kScanF4, keys::kScanF4);
constexpr EditResult kResultDown = keys::KeyWord(keys::kScanDown, keys::kScanDown);
constexpr EditResult kResultUp = keys::KeyWord(keys::kScanUp, keys::kScanUp);
constexpr EditResult kResultEnter = keys::kEnter.Word();
constexpr EditResult kResultEsc = keys::kEsc.Word();
constexpr EditResult kResultPress = 0;
// A press on a dictionary field's marker: F4's scan code in the low byte only.
constexpr EditResult kResultMarker = keys::KeyWord(0, keys::kScanF4);

// The character shown after a date or dictionary-bound field: a down arrow.
constexpr uint8_t FieldMarker = 0x19;

// Free text, width characters from (col, row), cursor at start on entry.
EditResult EditText(uint16_t start, uint16_t width, uint16_t col, uint16_t row, uint8_t* field);

// What an amount field left empty becomes.
enum class EmptyAmount : uint8_t {
  Zero,   // "0.00"
  Stays,  // all blanks: an amount that may be left out
};

// A money amount: digits and one point, two decimals at most; completed to
// two decimals on leaving (an empty field as `empty` says).
EditResult EditAmount(uint16_t start, uint16_t width, uint16_t col, uint16_t row, uint8_t* field,
                      EmptyAmount empty = EmptyAmount::Zero);

// A date DD.MM.YY, 8 characters; F4 or a press on the marker two columns
// after the field puts today's date.
EditResult EditDate(uint16_t start, uint16_t col, uint16_t row, uint8_t* field);

// A pattern NNN-NN-NN, 9 characters of digits and asterisks.
EditResult EditPattern(uint16_t start, uint16_t col, uint16_t row, uint8_t* field);

// The waiting part of a dictionary-bound field: nothing can be typed; it ends
// on Enter, Esc, Tab, Up, Down, F4 (kResultF4), a press on the marker
// (kResultMarker) or any other left-button press (kResultPress).
EditResult EditDictionaryField(uint16_t width, uint16_t col, uint16_t row);

}  // namespace debitor
