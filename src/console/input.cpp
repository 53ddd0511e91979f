#include "console/input.h"

#include "console/screen.h"
#include "console/sound.h"

namespace debitor {

InputEventRecord InputEvent;
uint8_t MousePresent = 0;
uint8_t InsertMode = 1;

namespace {

// Scan codes of the keypad keys for the digits 0 to 9.
constexpr uint8_t kKeypadScans[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

bool InKeypadTable(uint8_t scan) {
  for (uint8_t s : kKeypadScans)
    if (s == scan) return true;
  return false;
}

}  // namespace

uint8_t KeyCodeOf(uint16_t keyWord) {
  auto ch = static_cast<uint8_t>(keyWord & 0xFF);
  auto scan = static_cast<uint8_t>(keyWord >> 8);
  if (scan == 0x0F || scan == 0x3C || scan >= 0x48) return scan;
  return ch;
}

void WaitForInput() {
  Present();
  if (Plat().terminal) Plat().terminal->WaitForInput();
}

bool ShutdownRequested() { return Plat().terminal->ShutdownRequested(); }

void WaitEvent() {
  InputEvent.KeyCode = 0;
  InputEvent.MouseButtons = 0;
  Terminal* t = Plat().terminal;
  for (;;) {
    if (MousePresent) {
      MouseSample m = t->Mouse();
      if (m.buttons != 0) {
        InputEvent.MouseX = m.col;
        InputEvent.MouseY = m.row;
        InputEvent.MouseButtons = m.buttons;
        Delay(250);
        return;
      }
    }
    if (t->KeyWaiting()) {
      InputEvent.KeyCode = KeyCodeOf(ReadKey());
      return;
    }
    WaitForInput();
  }
}

void ReadMouse() {
  InputEvent.MouseX = 0;
  InputEvent.MouseY = 0;
  InputEvent.MouseButtons = 0;
  if (!MousePresent) return;
  MouseSample m = Plat().terminal->Mouse();
  if (m.buttons == 0) return;
  InputEvent.MouseX = m.col;
  InputEvent.MouseY = m.row;
  InputEvent.MouseButtons = m.buttons;
  Delay(250);
}

bool PollKey() {
  Terminal* t = Plat().terminal;
  if (!t->KeyWaiting()) return false;
  KeyStroke& key = t->HeadKey();
  // Keypad keys under Num Lock: the digits and the point get the scan codes of
  // the main keys, so that the editors see digits and not arrows or Delete.
  if (key.keypad && t->NumLockOn()) {
    if (key.scan == 0x53 && key.ch == '.') {
      key.scan = 0x34;
    } else if (key.scan >= 0x30 && key.ch <= 0x39 && InKeypadTable(key.scan)) {
      key.scan = key.ch;
    }
  }
  if (key.scan == 0x52) {
    ++InsertMode;
    SetCursorUnderline((InsertMode & 1) != 0);
  }
  return true;
}

void WaitButton(uint8_t key, uint16_t firstCol, uint16_t lastCol, uint16_t row) {
  Terminal* t = Plat().terminal;
  for (;;) {
    if (MousePresent) {
      MouseSample m = t->Mouse();
      if (m.buttons != 0 && m.row == row && m.col >= firstCol && m.col <= lastCol) return;
    }
    if (t->KeyWaiting()) {
      KeyStroke k = t->TakeKey();
      if (k.ch == key) return;
      continue;
    }
    WaitForInput();
  }
}

void InitMouse() {
  Terminal* t = Plat().terminal;
  MousePresent = (t && t->MouseAvailable()) ? 1 : 0;
  ShowMouse();
}

// The pointer is the terminal's own; there is nothing to draw or hide.
void ShowMouse() {}
void HideMouse() {}

bool KeyWaiting() { return Plat().terminal->KeyWaiting(); }

uint16_t ReadKey() {
  Terminal* t = Plat().terminal;
  while (!t->KeyWaiting()) WaitForInput();
  return t->TakeKey().Word();
}

void ResetInput() {
  InputEvent = InputEventRecord{};
  MousePresent = 0;
  InsertMode = 1;
}

}  // namespace debitor
