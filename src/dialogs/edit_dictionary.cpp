// The waiting part of a dictionary-bound field: nothing is typed into it.
#include "console/input.h"
#include "console/keys.h"
#include "console/screen.h"
#include "dialogs/edit_frame.h"
#include "dialogs/editors.h"

namespace debitor {

using namespace edit;

EditResult EditDictionaryField(uint16_t width, uint16_t col, uint16_t row) {
  SetCursor(col, row);
  ShowMouse();
  EditResult result = kResultPress;
  for (;;) {
    if (KeyWaiting()) {
      // A key clears the last press, so the form does not take it again.
      ForgetPress();
      uint16_t key = ReadKey();
      uint8_t scan = ScanOf(key), ch = CharOf(key);
      if (ch == keys::kCharEsc || ch == keys::kCharEnter) {
        result = key;
        break;
      }
      if (scan == keys::kScanDown || scan == keys::kScanUp || scan == keys::kScanF4 || scan == keys::kScanTab) {
        result = keys::KeyWord(scan, scan);
        break;
      }
      // Any other key is dropped without a sound; the mouse is asked before
      // the next key, as on every pass.
    }
    ReadMouse();
    if (LastEvent().MouseButtons == 1) {
      if (PressOn(row, static_cast<uint16_t>(col + width + 1), 1)) {
        ForgetPress();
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
