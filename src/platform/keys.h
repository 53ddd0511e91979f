// The key table: every character code and scan code the system looks at, in
// the PC keyboard convention (character code, scan code), as the terminal
// decoder produces them, as the console and everything above it test them
// (through console/keys.h) and as the headless scripts type them.  No other
// file writes a key code as a number.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace debitor::keys {

// Character codes of the keys that have one.
constexpr uint8_t kCharNone = 0x00;  // a key that types nothing (arrows, F keys)
constexpr uint8_t kCharBackspace = 0x08;
constexpr uint8_t kCharTab = 0x09;
constexpr uint8_t kCharEnter = 0x0D;
constexpr uint8_t kCharEsc = 0x1B;

// Scan codes.
constexpr uint8_t kScanNone = 0x00;
constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanMinus = 0x0C;  // main '-'
constexpr uint8_t kScanEquals = 0x0D;  // main '='
constexpr uint8_t kScanBackspace = 0x0E;
constexpr uint8_t kScanTab = 0x0F;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanA = 0x1E;
constexpr uint8_t kScanComma = 0x33;  // main ','
constexpr uint8_t kScanPoint = 0x34;  // main '.'
constexpr uint8_t kScanSlash = 0x35;  // main '/'
constexpr uint8_t kScanPadStar = 0x37;
constexpr uint8_t kScanSpace = 0x39;
constexpr uint8_t kScanF1 = 0x3B;
constexpr uint8_t kScanF2 = 0x3C;
constexpr uint8_t kScanF3 = 0x3D;
constexpr uint8_t kScanF4 = 0x3E;
constexpr uint8_t kScanF5 = 0x3F;
constexpr uint8_t kScanF6 = 0x40;
constexpr uint8_t kScanF7 = 0x41;
constexpr uint8_t kScanF8 = 0x42;
constexpr uint8_t kScanF9 = 0x43;
constexpr uint8_t kScanF10 = 0x44;
constexpr uint8_t kScanHome = 0x47;  // also keypad 7
constexpr uint8_t kScanUp = 0x48;    // also keypad 8
constexpr uint8_t kScanPgUp = 0x49;  // also keypad 9
constexpr uint8_t kScanPadMinus = 0x4A;
constexpr uint8_t kScanLeft = 0x4B;  // also keypad 4
constexpr uint8_t kScanPad5 = 0x4C;
constexpr uint8_t kScanRight = 0x4D;  // also keypad 6
constexpr uint8_t kScanPadPlus = 0x4E;
constexpr uint8_t kScanEnd = 0x4F;     // also keypad 1
constexpr uint8_t kScanDown = 0x50;    // also keypad 2
constexpr uint8_t kScanPgDn = 0x51;    // also keypad 3
constexpr uint8_t kScanInsert = 0x52;  // also keypad 0
constexpr uint8_t kScanDelete = 0x53;  // also the keypad point
constexpr uint8_t kScanCtrlLeft = 0x73;
constexpr uint8_t kScanCtrlRight = 0x74;
constexpr uint8_t kScanCtrlEnd = 0x75;
constexpr uint8_t kScanCtrlPgDn = 0x76;
constexpr uint8_t kScanCtrlHome = 0x77;
constexpr uint8_t kScanCtrlPgUp = 0x84;
constexpr uint8_t kScanF11 = 0x85;
constexpr uint8_t kScanF12 = 0x86;
constexpr uint8_t kScanCtrlUp = 0x8D;
constexpr uint8_t kScanCtrlDown = 0x91;

// The keypad keys for the digits 0 to 9, in digit order: the scan codes they
// share with the gray keys.
constexpr uint8_t kKeypadScans[10] = {kScanInsert, kScanEnd,   kScanDown, kScanPgDn, kScanLeft,
                                      kScanPad5,   kScanRight, kScanHome, kScanUp,   kScanPgUp};

// Whether a scan code is one of the keypad digits' (kKeypadScans).
constexpr bool IsKeypadDigitScan(uint8_t scan) {
  for (uint8_t s : kKeypadScans)
    if (s == scan) return true;
  return false;
}

