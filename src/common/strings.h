// String and field helpers, and the case rule by which names are compared,
// sorted and searched.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/pstring.h"

namespace debitor {

uint8_t LengthOf(const PString& s);
void SetLength(PString& s, uint8_t length);
void FillBytes(void* buffer, uint16_t count, uint8_t value);
void CopyBytes(const void* source, void* destination, uint16_t count);
// 1-based position of the first byte equal to value among the first count; 0 if none.
uint16_t FindByte(uint8_t value, uint16_t count, const void* buffer);
bool IsFilledWith(const void* buffer, uint16_t count, uint8_t value);

// Cyrillic letters fold to capitals, Latin letters keep their case:
// 0x00-0x9F unchanged, 0xA0-0xDF minus 0x20, 0xE0-0xFF minus 0x50.
uint8_t FoldChar(uint8_t ch);
bool EntriesEqual(const void* a, const void* b, uint16_t n);
bool EntryLessOrEqual(const void* a, const void* b, uint16_t n);

// File names are compared with the Latin letters A-Z and a-z taken as equal
// and every other byte as it is, whatever the locale (strcasecmp follows the
// locale: in a Turkish one "i" and "I" differ).
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b);

// Writes text's characters into line from 1-based position on; the length byte stays.
void PlaceText(PString& line, std::string_view text, uint8_t position);
// Blanks the line after its first colon and the character after it, then
// writes count bytes of source there.
void PutAfterColon(PString& line, const void* source, uint16_t count);
// CR LF at positions length + 1 and length + 2; the length byte stays.
void AppendCrLf(PString& line);
// Turns a table row ruled with 0xB3 into a horizontal rule.
void MakeRuleLine(PString& line, uint8_t junction, uint8_t left, uint8_t right);

}  // namespace debitor
