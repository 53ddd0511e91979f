#include "journals/journal_record.h"

#include "common/cp866.h"
#include "dictionaries/dictionary_descriptor.h"

namespace debitor {

namespace {

// What the two journals differ in.
struct JournalTexts {
  const char* title;
  const char* fileName;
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
  d.FieldCount = 5;
  d.FieldSize = {8, 15, 15, 15, 17};
  d.ColumnWidth = {8, 14, 15, 15, 17};
  d.ListCol = 2, d.ListRow = 5, d.ListRows = 13;
  d.ListAttr = 0x1F, d.ListSelAttr = 0x2F;
  d.CountCol = 52, d.CountRow = 18;
  d.ColumnCaption[0] = {Cp("Дата"), " "};
  d.CaptionPos[0] = {{{6, 3}, {6, 4}}};
  d.ColumnCaption[1] = {Cp("Номер"), Cp("документа")};
  d.CaptionPos[1] = {{{16, 3}, {14, 4}}};
  d.ColumnCaption[2] = {Cp("Покупатель"), " "};
  d.CaptionPos[2] = {{{30, 3}, {30, 4}}};
  d.ColumnCaption[3] = {Cp(t.itemCaption1), Cp(t.itemCaption2)};
  d.CaptionPos[3] = {{t.itemCaption1Pos, t.itemCaption2Pos}};
  d.ColumnCaption[4] = {Cp("Сумма"), ""};
  d.CaptionPos[4] = {{{64, 3}, {64, 4}}};

  d.FormTitleCol = 32, d.FormTitleRow = 6;
  d.FormX1 = 10, d.FormY1 = 5, d.FormX2 = 70, d.FormY2 = 21;
  d.FormAttr = 0x31, d.FormFrameAttr = 0x99;
  d.FormButtonPos = {{{13, 19}, {33, 19}, {53, 19}}};
  d.FormButtonAttr = 0x1F, d.FormButtonSelAttr = 0x4F;
  d.FieldPos = {{{35, 8}, {35, 10}, {35, 12}, {35, 14}, {35, 16}}};
  d.FieldKind = {KindDate, KindText, KindDictionary, KindDictionary, KindAmount};
  d.FieldDictionary = {nullptr, nullptr, &CustomersDictionary(), &t.itemDictionary, nullptr};
  d.FieldRequired = {false, false, true, false, false};
  d.FieldLabel = {Cp("Дата:"), Cp("Номер документа:"), Cp("Покупатель:"), Cp(t.itemLabel), Cp("Сумма:")};
  d.FieldLabelPos = {{{15, 8}, {15, 10}, {15, 12}, {15, 14}, {15, 16}}};

  d.MaskEnabled = 1;
  d.MaskFieldCount = 6;
  d.MaskX1 = 10, d.MaskY1 = 4, d.MaskX2 = 70, d.MaskY2 = 21;
  d.MaskFieldMap = {1, 1, 3, 4, 5, 5};
  d.MaskFieldPos = {{{32, 7}, {32, 9}, {32, 11}, {32, 13}, {32, 15}, {32, 17}}};
  d.MaskAttr = 0x31, d.MaskFrameAttr = 0x99, d.MaskButtonAttr = 0x1F, d.MaskButtonSelAttr = 0x4F;
  d.MaskButtonPos = {{{13, 19}, {33, 19}, {53, 19}}};
  d.MaskLabel = {Cp("Даты от:"), Cp("До:"), Cp("Покупатель:"), Cp(t.itemLabel), Cp("Суммы от:"), Cp("До:")};
  d.MaskLabelPos = {{{15, 7}, {15, 9}, {15, 11}, {15, 13}, {15, 15}, {15, 17}}};
  d.MaskTitleCol = 24, d.MaskTitleRow = 5;

  // Each label's blanks are the slot for the value after the colon.
  d.StatusLabel = {Cp("Даты от:") + std::string(10, ' '), Cp("До:") + std::string(10, ' '),
                   Cp("Покупатели:") + std::string(16, ' '), Cp(t.itemStatus) + std::string(16, ' '),
                   Cp("Суммы от:") + std::string(19, ' '), Cp("До:") + std::string(20, ' ')};
  d.StatusLabelPos = {{{4, 20}, {28, 20}, {45, 20}, {4, 21}, {28, 21}, {54, 21}}};
  d.StatusAttr = 0x8F;
  d.StatusX1 = 1, d.StatusY1 = 20, d.StatusX2 = 78, d.StatusY2 = 22;
  return d;
}

}  // namespace

uint32_t JournalDescriptor::RecordSize() const { return FieldOffset(FieldCount + 1); }

uint32_t JournalDescriptor::FieldOffset(int k) const {
  uint32_t offset = 0;
  for (int i = 0; i + 1 < k && i < FieldCount && i < kJournalMaxFields; ++i)
    offset += FieldSize[static_cast<size_t>(i)];
  return offset;
}

int JournalDescriptor::LineWidth() const {
  int width = FieldCount + 1;
  for (int i = 0; i < FieldCount && i < kJournalMaxFields; ++i) width += ColumnWidth[static_cast<size_t>(i)];
  return width;
}

int JournalDescriptor::MaskFieldWidth(int i) const {
  if (i < 1 || i > MaskFieldCount || i > kJournalMaxMaskFields) return 0;
  int field = MaskFieldMap[static_cast<size_t>(i - 1)];
  if (field < 1 || field > FieldCount || field > kJournalMaxFields) return 0;
  return FieldSize[static_cast<size_t>(field - 1)];
}

int JournalDescriptor::MaskFieldOffset(int i) const {
  int offset = 0;
  for (int k = 1; k < i; ++k) offset += MaskFieldWidth(k);
  return offset;
}

int JournalDescriptor::MaskValuesSize() const { return MaskFieldOffset(MaskFieldCount + 1); }

const JournalDescriptor& SalesJournal() {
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
