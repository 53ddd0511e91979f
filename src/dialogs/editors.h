// The field editors: each edits one fixed-width field of the caller's buffer
// in place on one screen row and ends with an EditResult, the key that ended
// editing as the keyboard service delivers it (scan code high, character
// low), or 0 for a left-button press outside the field.
#pragma once

#include <cstdint>

namespace debitor {

using EditResult = uint16_t;

// EditResult codes that the editors themselves make.
constexpr uint16_t kResultTab = 0x0F0F;
constexpr uint16_t kResultF4 = 0x3E3E;
constexpr uint16_t kResultDown = 0x5050;
constexpr uint16_t kResultUp = 0x4848;
constexpr uint16_t kResultPress = 0;
constexpr uint16_t kResultMarker = 0x003E;  // a press on a dictionary field's marker

// The character shown after a date or dictionary-bound field: a down arrow.
constexpr uint8_t FieldMarker = 0x19;

// Free text, width characters from (col, row), cursor at start on entry.
uint16_t EditText(uint16_t start, uint16_t width, uint16_t col, uint16_t row, uint8_t* field);

// A money amount: digits and one point, two decimals at most; completed to
// two decimals on leaving ("0.00" for an empty field).
uint16_t EditAmount(uint16_t start, uint16_t width, uint16_t col, uint16_t row, uint8_t* field);

// A date DD.MM.YY, 8 characters; F4 or a press on the marker two columns
// after the field puts today's date.
uint16_t EditDate(uint16_t start, uint16_t col, uint16_t row, uint8_t* field);

// A pattern NNN-NN-NN, 9 characters of digits and asterisks.
uint16_t EditPattern(uint16_t start, uint16_t col, uint16_t row, uint8_t* field);

// The waiting part of a dictionary-bound field: nothing can be typed; it ends
// on Enter, Esc, Tab, Up, Down, F4 (0x3E3E), a press on the marker
// (kResultMarker) or any other left-button press (0).
uint16_t EditDictionaryField(uint16_t col, uint16_t row, uint16_t width);

}  // namespace debitor
