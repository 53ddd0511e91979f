// The two journals: the 70-byte record of their files and the constant
// descriptor of each (title, file, the record's fields and list columns).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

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

struct DictionaryDescriptor;

struct JournalDescriptor {
  std::string Title;  // CP866, up to 50 characters
  uint8_t TitleCol = 0, TitleRow = 0;
  uint8_t WinX1 = 0, WinY1 = 0, WinX2 = 0, WinY2 = 0;
  uint8_t WinAttr = 0;
  std::string FileName;  // up to 16 characters, in the current directory
  uint8_t FieldCount = 0;
  std::array<uint8_t, 10> FieldSize{};
  std::array<uint8_t, 10> ColumnWidth{};
  std::array<uint8_t, 10> FieldKind{};  // FieldKind values of the form engine
  std::array<const DictionaryDescriptor*, 10> FieldDictionary{};
  std::array<std::string, 10> FieldLabel{};  // CP866, up to 64 characters

  // The record's size: the sum of the field sizes.
  uint32_t RecordSize() const;
  // Byte offset of field k (1-based) within the record.
  uint32_t FieldOffset(int k) const;
};

const JournalDescriptor& SalesJournal();
const JournalDescriptor& PaymentsJournal();

}  // namespace debitor
