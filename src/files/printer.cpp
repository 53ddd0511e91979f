/*
 * Picks the print destination: the network printer the platform finds when PRINTER.STP begins with
 * "Net", and the local printer in every other case.
 */
#include "files/printer.h"

#include <cstdint>
#include <string>

#include "common/strings.h"
#include "files/file_services.h"
#include "platform/printer.h"

namespace debitor {

std::array<char, 128> PrinterName{'P', 'R', 'N', 0};

namespace {

void SetLocalPrinter() {
  // Clears the spaces left by a failed network search, which would otherwise trail the local name.
  PrinterName.fill(0);
  CopyBytes(kLocalPrinter.data(), PrinterName.data(), static_cast<uint16_t>(kLocalPrinter.size()));
}

}  // namespace

void SelectPrinter() {
  FileHandle setup = kNoFile;
  if (FileOpen(setup, "PRINTER.STP")) {
    uint8_t marker[3];
    bool read = FileRead(setup, 3, marker);
    FileClose(setup);
    if (read && EntriesEqual(marker, "Net", 3)) {
      PrinterName.fill(' ');
      std::string name;
      if (ActivePrinter().FindNetworkPrinter(name) && !name.empty()) {
        // At most 127 characters are kept so the NUL fits: a 200-character name gives n = 127.
        size_t n = name.size() < PrinterName.size() - 1 ? name.size() : PrinterName.size() - 1;
        CopyBytes(name.data(), PrinterName.data(), static_cast<uint16_t>(n));
        PrinterName[n] = 0;
        return;
      }
    }
  }
  SetLocalPrinter();
}

}  // namespace debitor
