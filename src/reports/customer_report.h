// The customer report: the balance of one customer's account at the start
// of a period, the turnovers within it and the balance at its end, alone
// (short) or with every sale and payment of the period listed (full).
#pragma once

#include <cstdint>

#include "files/file_services.h"
#include "ledger/receivables.h"

namespace debitor {

// Main menu item 3: runs the report dialog until it is left.
void RunCustomerReport();

enum class CustomerReportKind : uint8_t { Short = 1, Full = 2 };

// Makes SELL_REP.TXT for the run's period and the customer's 15 bytes
// from SELL1.BAS and SELL2.BAS in the current directory.  True when the file
// is complete; on false the operator has been told why.  Either way every
// file is closed, the progress window is off and the screen is as before.
class ReportRun;
bool MakeCustomerReport(ReportRun& run, const uint8_t* customer15, CustomerReportKind kind);
// The same report from books the caller opened (closed at the end) into an
// output the caller opened (empty, left open): nothing is written in the
// data directory.  For a quiet run.
LedgerStatus WriteCustomerText(ReportRun& run, const LedgerBooks& books, const uint8_t* customer15,
                               CustomerReportKind kind, FileHandle output);

}  // namespace debitor