// The keys as whole keystrokes.
constexpr KeyStroke kEnter{kCharEnter, kScanEnter};
constexpr KeyStroke kEsc{kCharEsc, kScanEsc};
constexpr KeyStroke kBackspace{kCharBackspace, kScanBackspace};
constexpr KeyStroke kTab{kCharTab, kScanTab};
constexpr KeyStroke kShiftTab{kCharNone, kScanTab};
constexpr KeyStroke kF1{kCharNone, kScanF1};
constexpr KeyStroke kF2{kCharNone, kScanF2};
constexpr KeyStroke kF3{kCharNone, kScanF3};
constexpr KeyStroke kF4{kCharNone, kScanF4};
constexpr KeyStroke kF5{kCharNone, kScanF5};
constexpr KeyStroke kF6{kCharNone, kScanF6};
constexpr KeyStroke kF7{kCharNone, kScanF7};
constexpr KeyStroke kF8{kCharNone, kScanF8};
constexpr KeyStroke kF9{kCharNone, kScanF9};
constexpr KeyStroke kF10{kCharNone, kScanF10};
constexpr KeyStroke kF11{kCharNone, kScanF11};
constexpr KeyStroke kF12{kCharNone, kScanF12};
constexpr KeyStroke kHome{kCharNone, kScanHome};
constexpr KeyStroke kUp{kCharNone, kScanUp};
constexpr KeyStroke kPgUp{kCharNone, kScanPgUp};
constexpr KeyStroke kLeft{kCharNone, kScanLeft};
constexpr KeyStroke kRight{kCharNone, kScanRight};
constexpr KeyStroke kEnd{kCharNone, kScanEnd};
constexpr KeyStroke kDown{kCharNone, kScanDown};
constexpr KeyStroke kPgDn{kCharNone, kScanPgDn};
constexpr KeyStroke kInsert{kCharNone, kScanInsert};
constexpr KeyStroke kDelete{kCharNone, kScanDelete};
constexpr KeyStroke kCtrlLeft{kCharNone, kScanCtrlLeft};
constexpr KeyStroke kCtrlRight{kCharNone, kScanCtrlRight};
constexpr KeyStroke kCtrlEnd{kCharNone, kScanCtrlEnd};
constexpr KeyStroke kCtrlHome{kCharNone, kScanCtrlHome};
constexpr KeyStroke kCtrlUp{kCharNone, kScanCtrlUp};
constexpr KeyStroke kCtrlDown{kCharNone, kScanCtrlDown};
constexpr KeyStroke kCtrlPgDn{kCharNone, kScanCtrlPgDn};
constexpr KeyStroke kCtrlPgUp{kCharNone, kScanCtrlPgUp};
// The keypad's operator keys (they type their character whatever Num Lock says).
constexpr KeyStroke kPadStar{'*', kScanPadStar};
constexpr KeyStroke kPadPlus{'+', kScanPadPlus};
constexpr KeyStroke kPadMinus{'-', kScanPadMinus};
// Keys of larger keypads that the PC keypad lacks: they come as the main keys.
constexpr KeyStroke kPadSlash{'/', kScanSlash};
constexpr KeyStroke kPadComma{',', kScanComma};
constexpr KeyStroke kPadEquals{'=', kScanEquals};

// The key word of a keystroke as the keyboard service hands it on (scan code
// high, character low), and its two halves.
constexpr uint16_t KeyWord(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }
constexpr uint8_t ScanOf(uint16_t keyWord) { return static_cast<uint8_t>(keyWord >> 8); }
constexpr uint8_t CharOf(uint16_t keyWord) { return static_cast<uint8_t>(keyWord & 0xFF); }

// The scan code of the US-layout key that types an ASCII character (letters,
// digits, punctuation, blank, controls typed with Ctrl); 0 for other codes.
uint8_t ScanForChar(uint8_t ch);

// A typed character (CP866 code) as the keyboard delivers it.
KeyStroke Typed(uint8_t ch);

// A numeric-keypad key with Num Lock on: digit 0-9 or '.'.  With Num Lock on
// the PC gives the digit as character and the keypad's own scan code.
KeyStroke Keypad(char digitOrPoint);

}  // namespace debitor::keys
