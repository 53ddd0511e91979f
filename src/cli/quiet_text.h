// A report's text made by a quiet run into a private file, then handed on
// in blocks: the books opened for reading, the file made, write run over
// them, the failure told by the command's own words.
#pragma once

#include <functional>

#include "cli/answer.h"
#include "cli/outcome.h"
#include "files/file_services.h"
#include "ledger/receivables.h"
#include "reports/report_frame.h"

namespace debitor {

// Hands every byte of the open file, from its start, to put (until put
// gives false).
void PutFileText(FileHandle file, const TextPut& put);

Outcome QuietReportText(const std::function<LedgerStatus(ReportRun& run, const LedgerBooks& books, FileHandle text)>& write,
                        const std::function<Outcome(LedgerStatus status)>& failure, const TextPut& put);

}  // namespace debitor
