// The two journals: the constant descriptor of each (its window, list
// columns, file, the record's fields, and the values from which the entry
// form and the mask form are built).  The 70-byte record of their files is
// in ledger/records.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dialogs/form.h"
#include "ledger/records.h"

namespace debitor {

struct DictionaryDescriptor;

// Room in the descriptor's arrays.
constexpr int kJournalMaxFields = 10;
constexpr int kJournalMaxMaskFields = 7;
constexpr int kJournalButtons = 7;  // mask, delete, duplicate, edit, add, print, exit
constexpr int kJournalMaxRecordSize = kJournalMaxFields * 255;

// One field of the record, with everything about it: its bytes, its kind,
// its list column and headings, and its place in the entry form.
struct JournalField {
  uint8_t Size = 0;  // bytes in the record
  FieldKind Kind = KindText;
  const DictionaryDescriptor* Dictionary = nullptr;  // for KindDictionary
  bool Required = false;  // a dictionary-bound field the record cannot do without (the customer)
  uint8_t ColumnWidth = 0;
  // The column's two heading lines (CP866, up to 16 characters each) and
  // where they stand: first line, then second line.
  std::array<std::string, 2> Caption{};
  std::array<ScreenPos, 2> CaptionPos{};
  ScreenPos Pos;      // in the entry form
  std::string Label;  // CP866, up to 64 characters
  ScreenPos LabelPos;
};

// One field of the mask form, and its line in the status box " Показано ":
// the label with the blank slot after its colon into which the value in
// force is written.
struct MaskField {
  uint8_t RecordField = 0;  // the record field it tests, 1-based
  ScreenPos Pos;
  std::string Label;  // CP866, up to 63 characters
  ScreenPos LabelPos;
  std::string StatusLabel;  // CP866, up to 128 characters
  ScreenPos StatusLabelPos;
};

struct JournalDescriptor {
  std::string Title;  // CP866, up to 50 characters
  uint8_t TitleCol = 0, TitleRow = 0;
  uint8_t WinX1 = 0, WinY1 = 0, WinX2 = 0, WinY2 = 0;
  uint8_t WinAttr = 0;
  std::array<ScreenPos, kJournalButtons> ButtonPos{};
  uint8_t ButtonAttr = 0, ButtonSelAttr = 0;
  std::string FileName;  // up to 16 characters, in the current directory
  uint8_t FieldCount = 0;
  std::array<JournalField, kJournalMaxFields> Fields{};
  uint8_t ListCol = 0, ListRow = 0, ListRows = 0;
  uint8_t ListAttr = 0, ListSelAttr = 0;
  uint8_t CountCol = 0, CountRow = 0;

  // The entry form.
  uint8_t FormTitleCol = 0, FormTitleRow = 0;
  uint8_t FormX1 = 0, FormY1 = 0, FormX2 = 0, FormY2 = 0;
  uint8_t FormAttr = 0, FormFrameAttr = 0;
  std::array<ScreenPos, 3> FormButtonPos{};
  uint8_t FormButtonAttr = 0, FormButtonSelAttr = 0;

  // The mask form and the status box " Показано ".
  uint8_t MaskEnabled = 0;
  uint8_t MaskFieldCount = 0;
  std::array<MaskField, kJournalMaxMaskFields> MaskFields{};
  uint8_t MaskX1 = 0, MaskY1 = 0, MaskX2 = 0, MaskY2 = 0;
  uint8_t MaskAttr = 0, MaskFrameAttr = 0, MaskButtonAttr = 0, MaskButtonSelAttr = 0;
  std::array<ScreenPos, 3> MaskButtonPos{};
  uint8_t MaskTitleCol = 0, MaskTitleRow = 0;
  uint8_t StatusAttr = 0;
  uint8_t StatusX1 = 0, StatusY1 = 0, StatusX2 = 0, StatusY2 = 0;  // the frame's top line is on StatusY1 - 1

  // The record's size: the sum of the field sizes.
  uint32_t RecordSize() const;
  // Byte offset of field k (1-based) within the record.
  uint32_t FieldOffset(int k) const;
  // Field k (1-based).
  const JournalField& Field(int k) const { return Fields[static_cast<size_t>(k - 1)]; }
  // Width of a list row: a separator before each column and one after the last.
  int LineWidth() const;
  // Width of mask field i (1-based): the size of the record field it tests.
  int MaskFieldWidth(int i) const;
  // Byte offset of mask field i (1-based) within the mask values.
  int MaskFieldOffset(int i) const;
  // Size of the mask values: the widths of all mask fields.
  int MaskValuesSize() const;
};

const JournalDescriptor& SalesJournal();
const JournalDescriptor& PaymentsJournal();

}  // namespace debitor
