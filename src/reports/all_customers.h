// The all-customers report: balances and turnovers of every customer for a period.
#pragma once

namespace debitor {

// Main menu item 4: runs the report dialog until it is left.
void RunAllCustomersReport();

}  // namespace debitor
