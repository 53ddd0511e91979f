/*
 * Converts text between UTF-8 and the one-byte code page CP866. Two tables and one constant hold
 * the Unicode value of each byte outside 0x20-0x7E; one lookup reads them by index, the other
 * searches them backwards. Cp decodes UTF-8 and sends each character through the search, while
 * Cp866ToUtf8 takes each byte through the index and encodes the result. Nothing here keeps state
 * or reports an error: what has no CP866 byte becomes '?'.
 */
#include "common/cp866.h"

#include <array>

namespace debitor {

namespace {

// 0x80-0xFF.
constexpr std::array<char32_t, 128> kHigh = {
    // 0x80-0x9F: А-Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A,
    0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425,
    0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0-0xAF: а-п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A,
    0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0-0xDF: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551,
    0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568,
    0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588,
    0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0-0xEF: р-я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A,
    0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0-0xFF
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7,
    0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

// The PC's pictures for the control bytes 0x00-0x1F.
constexpr std::array<char32_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr char32_t kHouse = 0x2302;  // 0x7F

}  // namespace

// Defined for all 256 values; byte 0 gives a blank, and 0x85 gives kHigh[5], U+0415.
char32_t Cp866Glyph(uint8_t byte) {
  if (byte >= 0x80) return kHigh[byte - 0x80];
  if (byte < 0x20) return kLow[byte];
  if (byte == 0x7F) return kHouse;
  return byte;
}

// Returns -1 when the code page lacks the character. Codes below 0x80 come back unchanged, so a
// newline stays a newline.
int Cp866FromUnicode(char32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == code) return static_cast<int>(0x80 + i);
  // Starts at 1 because entry 0 is the blank, already answered above as 0x20.
  for (size_t i = 1; i < kLow.size(); ++i)
    if (kLow[i] == code) return static_cast<int>(i);
  if (code == kHouse) return 0x7F;
  return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // U+0416 gives 0xC0 | 0x10 and 0x80 | 0x16, the bytes D0 96.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Cp(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<unsigned char>(utf8[i]);
    char32_t code;
    size_t len;
    if (b < 0x80) {
      code = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      code = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      code = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      code = b & 0x07;
      len = 4;
    } else {
      out.push_back('?');
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text gives one '?' and ends the loop, which keeps the
    // reads below inside the view.
    if (i + len > utf8.size()) {
      out.push_back('?');
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      auto c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      code = (code << 6) | (c & 0x3F);
    }
    // After a bad continuation byte only the lead byte is skipped, so the next byte is judged on
    // its own: C3 41 gives "?A". A well-formed character without a CP866 byte is skipped whole and
    // gives a single '?'.
    i += ok ? len : 1;
    int mapped = ok ? Cp866FromUnicode(code) : -1;
    out.push_back(mapped < 0 ? '?' : static_cast<char>(mapped));
  }
  return out;
}

std::string Cp866ToUtf8(std::string_view cp866, bool glyphs) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char ch : cp866) {
    auto b = static_cast<uint8_t>(ch);
    // Without glyphs, control bytes such as line ends pass through as they are; with glyphs, 0x0A
    // becomes the picture U+25D9.
    if (!glyphs && (b < 0x20 || b == 0x7F))
      out.push_back(ch);
    else
      AppendUtf8(out, Cp866Glyph(b));
  }
  return out;
}

}  // namespace debitor
