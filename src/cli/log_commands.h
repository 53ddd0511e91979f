// The change log and the books' check on the command line:
//   log [--from DATE] [--to DATE] [--book BOOK] [--verify] [--format F] [--output FILE]
//   check
#pragma once

#include "cli/invocation.h"
#include "cli/outcome.h"

namespace debitor {

Outcome RunLog(const Invocation& inv);
Outcome RunCheck(const Invocation& inv);

}  // namespace debitor

namespace debitor {

// backup list; backup restore NAME --to DIR.
Outcome RunBackupList(const Invocation& inv);
Outcome RunBackupRestore(const Invocation& inv);

}  // namespace debitor
