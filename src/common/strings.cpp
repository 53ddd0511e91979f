/*
 * Works on raw byte buffers and on PString lines, whose byte 0 holds the length. FoldChar supplies
 * the case rule that EntriesEqual and EntryLessOrEqual apply byte by byte, while
 * NamesEqualIgnoringCase folds only Latin letters. The line helpers edit characters in place and
 * leave the length byte alone, so text written past it stays out of View until the length is
 * raised.
 */
#include "common/strings.h"

#include <cstring>

namespace debitor {

uint8_t LengthOf(const PString& s) { return s.bytes[0]; }

void SetLength(PString& s, uint8_t length) { s.bytes[0] = length; }

void FillBytes(void* buffer, uint16_t count, uint8_t value) { std::memset(buffer, value, count); }

void CopyBytes(const void* source, void* destination, uint16_t count) {
  const auto* s = static_cast<const uint8_t*>(source);
  auto* d = static_cast<uint8_t*>(destination);
  // Copies upwards one byte at a time, so a destination overlapping above the source repeats bytes
  // already written.
  for (uint16_t i = 0; i < count; ++i) d[i] = s[i];
}

uint16_t FindByte(uint8_t value, uint16_t count, const void* buffer) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  for (uint16_t i = 0; i < count; ++i)
    if (p[i] == value) return static_cast<uint16_t>(i + 1);
  return 0;
}

bool IsFilledWith(const void* buffer, uint16_t count, uint8_t value) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  for (uint16_t i = 0; i < count; ++i)
    if (p[i] != value) return false;
  return true;
}

uint8_t FoldChar(uint8_t ch) {
  if (ch < 0xA0) return ch;
  if (ch < 0xE0) return static_cast<uint8_t>(ch - 0x20);
  // 0xE0 becomes 0x90, directly after the 0x80-0x8F that 0xA0-0xAF fold to.
  return static_cast<uint8_t>(ch - 0x50);
}

bool EntriesEqual(const void* a, const void* b, uint16_t n) {
  const auto* pa = static_cast<const uint8_t*>(a);
  const auto* pb = static_cast<const uint8_t*>(b);
  for (uint16_t i = 0; i < n; ++i)
    if (FoldChar(pa[i]) != FoldChar(pb[i])) return false;
  return true;
}

bool EntryLessOrEqual(const void* a, const void* b, uint16_t n) {
  const auto* pa = static_cast<const uint8_t*>(a);
  const auto* pb = static_cast<const uint8_t*>(b);
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t fa = FoldChar(pa[i]);
    uint8_t fb = FoldChar(pb[i]);
    if (fa != fb) return fa < fb;
  }
  // Equal entries, and n = 0, count as ordered.
  return true;
}

void PlaceText(PString& line, std::string_view text, uint8_t position) {
  // Position 0 is the length byte, which text must not overwrite.
  if (position == 0) return;
  size_t pos = position;
  for (char ch : text) {
    if (pos > 255) break;  // the buffer ends there
    line.bytes[pos++] = static_cast<uint8_t>(ch);
  }
}

void PutAfterColon(PString& line, const void* source, uint16_t count) {
  uint8_t len = line.bytes[0];
  if (len == 0) return;
  uint16_t colon = 0;
  for (uint16_t i = 1; i <= len; ++i) {
    if (line.bytes[i] == ':') {
      colon = i;
      break;
    }
  }
  if (colon == 0) return;
  // The character after the colon (a blank by convention) is skipped.
  if (colon >= len || colon + 1 >= len) return;
  // With length 10 and the colon at 4, positions 6-10 are blanked; three source bytes then fill
  // 6-8, and a longer source runs on past the length, up to 255.
  uint16_t start = static_cast<uint16_t>(colon + 2);
  for (uint16_t i = start; i <= len; ++i) line.bytes[i] = ' ';
  const auto* src = static_cast<const uint8_t*>(source);
  for (uint16_t i = 0; i < count && start + i <= 255; ++i) line.bytes[start + i] = src[i];
}

void AppendCrLf(PString& line) {
  size_t len = line.bytes[0];
  // At length 255 the pair lands in bytes 256 and 257, the array's last two.
  line.bytes[len + 1] = 0x0D;
  line.bytes[len + 2] = 0x0A;
}

void MakeRuleLine(PString& line, uint8_t junction, uint8_t left, uint8_t right) {
  uint8_t len = line.bytes[0];
  if (len == 0) return;
  // The last 0xB3 is found before the loop below overwrites them: it becomes right, earlier ones
  // junction.
  int last = 0;
  for (int i = 2; i <= len; ++i)
    if (line.bytes[i] == 0xB3) last = i;
  line.bytes[1] = left;
  for (int i = 2; i <= len; ++i) {
    if (line.bytes[i] == 0xB3)
      line.bytes[i] = (i == last) ? right : junction;
    else
      line.bytes[i] = 0xC4;
  }
}

bool NamesEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + ('a' - 'A'));
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + ('a' - 'A'));
    if (x != y) return false;
  }
  return true;
}

}  // namespace debitor
