#include "console/input.h"

#include <deque>
#include <vector>

#include "console/keys.h"
#include "console/mouse_latch.h"
#include "console/screen.h"
#include "console/sound.h"

namespace debitor {

namespace {

InputEventRecord lastEvent;
bool mousePresent = false;
uint8_t insertMode = 1;

}  // namespace

const InputEventRecord& LastEvent() { return lastEvent; }
void ForgetPress() { lastEvent.MouseButtons = 0; }
bool MousePresent() { return mousePresent; }
void SetMousePresent(bool present) { mousePresent = present; }
uint8_t InsertMode() { return insertMode; }
void SetInsertMode(uint8_t mode) { insertMode = mode; }

namespace {

// What the console has taken in from the terminal and not yet handed out.
struct InputState {
  std::deque<KeyStroke> keys;
  MouseLatch mouse;
  // The latched press a wait last returned for: a loop that reads only keys
  // sleeps again instead of returning for the same press over and over.
  unsigned pressesAnnounced = 0;
  std::vector<InputItem> arrived;
};

InputState& In() {
  static InputState state;
  return state;
}

// Takes in what the terminal has; true when anything came.
bool TakeIn() {
  InputState& in = In();
  in.arrived.clear();
  bool took = Plat().terminal->TakeInput(in.arrived);
  for (const InputItem& item : in.arrived) {
    if (item.kind == InputItem::Key) in.keys.push_back(item.key);
    if (item.kind == InputItem::Drop) in.keys.clear();
    in.mouse.Apply(item);
  }
  in.arrived.clear();
  return took;
}

// The mouse driver's answer: held buttons (and a press not yet seen) and the
// pointer's cell.
MouseSample LookAtMouse() {
  TakeIn();
  return In().mouse.Look();
}

KeyStroke TakeKey() {
  InputState& in = In();
  for (;;) {
    TakeIn();
    if (!in.keys.empty()) break;
    WaitForInput();
  }
  KeyStroke k = in.keys.front();
  in.keys.pop_front();
  return k;
}

}  // namespace

uint8_t KeyCodeOf(uint16_t keyWord) {
  uint8_t scan = keys::ScanOf(keyWord);
  if (scan == keys::kScanTab || scan == keys::kScanF2 || scan >= keys::kScanUp) return scan;
  return keys::CharOf(keyWord);
}

void WaitForInput() {
  Present();
  InputState& in = In();
  // Whatever has come in since the caller last looked is for it to see.
  bool took = TakeIn();
  bool newPress = in.mouse.Latched() && in.mouse.Presses() != in.pressesAnnounced;
  in.pressesAnnounced = in.mouse.Presses();
  if (took || !in.keys.empty() || newPress) return;
  Plat().terminal->WaitForInput();
}

bool ShutdownRequested() { return Plat().terminal->ShutdownRequested(); }

const InputEventRecord& WaitEvent() {
  lastEvent.KeyCode = 0;
  lastEvent.KeyWord = 0;
  lastEvent.MouseButtons = 0;
  for (;;) {
    if (mousePresent) {
      MouseSample m = LookAtMouse();
      if (m.buttons != 0) {
        lastEvent.MouseX = m.col;
        lastEvent.MouseY = m.row;
        lastEvent.MouseButtons = m.buttons;
        Delay(250);
        return lastEvent;
      }
    }
    if (KeyWaiting()) {
      lastEvent.KeyWord = ReadKey();
      lastEvent.KeyCode = KeyCodeOf(lastEvent.KeyWord);
      return lastEvent;
    }
    WaitForInput();
  }
}

void ReadMouse() {
  lastEvent.MouseX = 0;
  lastEvent.MouseY = 0;
  lastEvent.MouseButtons = 0;
  if (!mousePresent) return;
  MouseSample m = LookAtMouse();
  if (m.buttons == 0) return;
  lastEvent.MouseX = m.col;
  lastEvent.MouseY = m.row;
  lastEvent.MouseButtons = m.buttons;
  Delay(250);
}

bool PollKey() {
  if (!KeyWaiting()) return false;
  KeyStroke& key = In().keys.front();
  // Keypad keys under Num Lock: the digits and the point get the scan codes of
  // the main keys, so that the editors see digits and not arrows or Delete.
  if (key.keypad && Plat().terminal->NumLockOn()) {
    if (key.scan == keys::kScanDelete && key.ch == '.') {
      key.scan = keys::kScanPoint;
    } else if (key.ch <= '9' && keys::IsKeypadDigitScan(key.scan)) {
      // The character stands in for the scan code, so no editor takes the
      // digit for a movement key; Shift with a keypad key (character 0)
      // becomes character 0, scan 0.
      key.scan = key.ch;
    }
  }
  if (key.scan == keys::kScanInsert) {
    ++insertMode;
    SetCursorUnderline((insertMode & 1) != 0);
  }
  return true;
}

void WaitButton(uint8_t key, uint16_t firstCol, uint16_t lastCol, uint16_t row) {
  for (;;) {
    if (mousePresent) {
      MouseSample m = LookAtMouse();
      if (m.buttons != 0 && m.row == row && m.col >= firstCol && m.col <= lastCol) return;
    }
    if (KeyWaiting()) {
      if (TakeKey().ch == key) return;
      continue;
    }
    WaitForInput();
  }
}

void InitMouse() {
  mousePresent = Plat().terminal->MouseAvailable();
  ShowMouse();
}

// The pointer is the terminal's own; there is nothing to draw or hide.
void ShowMouse() {}
void HideMouse() {}

bool KeyWaiting() {
  TakeIn();
  return !In().keys.empty();
}

uint16_t ReadKey() { return TakeKey().Word(); }

KeyStroke ReadKeyStroke() { return TakeKey(); }

MouseSample MouseNow() { return LookAtMouse(); }

void DropInput() {
  In().keys.clear();
  InputItem drop;
  drop.kind = InputItem::Drop;
  In().mouse.Apply(drop);
}

InputLeft InputNotUsed() { return InputLeft{In().keys.size(), In().mouse.Latched()}; }

void ResetInput() {
  In() = InputState{};
  lastEvent = InputEventRecord{};
  mousePresent = false;
  insertMode = 1;
}

}  // namespace debitor
