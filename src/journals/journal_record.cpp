/*
 * Builds the constant descriptors of the two journals and works out the record and mask layouts
 * from them. Make fills in what both share and takes the rest from a JournalTexts; SalesJournal
 * and PaymentsJournal each keep one result. Offsets are not stored but added up from the field
 * sizes on each call, so the order and Size of the entries in Fields fix the layout of the file's
 * records, and the order of MaskFields that of the mask values.
 */
#include "journals/journal_record.h"

#include "common/cp866.h"
#include "dictionaries/dictionary_descriptor.h"

namespace debitor {

namespace {

// What the two journals differ in.
struct JournalTexts {
  const char* title;
  const char* fileName;
  // A reference, so the address Make stores is that of the dictionary itself and does not dangle
  // when the temporary JournalTexts is gone.
  const DictionaryDescriptor& itemDictionary;
  const char* itemLabel;     // entry form and mask form, field 4
  const char* itemCaption1;  // list column 4, first heading line
  ScreenPos itemCaption1Pos;
  const char* itemCaption2;
  ScreenPos itemCaption2Pos;
  const char* itemStatus;    // status box, mask field 4
};

JournalDescriptor Make(const JournalTexts& t) {
  JournalDescriptor d;
  d.Title = Cp(t.title);
  d.TitleCol = 27, d.TitleRow = 1;
  d.WinX1 = 0, d.WinY1 = 1, d.WinX2 = 79, d.WinY2 = 24;
  d.WinAttr = 0x8F;
  d.ButtonPos = {{{2, 23}, {13, 23}, {24, 23}, {35, 23}, {46, 23}, {57, 23}, {68, 23}}};
  d.ButtonAttr = 0x1F, d.ButtonSelAttr = 0x4F;
  d.FileName = t.fileName;
  // Sizes 8 + 15 + 15 + 15 + 17 make the 70-byte record; changing one, or the order, would misread
  // files already written. The date must stay field 1, since PlaceOf positions records by that
  // field.
  d.FieldCount = 5;
  d.Fields = {{
      {.Size = 8,
       .Kind = KindDate,
       .ColumnWidth = 8,
       .Caption = {Cp("Дата"), " "},
       .CaptionPos = {{{6, 3}, {6, 4}}},
       .Pos = {35, 8},
       .Label = Cp("Дата:"),
       .LabelPos = {15, 8}},
      {.Size = 15,
       .Kind = KindText,
       .ColumnWidth = 14,
       .Caption = {Cp("Номер"), Cp("документа")},
       .CaptionPos = {{{16, 3}, {14, 4}}},
       .Pos = {35, 10},
       .Label = Cp("Номер документа:"),
       .LabelPos = {15, 10}},
      {.Size = 15,
       .Kind = KindDictionary,
       .Dictionary = &CustomersDictionary(),
       .Required = true,
       .ColumnWidth = 15,
       .Caption = {Cp("Покупатель"), " "},
       .CaptionPos = {{{30, 3}, {30, 4}}},
       .Pos = {35, 12},
       .Label = Cp("Покупатель:"),
       .LabelPos = {15, 12}},
      {.Size = 15,
       .Kind = KindDictionary,
       .Dictionary = &t.itemDictionary,
       .ColumnWidth = 15,
       .Caption = {Cp(t.itemCaption1), Cp(t.itemCaption2)},
       .CaptionPos = {{t.itemCaption1Pos, t.itemCaption2Pos}},
       .Pos = {35, 14},
       .Label = Cp(t.itemLabel),
       .LabelPos = {15, 14}},
      {.Size = 17,
       .Kind = KindAmount,
       .ColumnWidth = 17,
       .Caption = {Cp("Сумма"), ""},
       .CaptionPos = {{{64, 3}, {64, 4}}},
       .Pos = {35, 16},
       .Label = Cp("Сумма:"),
       .LabelPos = {15, 16}},
  }};
  d.ListCol = 2, d.ListRow = 5, d.ListRows = 13;
  d.ListAttr = 0x1F, d.ListSelAttr = 0x2F;
  d.CountCol = 52, d.CountRow = 18;

  d.FormTitleCol = 32, d.FormTitleRow = 6;
  d.FormX1 = 10, d.FormY1 = 5, d.FormX2 = 70, d.FormY2 = 21;
  d.FormAttr = 0x31, d.FormFrameAttr = 0x99;
  d.FormButtonPos = {{{13, 19}, {33, 19}, {53, 19}}};
  d.FormButtonAttr = 0x1F, d.FormButtonSelAttr = 0x4F;

  d.MaskEnabled = 1;
  // Record fields 1 and 5 are each tested twice. BuildMask takes the first of such a pair as the
  // lower bound and the second as the upper, so their order matters.
  d.MaskFieldCount = 6;
  // Each status label's blanks are the slot for the value after the colon.
  d.MaskFields = {{
      {.RecordField = 1,
       .Pos = {32, 7},
       .Label = Cp("Даты от:"),
       .LabelPos = {15, 7},
       .StatusLabel = Cp("Даты от:") + std::string(10, ' '),
       .StatusLabelPos = {4, 20}},
      {.RecordField = 1,
       .Pos = {32, 9},
       .Label = Cp("До:"),
       .LabelPos = {15, 9},
       .StatusLabel = Cp("До:") + std::string(10, ' '),
       .StatusLabelPos = {28, 20}},
      {.RecordField = 3,
       .Pos = {32, 11},
       .Label = Cp("Покупатель:"),
       .LabelPos = {15, 11},
       .StatusLabel = Cp("Покупатели:") + std::string(16, ' '),
       .StatusLabelPos = {45, 20}},
      {.RecordField = 4,
       .Pos = {32, 13},
       .Label = Cp(t.itemLabel),
       .LabelPos = {15, 13},
       .StatusLabel = Cp(t.itemStatus) + std::string(16, ' '),
       .StatusLabelPos = {4, 21}},
      {.RecordField = 5,
       .Pos = {32, 15},
       .Label = Cp("Суммы от:"),
       .LabelPos = {15, 15},
       .StatusLabel = Cp("Суммы от:") + std::string(19, ' '),
       .StatusLabelPos = {28, 21}},
      {.RecordField = 5,
       .Pos = {32, 17},
       .Label = Cp("До:"),
       .LabelPos = {15, 17},
       .StatusLabel = Cp("До:") + std::string(20, ' '),
       .StatusLabelPos = {54, 21}},
  }};
  d.MaskX1 = 10, d.MaskY1 = 4, d.MaskX2 = 70, d.MaskY2 = 21;
  d.MaskAttr = 0x31, d.MaskFrameAttr = 0x99, d.MaskButtonAttr = 0x1F, d.MaskButtonSelAttr = 0x4F;
  d.MaskButtonPos = {{{13, 19}, {33, 19}, {53, 19}}};
  d.MaskTitleCol = 24, d.MaskTitleRow = 5;
  d.StatusAttr = 0x8F;
  // The frame covers rows 19 to 22, between the count on row 18 and the buttons on row 23.
  d.StatusX1 = 1, d.StatusY1 = 20, d.StatusX2 = 78, d.StatusY2 = 22;
  return d;
}

}  // namespace

uint32_t JournalDescriptor::RecordSize() const { return FieldOffset(FieldCount + 1); }

uint32_t JournalDescriptor::FieldOffset(int k) const {
  uint32_t offset = 0;
  // Adds the sizes before field k: 8 + 15 = 23 for k = 3. One past the last field gives the whole
  // record, which RecordSize relies on.
  for (int i = 0; i + 1 < k && i < FieldCount && i < kJournalMaxFields; ++i)
    offset += Fields[static_cast<size_t>(i)].Size;
  return offset;
}

int JournalDescriptor::LineWidth() const {
  // Six separators and columns of 8 + 14 + 15 + 15 + 17 give 75. The document column is one
  // narrower than its field, so Size would not do here.
  int width = FieldCount + 1;
  for (int i = 0; i < FieldCount && i < kJournalMaxFields; ++i) width += Fields[static_cast<size_t>(i)].ColumnWidth;
  return width;
}

int JournalDescriptor::MaskFieldWidth(int i) const {
  if (i < 1 || i > MaskFieldCount || i > kJournalMaxMaskFields) return 0;
  int field = MaskFields[static_cast<size_t>(i - 1)].RecordField;
  // Checked here because Field() does not check its argument. The 0 makes a bad entry take no room
  // in the mask values.
  if (field < 1 || field > FieldCount || field > kJournalMaxFields) return 0;
  return Field(field).Size;
}

int JournalDescriptor::MaskFieldOffset(int i) const {
  int offset = 0;
  // Mask field 5, the lower amount, starts at 8 + 8 + 15 + 15 = 46.
  for (int k = 1; k < i; ++k) offset += MaskFieldWidth(k);
  return offset;
}

// Comes to 80 for both journals, within the 560 bytes of MaskValues.
int JournalDescriptor::MaskValuesSize() const { return MaskFieldOffset(MaskFieldCount + 1); }

const JournalDescriptor& SalesJournal() {
  // Built on the first call and kept from then on, so a caller may hold its address, as
  // OpenJournal does.
  static const JournalDescriptor d = Make({"Закуплено товаров, услуг", "SELL1.BAS", GoodsDictionary(),
                                           "Товар(Услуга):", "Товар", {47, 3}, "(Услуга)", {46, 4}, "Товары:"});
  return d;
}

const JournalDescriptor& PaymentsJournal() {
  static const JournalDescriptor d = Make({"Оплачено за товар, услугу", "SELL2.BAS", PaymentFormsDictionary(),
                                           "Форма оплаты:", "Форма", {47, 3}, "оплаты", {47, 4}, "Форма оплаты:"});
  return d;
}

}  // namespace debitor
