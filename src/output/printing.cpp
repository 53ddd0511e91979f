#include "output/printing.h"

#include <cstdint>
#include <string>

#include "common/strings.h"
#include "files/file_services.h"
#include "platform/backend.h"
#include "platform/printer.h"

namespace debitor {

std::array<char, 128> PrinterName{'P', 'R', 'N', 0};

namespace {

void SetLocalPrinter() {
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
      if (Plat().printer->FindNetworkPrinter(name) && !name.empty()) {
        size_t n = name.size() < PrinterName.size() - 1 ? name.size() : PrinterName.size() - 1;
        CopyBytes(name.data(), PrinterName.data(), static_cast<uint16_t>(n));
        PrinterName[n] = 0;
        return;
      }
    }
  }
  SetLocalPrinter();
}

bool PrintTextFile(FileHandle handle, uint16_t blockLength) {
  Printer& printer = *Plat().printer;
  if (!printer.Open(PrinterName.data())) return false;
  if (blockLength == 0) blockLength = 1;
  std::string block(blockLength, '\0');
  // The file's end, to tell the end of the copy from a failed read.
  uint64_t start = FilePosition(handle);
  uint64_t end = FileSize(handle);
  FileSeek(handle, start);
  uint64_t position = start;
  for (;;) {
    uint32_t got = FileReadSome(handle, blockLength, block.data());
    if (got == 0) break;
    position += got;
    if (!printer.Write(block.data(), got)) {
      printer.Abort();
      return false;
    }
  }
  if (position < end) {  // the file could not be read to its end
    printer.Abort();
    return false;
  }
  const char formFeed = 0x0C;
  if (!printer.Write(&formFeed, 1)) {
    printer.Abort();
    return false;
  }
  return printer.Close();
}

}  // namespace debitor
