// The aged-receivables report, AGING.TXT: as of a date, per customer his
// balance, his advance and what is open in each age bucket, with totals and
// the check against the all-customers report's closing balances; or, as
// its second view, the customers with anything older than a chosen number
// of days, largest first.
#pragma once

#include <cstdint>
#include <vector>

#include "files/file_services.h"
#include "ledger/aging.h"
#include "ledger/receivables.h"

namespace debitor {

class ReportRun;

struct AgingChoice {
  LedgerDate AsOf{189, 12, 31};
  std::vector<uint16_t> Bounds{30, 60, 90, 180};
  bool OverdueView = false;  // the second view: customers with anything older than OverDays
  uint16_t OverDays = 90;
};

inline constexpr const char* kAgingFile = "AGING.TXT";

// Main menu item 6: runs the report's dialog (its form, the report, the
// viewer) until it is left.
void RunAgingReport();

// Makes AGING.TXT in the current directory from the books there (work files
// MAS.DAT and MASX.DAT).  True when the file is complete.
bool MakeAgingReport(ReportRun& run, const AgingChoice& choice);
// The same from books the caller opened into an output the caller opened,
// with private work files; for a quiet run.
LedgerStatus WriteAgingText(ReportRun& run, const LedgerBooks& books, const AgingChoice& choice, FileHandle output);

}  // namespace debitor
