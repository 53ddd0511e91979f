// The all-customers report: balances and turnovers of every customer for a period.
#pragma once

#include "files/file_services.h"
#include "ledger/receivables.h"

namespace debitor {

// Main menu item 4: runs the report dialog until it is left.
void RunAllCustomersReport();

class ReportRun;

// Makes ALL_SELL.TXT for the run's period from SELL1.BAS, SELL2.BAS and
// salesmen.dic in the current directory, with the work files MAS.DAT and
// MASX.DAT there.  True when the file is complete; on false the operator has
// been told why (an interactive run).  Either way every file is closed and
// the work files are empty.
bool MakeAllCustomersReport(ReportRun& run);
// The same report from books the caller opened (closed at the end) into an
// output the caller opened (empty, left open), with private work files:
// nothing is written in the data directory.  For a quiet run.
LedgerStatus WriteAllCustomersText(ReportRun& run, const LedgerBooks& books, FileHandle output);

// The text that marks a customer whose records name no dictionary entry.
constexpr const char* kNotInDictionaryMark = "(вне словаря)";

}  // namespace debitor
