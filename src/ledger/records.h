// The layouts of the books as they lie on disk: the 70-byte journal record,
// the 15-byte dictionary entry, and the names of the three books the
// receivables are read from.  Plain data, for every layer that reads them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace debitor {

// One operation; CP866 text fields, blank-padded, no terminators.
struct JournalRecord {
  char Date[8];        // DD.MM.YY
  char DocNumber[15];
  char Customer[15];   // a word of the customers dictionary
  char Item[15];       // goods or service / payment form
  char Amount[17];     // decimal text with two decimals, left-aligned
};

constexpr uint32_t kJournalRecordSize = 70;
constexpr uint32_t kDateOffset = 0;
constexpr uint32_t kDocNumberOffset = 8;
constexpr uint32_t kCustomerOffset = 23;
constexpr uint32_t kItemOffset = 38;
constexpr uint32_t kAmountOffset = 53;
static_assert(sizeof(JournalRecord) == kJournalRecordSize);
static_assert(offsetof(JournalRecord, Date) == kDateOffset);
static_assert(offsetof(JournalRecord, DocNumber) == kDocNumberOffset);
static_assert(offsetof(JournalRecord, Customer) == kCustomerOffset);
static_assert(offsetof(JournalRecord, Item) == kItemOffset);
static_assert(offsetof(JournalRecord, Amount) == kAmountOffset);

// A word of a dictionary: 15 CP866 bytes, blank-padded.
constexpr uint8_t kDictionaryEntrySize = 15;

// The books of the receivables, by the names they have on disk.
inline constexpr const char* kSalesJournalFile = "SELL1.BAS";
inline constexpr const char* kPaymentsJournalFile = "SELL2.BAS";
inline constexpr const char* kCustomersFile = "salesmen.dic";

}  // namespace debitor
