// The waiting part of a dictionary-bound field: nothing is typed into it.
#include "console/input.h"
#include "console/screen.h"
#include "dialogs/edit_frame.h"
#include "dialogs/editors.h"

namespace debitor {

using namespace edit;

uint16_t EditDictionaryField(uint16_t col, uint16_t row, uint16_t width) {
  SetCursor(col, row);
  ShowMouse();
  uint16_t result = 0;
  for (;;) {
    if (KeyWaiting()) {
      // A key clears the last press, so the form does not take it again.
      InputEvent.MouseButtons = 0;
      uint16_t key = ReadKey();
      uint8_t scan = ScanOf(key), ch = CharOf(key);
      if (ch == 0x1B || ch == 0x0D) {
        result = key;
        break;
      }
      if (scan == 0x50 || scan == 0x48 || scan == 0x3E || scan == 0x0F) {
        result = BothBytes(scan);
        break;
      }
      // Any other key is dropped without a sound; the mouse is asked before
      // the next key, as on every pass.
    }
    ReadMouse();
    if (InputEvent.MouseButtons == 1) {
      if (PressOn(row, static_cast<uint16_t>(col + width + 1), 1)) {
        InputEvent.MouseButtons = 0;
        result = kResultMarker;
      } else {
        result = kResultPress;
      }
      break;
    }
    if (!KeyWaiting()) WaitForInput();
  }
  HideMouse();
  return result;
}

}  // namespace debitor
