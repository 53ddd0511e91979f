// The reports as tables: the columns and the rows that the table formats
// (CSV, CSV for Excel, XLSX, ODS) write for each report, the same for the
// command line and for the viewer's export.  Each report's rows come from
// one pass of the receivables engine over books the caller opened:
//
//   all-customers  customer,in_dictionary,opening,debit,credit,closing;
//                  one row per customer with a balance or a turnover, in the
//                  report's order
//   customer       the same columns, one row
//   statement      kind,date,document,item,debit,credit,balance; "opening",
//                  one row per sale or payment in date order, "closing"
//   aging          customer,balance,advance, then one column per bucket;
//                  one row per customer with a balance or an advance
//
// The viewer's tables (ViewerTable) make their rows anew from the books of
// the current directory each time they are written, for the choice the
// report was made with.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/table.h"
#include "ledger/aging.h"
#include "ledger/receivables.h"
#include "ledger/statement.h"
#include "output/viewer.h"
#include "reports/aging_report.h"

namespace debitor {

// Takes the next row, one cell per column; false stops the pass (Stopped).
using CellsPut = std::function<bool(std::span<const Cell> cells)>;

// The sheets' titles (UTF-8).
inline constexpr std::string_view kAllCustomersSheet = "Все покупатели";
inline constexpr std::string_view kCustomerSheet = "Покупатель";
inline constexpr std::string_view kStatementSheet = "Акт сверки";
inline constexpr std::string_view kAgingSheet = "Анализ задолженности";

// --- the balance table of the all-customers and the customer report ---

std::span<const Column> BalanceColumns();
std::vector<Cell> BalanceCells(const uint8_t* name15, bool inDictionary, const AccountFigures& figures);
// The engine's pass for every customer (Prepare, Sum, ForEach): the rows the
// report shows, in its order, into each (false stops: Stopped).
LedgerStatus ShownCustomers(const LedgerBooks& books, const LedgerPeriod& period, const LedgerWork& work,
                            const LedgerWatch& watch, const std::function<bool(const CustomerRow&)>& each);

// --- the reconciliation statement ---

std::span<const Column> StatementColumns();
// The opening row, a row per movement and the closing row of the customer's
// statement for the period.
LedgerStatus StatementRows(const LedgerBooks& books, const LedgerPeriod& period, const uint8_t* name15,
                           const LedgerWatch& watch, const CellsPut& put);

// --- the aged receivables ---

// The columns for a choice: customer, balance, advance and the buckets of
// its bounds; for the second view the customer and what is older than its
// number of days.  Holds the texts the columns point into.
class AgingColumns {
 public:
  explicit AgingColumns(const AgingChoice& choice);
  AgingColumns(const AgingColumns&) = delete;
  AgingColumns& operator=(const AgingColumns&) = delete;
  std::span<const Column> Columns() const { return columns_; }

 private:
  std::vector<std::string> keys_, titles_;
  std::vector<Column> columns_;
};
// The rows of the choice's view: every customer with a balance or an
// advance in the report's order, or, for the second view, every customer
// with anything older than its number of days, largest first.
LedgerStatus AgingRows(const LedgerBooks& books, const AgingChoice& choice, const LedgerWork& work,
                       const LedgerWatch& watch, const CellsPut& put);

// --- the viewer's tables ---

// The columns and sheet title of the report, and rows that open the books
// of the current directory and make the report's rows again for the same
// choice.  A book that cannot be read is the writing's failure (nothing is
// left at the export's name).  The aging table's columns are the caller's,
// alive while the table is.
ViewerTable AllCustomersViewerTable(const LedgerPeriod& period);
ViewerTable CustomerViewerTable(const LedgerPeriod& period, const uint8_t* customer15);
ViewerTable StatementViewerTable(const LedgerPeriod& period, const uint8_t* customer15);
ViewerTable AgingViewerTable(const AgingChoice& choice, const AgingColumns& columns);

}  // namespace debitor
