// The narrow interfaces behind which the machine sits: a terminal that shows
// the 80 x 25 cell screen and delivers keys and mouse samples, a clock, and a
// speaker.  The console services talk only to these; the program installs the
// real backends, the tests install the headless ones.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace debitor {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;
constexpr int kScreenCells = kScreenCols * kScreenRows;

// A cell: CP866 character in the low byte, attribute in the high byte.
using Cells = std::array<uint16_t, kScreenCells>;

// What a terminal has to show: the cells, the hardware cursor and its shape.
struct FrameView {
  const Cells* cells = nullptr;
  int cursorCol = 0;
  int cursorRow = 0;
  bool cursorVisible = false;    // false when the cursor is parked below row 24
  bool cursorUnderline = true;   // underline in insert mode, block in overwrite mode
};

// A key in the PC keyboard convention: character code and scan code.
// `keypad` marks a key of the numeric keypad that carries a digit or the point
// (so that the Num Lock repair can tell it from the main keys).
struct KeyStroke {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool keypad = false;
  constexpr uint16_t Word() const { return static_cast<uint16_t>(scan << 8 | ch); }
};

// The mouse driver's answer: the buttons held now (bit 0 left, bit 1 right,
// bit 2 middle) and the text cell under the pointer.
struct MouseSample {
  uint16_t buttons = 0;
  uint16_t col = 0;
  uint16_t row = 0;
};

// One piece of input as a terminal takes it in, in the order it came.  The
// console keeps the keys and the mouse latch; a terminal only hands these on.
struct InputItem {
  enum Kind : uint8_t {
    Key,      // a key was pressed
    Press,    // a mouse button went down on the screen at (col, row)
    Release,  // a button went up (button 0: every button)
    Motion,   // the pointer moved to (col, row); button 0: nothing is held any more
    LetGo,    // every held button is let go (the window lost the focus)
    Drop,     // what has come in and not been used is void (it came unseen)
  } kind = Key;
  KeyStroke key{};
  uint16_t button = 0;  // 1 left, 2 right, 4 middle
  uint16_t col = 0;     // screen cell, within the 80 x 25 screen
  uint16_t row = 0;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the frame; a real terminal writes only what changed.
  virtual void Present(const FrameView& frame) = 0;
  virtual bool MouseAvailable() = 0;
  // Whether Num Lock counts as on for the keypad repair.
  virtual bool NumLockOn() = 0;
  // Non-blocking: appends the input that has arrived to into.  True when
  // anything came in (input, a resize, a signal, the end of an Esc wait), so
  // that a wait for input returns for it.
  virtual bool TakeInput(std::vector<InputItem>& into) = 0;
  // Blocks until input may have arrived (a key, a mouse change, a resize).
  // Never spins: a real terminal sleeps in poll().
  virtual void WaitForInput() = 0;
  // True once the program has been asked to end (a signal): long work polls
  // it and leaves through its abort path; the next look at the input ends
  // the program.
  virtual bool ShutdownRequested() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // Today's date: year (e.g. 2026), month 1-12, day 1-31.
  virtual void Today(int& year, int& month, int& day) = 0;
};

// What a tone is for: the alert tone of the message box rings the terminal
// bell where no real tone can be made; other tones stay silent there.
enum class ToneUse { Plain, Alert };

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Tone(uint16_t hertz, ToneUse use) = 0;
  virtual void Silence() = 0;
  virtual void Beep() = 0;
};

class Printer;  // platform/printer.h

// The machine in use.  No member is ever null: what is not installed is a
// do-nothing backend (a terminal that shows nothing and never delivers input,
// whose waits block for good; a clock that stands at 0 and does not sleep,
// with no date; a silent speaker; a printer that refuses every job).  The
// program installs the real ones (with the CUPS printer), the tests the
// headless machine.
struct Platform {
  Terminal* terminal = nullptr;
  Clock* clock = nullptr;
  Speaker* speaker = nullptr;
  Printer* printer = nullptr;
};

const Platform& Plat();
// Installs the backends; a null member stands for the do-nothing one.
void SetPlatform(const Platform& platform);

}  // namespace debitor
