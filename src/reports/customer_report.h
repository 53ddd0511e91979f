// The customer report: the balance of one customer's account at the start
// of a period, the turnovers within it and the balance at its end, alone
// (short) or with every sale and payment of the period listed (full).
#pragma once

#include <cstdint>

namespace debitor {

// Main menu item 3: runs the report dialog until it is left.
void RunCustomerReport();

enum class CustomerReportKind : uint8_t { Short = 1, Full = 2 };

// Makes SELL_REP.TXT for PeriodFrom..PeriodTo and the customer's 15 bytes
// from SELL1.BAS and SELL2.BAS in the current directory.  True when the file
// is complete; on false the operator has been told why.  Either way every
// file is closed, the progress window is off and the screen is as before.
bool MakeCustomerReport(const uint8_t* customer15, CustomerReportKind kind);

}  // namespace debitor
