// Aged receivables over the shared customer pass: slots 0..2 the balances up
// to the as-of date (as the all-customers report sums them), 3 the payments,
// 4.. the sales per age bucket; the allocation when each customer is given.
#include "ledger/aging.h"

#include <charconv>

#include "ledger/customer_pass.h"

namespace debitor {

using ledger_detail::CustomerPass;
using ledger_detail::Slotting;

// Sums the buckets whose youngest age lies past `days`. With bounds 30,60,90,180 the lower ages
// are 0, 31, 61, 91 and 181, so 60 days takes the last three buckets. 45 days gives the same sum:
// the 31-60 bucket is left out whole. `bounds` must be the list the row was built with, since its
// entries are read unchecked.
Kopecks AgingRow::OverDays(const std::vector<uint16_t>& bounds, uint16_t days) const {
  Kopecks sum = 0;
  for (size_t b = 0; b < Buckets; ++b) {
    uint32_t lower = b == 0 ? 0 : bounds[b - 1] + 1u;  // the youngest age in the bucket
    if (lower > days) sum = AddKopecks(sum, Open[b]);
  }
  return sum;
}

// On false `bounds` may still hold the values read before the refusal, so a caller must not use it
// then.
bool ParseAgingBounds(std::string_view text, std::vector<uint16_t>& bounds) {
  bounds.clear();
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first character that is not a digit, so the test of `end` refuses
    // "30 " and "30x". The upper limit also keeps the cast to 16 bits lossless.
    if (ec != std::errc() || end != part.data() + part.size() || part.empty() || value == 0 || value > 36500)
      return false;
    if (!bounds.empty() && value <= bounds.back()) return false;
    bounds.push_back(static_cast<uint16_t>(value));
    if (bounds.size() > ledger_detail::kMaxAgingBounds) return false;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
    // A trailing comma, as in "30,", would otherwise end the loop as if the list were complete.
    if (text.empty()) return false;
  }
  return !bounds.empty();
}

std::vector<std::string> AgingBucketTitles(const std::vector<uint16_t>& bounds) {
  std::vector<std::string> titles;
  unsigned lower = 0;
  for (uint16_t b : bounds) {
    titles.push_back(std::to_string(lower) + "-" + std::to_string(b));
    lower = b + 1u;
  }
  titles.push_back("свыше " + std::to_string(bounds.empty() ? 0 : bounds.back()));
  return titles;
}

std::vector<std::string> AgingBucketKeys(const std::vector<uint16_t>& bounds) {
  std::vector<std::string> keys;
  unsigned lower = 0;
  for (uint16_t b : bounds) {
    keys.push_back("days_" + std::to_string(lower) + "_" + std::to_string(b));
    lower = b + 1u;
  }
  keys.push_back("days_over_" + std::to_string(bounds.empty() ? 0 : bounds.back()));
  return keys;
}

struct AgedReceivables::State {
  CustomerPass pass;
  size_t buckets;
};

namespace {

Slotting AgingSlotting(const LedgerDate& asOf, const std::vector<uint16_t>& bounds) {
  Slotting s;
  s.kind = Slotting::Aging;
  s.period = {LedgerPeriod{}.From, asOf};
  s.asOfDay = ledger_detail::DayNumber(asOf);
  s.bounds = bounds;
  // The cut happens before the buckets are counted from this list, so the row's bucket count and
  // the slotting agree even for an overlong list.
  if (s.bounds.size() > ledger_detail::kMaxAgingBounds) s.bounds.resize(ledger_detail::kMaxAgingBounds);
  return s;
}

}  // namespace

AgedReceivables::AgedReceivables(const LedgerBooks& books, const LedgerDate& asOf, const std::vector<uint16_t>& bounds,
                                 const LedgerWork& work, const LedgerWatch& watch, const LedgerCapacity& capacity) {
  Slotting slotting = AgingSlotting(asOf, bounds);
  size_t buckets = slotting.bounds.size() + 1;
  state_.reset(new State{{books, slotting, work, watch, capacity}, buckets});
}

AgedReceivables::~AgedReceivables() = default;

LedgerStatus AgedReceivables::Prepare() { return state_->pass.Prepare(); }
LedgerStatus AgedReceivables::Sum() { return state_->pass.Sum(); }

// One row is refilled for each customer, so a callback that keeps figures must copy them.
LedgerStatus AgedReceivables::ForEach(const std::function<bool(const AgingRow&)>& each) {
  AgingRow row;
  row.Buckets = state_->buckets;
  return state_->pass.ForEach([&](const uint8_t* name, bool inDictionary, const Kopecks* slots) {
    row.Name = name;
    row.InDictionary = inDictionary;
    row.Closing = AccountFigures{slots[0], slots[1], slots[2]}.Closing();
    // The payments go to the oldest sales first: the buckets from the last.
    Kopecks left = slots[3];
    Kopecks open = 0;
    for (size_t b = row.Buckets; b-- > 0;) {
      Kopecks sold = slots[4 + b];
      // Nothing is taken from a bucket whose sales are zero or negative. Example for three
      // buckets, youngest first: sales 100, 50, 70 and payments 90. The oldest takes 70, the
      // middle one 20, leaving 100, 30, 0 open and a balance of 130. With payments of 250 nothing
      // stays open, the advance is 30 and the balance -30.
      Kopecks taken = left > 0 && sold > 0 ? (sold < left ? sold : left) : 0;
      row.Open[b] = AddKopecks(sold, -taken);
      left = AddKopecks(left, -taken);
      open = AddKopecks(open, row.Open[b]);
    }
    row.Advance = left;
    row.Balance = AddKopecks(open, -left);
    return each(row);
  });
}

}  // namespace debitor
