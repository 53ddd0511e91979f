// The 80-byte line of every text file made to be viewed and printed (the
// reports, the listings, the printouts) with its table rules, and the date
// text they show.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/pstring.h"

namespace debitor {

// A report line is a PString of 78 characters of CP866 text at positions
// 1..78, CR LF at 79 and 80; the length byte says 78.
constexpr uint8_t kReportWidth = 78;
constexpr uint16_t kReportLineBytes = 80;

void ClearReportLine(PString& line);
// A blank row with the table's rules at columns 0, 19, 38, 57 and 77.
void FrameReportRow(PString& line);
// Writes text into the line from the 0-based column on; nothing is written
// past the 78th character, so the CR LF always stays.
void PlaceReportText(PString& line, std::string_view text, int column);

// DD.MM.YYYY, ten characters, the year printed as year + 1900.
void FormatDate(uint16_t year, uint16_t month, uint16_t day, char* destination10);

}  // namespace debitor
