/*
 * Builds report lines in place in a PString whose text starts at byte 1, and writes dates as
 * digits; ClearReportLine or FrameReportRow prepares a line before PlaceReportText fills it.
 */
#include "output/report_line.h"

#include "common/strings.h"

namespace debitor {

void ClearReportLine(PString& line) {
  line.bytes[0] = kReportWidth;
  for (int i = 1; i <= kReportWidth; ++i) line.bytes[i] = ' ';
  AppendCrLf(line);
}

void FrameReportRow(PString& line) {
  ClearReportLine(line);
  for (int col : {0, 19, 38, 57, 77}) line.bytes[col + 1] = 0xB3;
}

// At column 70 there is room for 8 characters, so a longer text is cut to 8.
void PlaceReportText(PString& line, std::string_view text, int column) {
  if (column < 0 || column >= kReportWidth) return;
  size_t room = static_cast<size_t>(kReportWidth - column);
  if (text.size() > room) text = text.substr(0, room);
  PlaceText(line, text, static_cast<uint8_t>(column + 1));
}

// Year 95 gives 1995 and 124 gives 2024; no terminating zero is written.
void FormatDate(uint16_t year, uint16_t month, uint16_t day, char* destination10) {
  auto two = [](uint16_t v, char* at) {
    at[0] = static_cast<char>('0' + v / 10 % 10);
    at[1] = static_cast<char>('0' + v % 10);
  };
  two(day, destination10);
  destination10[2] = '.';
  two(month, destination10 + 3);
  destination10[5] = '.';
  unsigned y = static_cast<unsigned>(year) + 1900;
  destination10[6] = static_cast<char>('0' + y / 1000 % 10);
  destination10[7] = static_cast<char>('0' + y / 100 % 10);
  destination10[8] = static_cast<char>('0' + y / 10 % 10);
  destination10[9] = static_cast<char>('0' + y % 10);
}

}  // namespace debitor
