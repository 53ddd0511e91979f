// Printing: where printed output goes, chosen once at start-up from
// PRINTER.STP, and the printing of a text file there, in the form the
// destination takes: a PDF of the file's lines for a queue whose driver
// takes PDF, the file's bytes unchanged and a form feed for a raw queue
// (a text printer behind it prints them as they are).  Every printout goes
// through here; nothing else talks to the printer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_services.h"
#include "platform/printer.h"

namespace debitor {

// NUL-terminated name of the printer destination.
const std::array<char, 128>& PrinterName();
// Names the printer as a C string (the bytes after its end as they were).
void SetPrinterName(std::string_view name);

void SelectPrinter();

// One printout: where it goes and how many copies.
struct PrintRequest {
  std::string destination;  // empty: the printer chosen at start-up (PrinterName)
  int copies = 1;
  std::string title;        // UTF-8: the PDF's title and the job's name in the queue
};

enum class PrintOutcome : uint8_t {
  Done,
  NoPrinter,      // no printer set up in the print system
  Unreachable,    // the print server does not answer
  NotAccepting,   // the queue is stopped
  NoSuchPrinter,  // no destination of that name
  NoFont,         // the PDF cannot be made: its font is not installed
  Failed,         // the job was refused, could not be sent, or the file not read to its end
};

// Prints the file from its current position: to a queue that takes PDF the
// PDF of its lines, with the copies asked of the print system; to a raw
// queue its bytes and a form feed, once for every copy, in one job.
PrintOutcome PrintFile(FileHandle handle, uint16_t blockLength, const PrintRequest& request);

// Copies the file from its current position to the printer chosen at
// start-up, one copy, in the form it takes.  True when it was printed.
bool PrintTextFile(FileHandle handle, uint16_t blockLength);

// The operator's line (UTF-8) for an outcome that is not Done: what stands
// in the way, so that it can be put right.
std::string PrintOutcomeText(PrintOutcome outcome);

}  // namespace debitor
