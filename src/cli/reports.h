// report all-customers and report customer: the balances of the period
// through the receivables engine (ledger/receivables.h), as a table or as
// the report file the interactive program writes.
#pragma once

#include "cli/invocation.h"
#include "cli/outcome.h"

namespace debitor {

Outcome RunAllCustomersCommand(const Invocation& inv);
Outcome RunCustomerCommand(const Invocation& inv);
// report statement: one customer's reconciliation statement (AKT.TXT).
Outcome RunStatementCommand(const Invocation& inv);

}  // namespace debitor
