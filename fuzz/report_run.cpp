/*
 * Brackets a report run: beforehand it resets the shared console state and queues the scripted
 * replies, and afterwards it rereads the input files and compares them byte for byte.
 */
#include "report_run.h"

#include "common/cp866.h"
#include "console/input.h"
#include "console/screen.h"
#include "files/file_services.h"
#include "platform/keys.h"

namespace debitor::fuzz {

void PrepareReportRun(HeadlessMachine& machine, std::string& messages, int count) {
  ResetScreen();
  ResetInput();
  ResetFileFaults();
  InitMouse();
  for (int i = 0; i < count; ++i) {
    // Queued ahead of its Enter, since the key closes the message and its text would be gone.
    // Every screen row is appended, with no separator between rows or messages.
    machine.terminal.Action([&messages] {
      for (int row = 0; row < kScreenRows; ++row) messages += Cp866ToUtf8(RowText(row));
    });
    machine.terminal.Key(keys::kEnter);
  }
}

void CheckBooksUnchanged(Presence salesAt, const std::string& sales, Presence paymentsAt, const std::string& payments,
                         Presence dictionaryAt, const std::string& dictionary) {
  // For any other presence the expected text is ignored and nothing is read.
  if (salesAt == Presence::File) Check(ReadFile("SELL1.BAS") == sales, "SELL1.BAS changed");
  if (paymentsAt == Presence::File) Check(ReadFile("SELL2.BAS") == payments, "SELL2.BAS changed");
  if (dictionaryAt == Presence::File) Check(ReadFile("salesmen.dic") == dictionary, "salesmen.dic changed");
}

}  // namespace debitor::fuzz
