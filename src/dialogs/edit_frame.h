// What the field editors share: the wait for the next press or key, the
// drawing of the field, the keys that end editing and the removal of leading
// blanks on leaving.
#pragma once

#include <cstdint>

namespace debitor::edit {

constexpr uint8_t kFieldAttr = 0x1F;

inline uint8_t ScanOf(uint16_t key) { return static_cast<uint8_t>(key >> 8); }
inline uint8_t CharOf(uint16_t key) { return static_cast<uint8_t>(key & 0xFF); }
inline uint16_t BothBytes(uint8_t scan) { return static_cast<uint16_t>(scan << 8 | scan); }

// Where the editor takes its keys from: through PollKey (keypad repair and
// the Insert switch) or from the keyboard service as the keys come.
enum class KeySource { Poll, Direct };

struct Happening {
  bool press = false;  // a press of the left button alone, at InputEvent.MouseX/Y
  uint16_t key = 0;    // otherwise the key taken, scan code high
};

// Waits for a press of the left button alone or a key.  The mouse is asked
// first on every pass; with nothing there the wait blocks.
Happening NextInput(KeySource source);

// Writes the width characters of the field from (col, row) and puts the
// hardware cursor on the cursor position.
void DrawField(const uint8_t* field, uint16_t width, uint16_t col, uint16_t row, uint16_t cursor);

// The keys that end every editor: Tab, Down, Up (and F4 where f4Ends) give
// their scan code in both bytes, Esc and Enter the key as read.
bool EndingKey(uint16_t key, bool f4Ends, uint16_t& result);

// Moves the text left over its leading blanks, blanks entering at the end.
void RemoveLeadingBlanks(uint8_t* field, uint16_t width);

// Whether the press in InputEvent lies on row at columns first to first + count - 1.
bool PressOn(uint16_t row, uint16_t first, uint16_t count);

}  // namespace debitor::edit
