// Printing: where printed output goes, chosen once at start-up from
// PRINTER.STP, and the copying of a text file to it.  Every printout goes
// through here; nothing else talks to the printer.
#pragma once

#include <array>
#include <cstdint>

#include "files/file_services.h"

namespace debitor {

// NUL-terminated name of the printer destination.
extern std::array<char, 128> PrinterName;

void SelectPrinter();

// Copies the file from its current position to the printer, then a form feed.
bool PrintTextFile(FileHandle handle, uint16_t blockLength);

}  // namespace debitor
