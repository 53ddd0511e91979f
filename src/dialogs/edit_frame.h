// What the field editors share: the wait for the next press or key, the
// drawing of the field, the keys that end editing, the editing loop that
// hands every other key to the editor, and the removal of a character.
#pragma once

#include <cstdint>

#include "console/input.h"
#include <functional>

#include "console/keys.h"
#include "dialogs/editors.h"

namespace debitor::edit {

constexpr uint8_t kFieldAttr = 0x1F;

using keys::CharOf;
using keys::ScanOf;

// Where the editor takes its keys from: through PollKey (keypad repair and
// the Insert switch) or from the keyboard service as the keys come.
enum class KeySource { Poll, Direct };

struct Happening {
  bool press = false;  // a press of the left button alone, at LastEvent().MouseX/Y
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
bool EndingKey(uint16_t key, bool f4Ends, EditResult& result);

// Removes the character at pos of the width bytes; the rest moves left and a
// blank enters last.
void DeleteAt(uint8_t* field, uint16_t width, uint16_t pos);

// Moves the text left over its leading blanks, blanks entering at the end.
void RemoveLeadingBlanks(uint8_t* field, uint16_t width);

// Whether the press in event (LastEvent when not given) lies on row at
// columns first to first + count - 1.
bool PressOn(const InputEventRecord& event, uint16_t row, uint16_t first, uint16_t count);
bool PressOn(uint16_t row, uint16_t first, uint16_t count);

// What a left press at LastEvent() means to an editor.
enum class PressAnswer {
  Moved,   // the cursor went to pos; editing goes on with the next input
  Leaves,  // editing ends with kResultPress
  Marker,  // a press on the field's marker: the editor's onMarker, then on
};

// One editor's part of the editing loop.  The loop draws the field, waits,
// lets the editor answer presses, skips Insert (PollKey has switched the mode),
// ends on the ending keys, and hands Left, Right, Delete, Backspace and every
// other key to the editor, which changes the field and the cursor position.
struct EditorRules {
  KeySource source = KeySource::Poll;
  bool f4Ends = true;
  std::function<PressAnswer(uint16_t& pos)> press;
  std::function<void()> onMarker;
  std::function<void(uint16_t& pos)> left, right, deleteKey, backspace;
  // Any other key: its scan code and character.
  std::function<void(uint8_t scan, uint8_t ch, uint16_t& pos)> other;
};

// Runs the editing loop over the field until an ending key or a press that
// leaves; pos is the cursor position, in and out.
EditResult RunEditor(const EditorRules& rules, uint8_t* field, uint16_t width, uint16_t col, uint16_t row,
                     uint16_t& pos);

}  // namespace debitor::edit
