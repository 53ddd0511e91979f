// The pass over the journals that the all-customers figures and the aged
// receivables share: customer numbers, slots of accumulators per customer,
// the journal passes, the customers in order.  Internal to the ledger
// library; what a record adds to which slots is the Slotting's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ledger/receivables.h"

namespace debitor::ledger_detail {

constexpr uint32_t kMaxAgingBounds = 8;
// Slots per customer at most: the three of the balances, the payments and
// one per age bucket.
constexpr uint32_t kMaxSlots = 4 + kMaxAgingBounds + 1;

// The day number of a date (days since 1 January 1970); a month outside
// 1..12 is taken as the nearest one, a day as it stands.
int64_t DayNumber(const LedgerDate& d);

struct Placing {
  int slot;
  bool negate;
};

struct Slotting {
  enum Kind : uint8_t {
    Balances,  // opening, debit, credit for the period
    Aging,     // the same up to the as-of date, then payments and sales per age bucket
  } kind = Balances;
  LedgerPeriod period;           // Aging: 01.01.1990 .. the as-of date
  int64_t asOfDay = 0;           // Aging: DayNumber(period.To)
  std::vector<uint16_t> bounds;  // Aging: the buckets' upper bounds in days, rising

  uint32_t Width() const { return kind == Balances ? 3 : 4 + static_cast<uint32_t>(bounds.size()) + 1; }
  // The slots a record adds its amount to (at most two); 0 for none.
  int Place(bool sale, const LedgerDate& d, Placing* out) const {
    if (period.After(d)) return 0;
    bool before = period.Before(d);
    out[0] = {before ? 0 : sale ? 1 : 2, before && !sale};
    if (kind == Balances) return 1;
    if (!sale) {
      out[1] = {3, false};
      return 2;
    }
    int64_t age = asOfDay - DayNumber(d);
    size_t bucket = 0;
    while (bucket < bounds.size() && age > bounds[bucket]) ++bucket;
    out[1] = {4 + static_cast<int>(bucket), false};
    return 2;
  }
};

class CustomerPass {
 public:
  CustomerPass(const LedgerBooks& books, const Slotting& slotting, const LedgerWork& work, const LedgerWatch& watch,
               const LedgerCapacity& capacity);
  ~CustomerPass();
  CustomerPass(const CustomerPass&) = delete;
  CustomerPass& operator=(const CustomerPass&) = delete;

  LedgerStatus Prepare();
  LedgerStatus Sum();
  // Every customer in order with his Width() slots.
  LedgerStatus ForEach(const std::function<bool(const uint8_t* name, bool inDictionary, const Kopecks* slots)>& each);
  // The same a run of customers at a time: `count` names of 15 bytes one
  // after another and their slots (Width() each) one after another.  The
  // watch's Stop is asked before each run.
  LedgerStatus ForEachRun(
      const std::function<bool(const uint8_t* names, bool inDictionary, const Kopecks* slots, size_t count)>& each);
  uint64_t CustomerCount() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace debitor::ledger_detail
