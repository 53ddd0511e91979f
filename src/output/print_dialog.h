// Printing from the screen: the operator's choice of printer and copies,
// then the printout, and a message when it cannot be done.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/file_services.h"
#include "platform/printer.h"

namespace debitor {

// The window that asks where to print and how many copies: the
// destinations (the default first), one of them current, and the copies.
// Up, Down, PgUp and PgDn (or a press on a row) choose; digits type the
// copies (1 to 999), Backspace takes the last one back; Enter (or a second
// press on the current row) prints, Esc cancels.  True with the choice made;
// `chosen` is the index of the destination current at the start.
bool AskWhereToPrint(const std::vector<PrinterDestination>& destinations, size_t& chosen, int& copies);

// The print button of a screen: asks which printer when the print system
// has more than one destination (the one chosen at start-up current, else
// the default) and how many copies, then prints the file from its start in
// the form the destination takes.  A printout that cannot be done says why
// in the message window.  titleCp866 names the printout (the PDF's title).
void PrintFromScreen(FileHandle file, uint16_t blockLength, std::string_view titleCp866);

}  // namespace debitor
