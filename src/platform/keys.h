// Keys in the PC keyboard convention (character code, scan code), as the
// terminal decoder produces them and as the headless scripts type them.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace debitor::keys {

constexpr KeyStroke kEnter{0x0D, 0x1C};
constexpr KeyStroke kEsc{0x1B, 0x01};
constexpr KeyStroke kBackspace{0x08, 0x0E};
constexpr KeyStroke kTab{0x09, 0x0F};
constexpr KeyStroke kShiftTab{0x00, 0x0F};
constexpr KeyStroke kF1{0, 0x3B};
constexpr KeyStroke kF2{0, 0x3C};
constexpr KeyStroke kF3{0, 0x3D};
constexpr KeyStroke kF4{0, 0x3E};
constexpr KeyStroke kF5{0, 0x3F};
constexpr KeyStroke kF6{0, 0x40};
constexpr KeyStroke kF7{0, 0x41};
constexpr KeyStroke kF8{0, 0x42};
constexpr KeyStroke kF9{0, 0x43};
constexpr KeyStroke kF10{0, 0x44};
constexpr KeyStroke kHome{0, 0x47};
constexpr KeyStroke kUp{0, 0x48};
constexpr KeyStroke kPgUp{0, 0x49};
constexpr KeyStroke kLeft{0, 0x4B};
constexpr KeyStroke kRight{0, 0x4D};
constexpr KeyStroke kEnd{0, 0x4F};
constexpr KeyStroke kDown{0, 0x50};
constexpr KeyStroke kPgDn{0, 0x51};
constexpr KeyStroke kInsert{0, 0x52};
constexpr KeyStroke kDelete{0, 0x53};
constexpr KeyStroke kCtrlPgDn{0, 0x76};
constexpr KeyStroke kCtrlPgUp{0, 0x84};

// The scan code of the US-layout key that types an ASCII character (letters,
// digits, punctuation, blank, controls typed with Ctrl); 0 for other codes.
uint8_t ScanForChar(uint8_t ch);

// A typed character (CP866 code) as the keyboard delivers it.
KeyStroke Typed(uint8_t ch);

// A numeric-keypad key with Num Lock on: digit 0-9 or '.'.  With Num Lock on
// the PC gives the digit as character and the keypad's own scan code.
KeyStroke Keypad(char digitOrPoint);

}  // namespace debitor::keys
