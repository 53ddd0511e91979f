// The help table: the text of SELLSMEN.HLP, line by line.
#pragma once

#include <cstdint>

namespace debitor {

constexpr int kHelpLineCount = 140;
// Characters of a help line before its CR LF.
constexpr int kHelpLineWidth = 78;

struct HelpEntry {
  uint8_t Indent;    // 0-based column of the first character
  const char* Text;  // UTF-8 in the source; indent + length fits in 77 characters
};

extern const HelpEntry kHelpEntries[kHelpLineCount];

}  // namespace debitor
