// Keyboard and mouse: the last input event taken by WaitEvent and ReadMouse
// (read-only to everything above), the editors' lower-level poll (PollKey with the keypad repair
// and the Insert switch), and the BIOS-like key reads.
//
// The console keeps the keys and the mouse latch for every terminal: a
// terminal hands on what it has taken in (Terminal::TakeInput), the real one
// and the headless one alike, and everything above reads it here.
//
// The mouse wheel needs nothing here: the terminal delivers each step as the
// Up or the Down key (platform/input_decoder.h), so every list that moves
// with the arrows scrolls with the wheel, and a step is never a button.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/backend.h"

namespace debitor {

struct InputEventRecord {
  uint16_t MouseX = 0;
  uint16_t MouseY = 0;
  uint16_t MouseButtons = 0;
  uint8_t KeyCode = 0;
  uint16_t KeyWord = 0;  // the whole key (scan code high, character low), 0 for none
};

// The event WaitEvent or ReadMouse took last.  A dialog that gives an event
// another meaning keeps its own copy; nothing above changes this one.
const InputEventRecord& LastEvent();
// The last event's press is done with: LastEvent shows no button from now on.
void ForgetPress();

// Whether the terminal reports the mouse (InitMouse asks it; a set-up may say).
bool MousePresent();
void SetMousePresent(bool present);

// The Insert key's count, from 1: odd means insert, even overwrite.
uint8_t InsertMode();
void SetInsertMode(uint8_t mode);
inline bool InsertOn() { return (InsertMode() & 1) != 0; }

// The KeyCode of a key: its character code, except the scan code for Tab,
// F2 and every key from Up (keys::kScanUp) on in scan-code order.
uint8_t KeyCodeOf(uint16_t keyWord);

// Waits for a key or a press; it becomes LastEvent, which is given back.
const InputEventRecord& WaitEvent();
void ReadMouse();
bool PollKey();
void WaitButton(uint8_t key, uint16_t firstCol, uint16_t lastCol, uint16_t row);
void InitMouse();
void ShowMouse();
void HideMouse();

// The keyboard service itself: whether a key waits (no repair, no Insert
// handling), and taking the waiting key (scan code high, character low),
// blocking until there is one.
bool KeyWaiting();
uint16_t ReadKey();
// The same key whole, with its keypad mark.
KeyStroke ReadKeyStroke();

// The mouse driver's answer, without InputEvent or the pause after a press:
// the buttons held now (and a press not yet seen, once) and the pointer's cell.
MouseSample MouseNow();

// What the console has taken in and not handed out: keys not taken, a press
// not looked at (without taking in more).
struct InputLeft {
  size_t keys = 0;
  bool press = false;
};
InputLeft InputNotUsed();
// Forgets what the console has taken in and not handed out.
void DropInput();

// Blocks until input may have arrived; presents the screen first.  The field
// editors call it where the PC polled in a tight loop.
void WaitForInput();

// True once the program has been asked to end (a signal such as SIGTERM or
// SIGHUP).  Work that runs long without looking at the input (a report's
// passes, a dictionary or journal rewrite) polls it, say once per record, and
// on true leaves through its abort path: files closed, work files emptied, no
// message.  The next look at the input then restores the terminal and ends
// the program.
bool ShutdownRequested();

// Start-up state of the shared input variables.
void ResetInput();

}  // namespace debitor
