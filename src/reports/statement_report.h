// The reconciliation statement of one customer for a period, AKT.TXT: the
// heading with the period, our firm's name and the customer's; the opening
// balance; every sale and payment of the period in date order (on one date
// the sales first) with the running balance; the turnovers; the closing
// balance in figures and in words; the two signature blocks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_services.h"
#include "ledger/receivables.h"

namespace debitor {

class ReportRun;

inline constexpr const char* kStatementFile = "AKT.TXT";

// "задолженность в пользу <firm> составляет ..." when the customer owes,
// "... в пользу <customer> ..." for an advance, "задолженность отсутствует"
// when settled: the closing sentence's words after the date (CP866).
std::string StatementVerdict(Kopecks closing, std::string_view firmCp866, std::string_view customerCp866);

// Makes AKT.TXT in the current directory from the books there for the run's
// period.  firm: our firm's name (CP866).  True when the file is complete;
// on false the operator has been told why.
bool MakeStatementReport(ReportRun& run, const uint8_t* customer15, std::string_view firm);
// The same from books the caller opened into an output the caller opened;
// for a quiet run.
LedgerStatus WriteStatementText(ReportRun& run, const LedgerBooks& books, const uint8_t* customer15,
                                std::string_view firm, FileHandle output);

}  // namespace debitor
