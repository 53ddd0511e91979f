// The movements of one customer's reconciliation statement: every sale and
// payment of the period in date order, on one date the sales before the
// payments (each kind in its journal's order), with the running balance.
//
//   AccountFigures figures;
//   s = StatementMovements(books, period, name15, watch,
//                          [](const StatementLine& l) { ...; return true; }, figures);
//
// The journals are not kept in date order, so the movements are placed by
// a counting sort over the calendar: a first pass counts the customer's
// movements of each day and kind (a fixed table, one slot per possible date
// of the books and kind), a second writes each movement at its place in a
// private unnamed file, which is then read from its start.  Memory does not
// grow with the books; the private file holds one customer's movements of
// the period.
#pragma once

#include <cstdint>
#include <functional>

#include "ledger/receivables.h"

namespace debitor {

struct StatementLine {
  MovementKind Kind = MovementKind::Sale;
  const JournalRecord* Record = nullptr;  // the record as stored
  LedgerDate Date;
  Kopecks Amount = 0;
  Kopecks Balance = 0;  // the opening balance plus the sales less the payments up to this one
};

// Sets `figures` (opening, turnovers) and hands every movement of the
// period to `each` (false stops: Stopped).  The watch hears of both passes.
LedgerStatus StatementMovements(const LedgerBooks& books, const LedgerPeriod& period, const uint8_t* name15,
                                const LedgerWatch& watch, const std::function<bool(const StatementLine&)>& each,
                                AccountFigures& figures);

}  // namespace debitor
