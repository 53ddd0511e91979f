#include "platform/keys.h"

namespace debitor::keys {

uint8_t ScanForChar(uint8_t ch) {
  static const char* const kRows[] = {
      "1234567890-=",   // 0x02..0x0D
      "qwertyuiop[]",   // 0x10..0x1B
      "asdfghjkl;'`",   // 0x1E..0x29
      "\\zxcvbnm,./",   // 0x2B..0x35
  };
  static const char* const kShifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  static const uint8_t kFirst[] = {0x02, 0x10, 0x1E, 0x2B};
  if (ch == ' ') return 0x39;
  if (ch == 0x0D) return 0x1C;
  if (ch == 0x1B) return 0x01;
  if (ch == 0x08) return 0x0E;
  if (ch == 0x09) return 0x0F;
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; kRows[r][i]; ++i) {
      if (kRows[r][i] == ch || kShifted[r][i] == ch) return static_cast<uint8_t>(kFirst[r] + i);
    }
  }
  if (ch >= 1 && ch <= 26) return ScanForChar(static_cast<uint8_t>('a' + ch - 1));  // Ctrl+letter
  return 0;
}

KeyStroke Typed(uint8_t ch) { return KeyStroke{ch, ScanForChar(ch), false}; }

KeyStroke Keypad(char digitOrPoint) {
  static const uint8_t kPad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (digitOrPoint == '.') return KeyStroke{'.', 0x53, true};
  return KeyStroke{static_cast<uint8_t>(digitOrPoint), kPad[digitOrPoint - '0'], true};
}

}  // namespace debitor::keys
