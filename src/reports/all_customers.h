// The all-customers report: balances and turnovers of every customer for a period.
#pragma once

namespace debitor {

// Main menu item 4: runs the report dialog until it is left.
void RunAllCustomersReport();

// Makes ALL_SELL.TXT for PeriodFrom..PeriodTo from SELL1.BAS, SELL2.BAS and
// salesmen.dic in the current directory.  True when the file is complete; on
// false the operator has been told why.  Either way every file is closed and
// the work files MAS.DAT and MASX.DAT are empty.
bool MakeAllCustomersReport();

// The text that marks a customer whose records name no dictionary entry.
constexpr const char* kNotInDictionaryMark = "(вне словаря)";

}  // namespace debitor
