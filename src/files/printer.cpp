// PLACEHOLDER until printing is built.
#include "files/printer.h"

namespace debitor {

std::array<char, 128> PrinterName{'P', 'R', 'N', 0};

void SelectPrinter() {}

}  // namespace debitor
