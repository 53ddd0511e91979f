/*
 * Builds PC keystrokes from characters: typed ones get the scan code of their place in a US
 * layout, keypad ones that of the keypad table.
 */
#include "platform/keys.h"

namespace debitor::keys {

uint8_t ScanForChar(uint8_t ch) {
  // The rows of the US layout and the scan code of each row's first key.
  static const char* const kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static const char* const kShifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  static const uint8_t kFirst[] = {0x02, 0x10, 0x1E, 0x2B};
  if (ch == ' ') return kScanSpace;
  if (ch == kCharEnter) return kScanEnter;
  if (ch == kCharEsc) return kScanEsc;
  if (ch == kCharBackspace) return kScanBackspace;
  if (ch == kCharTab) return kScanTab;
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; kRows[r][i]; ++i) {
      // The column is added to the row's first code: 'e' and 'E' are row 1, column 2, giving 0x12.
      if (kRows[r][i] == ch || kShifted[r][i] == ch) return static_cast<uint8_t>(kFirst[r] + i);
    }
  }
  // Code 3 is looked up as 'c'; 8, 9 and 13 were matched above as keys.
  if (ch >= 1 && ch <= 26) return ScanForChar(static_cast<uint8_t>('a' + ch - 1));  // Ctrl+letter
  return kScanNone;
}

KeyStroke Typed(uint8_t ch) { return KeyStroke{ch, ScanForChar(ch), false}; }

KeyStroke Keypad(char digitOrPoint) {
  if (digitOrPoint == '.') return KeyStroke{'.', kScanDelete, true};
  // The index needs a digit, '0' to '9'.
  return KeyStroke{static_cast<uint8_t>(digitOrPoint), kKeypadScans[digitOrPoint - '0'], true};
}

}  // namespace debitor::keys
