// CP866, the one code page of the screen and the data files.  Texts in the
// source are UTF-8; Cp() turns them into CP866 bytes, and the terminal turns
// the screen's CP866 bytes back into Unicode glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace debitor {

// The glyph that the PC screen shows for a CP866 byte: 0x80-0xFF as the code
// page defines them, 0x00-0x1F and 0x7F as the PC's pictures (0x18 up arrow,
// 0x19 down arrow, ...), 0x20-0x7E as ASCII.  0x00 shows as a blank.
char32_t Cp866Glyph(uint8_t byte);

// The CP866 byte for a Unicode code point, or -1 when the code page has none.
// ASCII (controls included) maps to itself; the PC pictures of 0x01-0x1F and
// 0x7F map to those bytes.
int Cp866FromUnicode(char32_t code);

// UTF-8 text to CP866 bytes; a character that CP866 lacks becomes '?'.
std::string Cp(std::string_view utf8);

// CP866 bytes to UTF-8.  With glyphs, control bytes become their PC pictures
// (for showing); without, they stay ASCII controls (for text files).
std::string Cp866ToUtf8(std::string_view cp866, bool glyphs = false);

// Appends the UTF-8 encoding of one code point.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace debitor
