// Aged receivables: how much of each customer's debt is open, and since
// when, as of a date.
//
//   AgedReceivables aged(books, asOf, {30, 60, 90, 180}, work, watch);
//   s = aged.Prepare();  s = aged.Sum();
//   s = aged.ForEach([](const AgingRow& row) { ...; return true; });
//
// Only records dated on or before the as-of date count.  Per customer the
// sum of his payments is applied to his sales oldest first (the buckets
// from the oldest down); what is left of the sales in a bucket is open
// there, and what is left of the payments is his advance.  The age of a
// sale is the number of days from its date to the as-of date; bucket i
// holds the ages up to bounds[i] (and above the bound before), the last
// one the ages above the last bound.  One pass over each journal with a
// fixed number of accumulators per customer, as the all-customers figures.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ledger/receivables.h"

namespace debitor {

constexpr size_t kMaxAgingBuckets = 9;  // eight bounds at most

struct AgingRow {
  const uint8_t* Name = nullptr;  // 15 bytes
  bool InDictionary = true;
  Kopecks Balance = 0;  // the open amounts less the advance: the closing balance's sign
  Kopecks Advance = 0;  // payments beyond all sales
  Kopecks Open[kMaxAgingBuckets] = {};
  size_t Buckets = 0;   // bounds + 1
  // The all-customers report's closing balance up to the as-of date, summed
  // on its own; Balance equals it for every customer.
  Kopecks Closing = 0;

  bool Agrees() const { return Balance == Closing; }
  // Neither a balance nor an advance: not shown.
  bool Empty() const { return Balance == 0 && Advance == 0; }
  // The open amounts older than `days` days (the buckets whose lower bound
  // is past it).
  Kopecks OverDays(const std::vector<uint16_t>& bounds, uint16_t days) const;
};

// The bounds "30,60,90,180" read from text: rising whole days, 1 to 8 of
// them; false for anything else.
bool ParseAgingBounds(std::string_view text, std::vector<uint16_t>& bounds);
// "0-30", "31-60", ..., "свыше 180" (UTF-8) and the machine column names
// "days_0_30", ..., "days_over_180".
std::vector<std::string> AgingBucketTitles(const std::vector<uint16_t>& bounds);
std::vector<std::string> AgingBucketKeys(const std::vector<uint16_t>& bounds);

class AgedReceivables {
 public:
  AgedReceivables(const LedgerBooks& books, const LedgerDate& asOf, const std::vector<uint16_t>& bounds,
                  const LedgerWork& work, const LedgerWatch& watch, const LedgerCapacity& capacity = {});
  ~AgedReceivables();
  AgedReceivables(const AgedReceivables&) = delete;
  AgedReceivables& operator=(const AgedReceivables&) = delete;

  LedgerStatus Prepare();
  LedgerStatus Sum();
  // Every customer in the all-customers report's order, empty ones too.
  LedgerStatus ForEach(const std::function<bool(const AgingRow&)>& each);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace debitor
