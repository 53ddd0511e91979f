// Where printed output goes: chosen once at start-up from PRINTER.STP.
#pragma once

#include <array>

namespace debitor {

// NUL-terminated name of the printer destination.
extern std::array<char, 128> PrinterName;

void SelectPrinter();

}  // namespace debitor
