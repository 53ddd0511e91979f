#include "journals/journal_record.h"

#include "common/cp866.h"
#include "dialogs/form.h"
#include "dictionaries/dictionary_descriptor.h"

namespace debitor {

namespace {

JournalDescriptor Make(const char* title, const char* fileName, const DictionaryDescriptor& itemDictionary,
                       const char* itemLabel) {
  JournalDescriptor d;
  d.Title = Cp(title);
  d.TitleCol = 27, d.TitleRow = 1;
  d.WinX1 = 0, d.WinY1 = 1, d.WinX2 = 79, d.WinY2 = 24;
  d.WinAttr = 0x8F;
  d.FileName = fileName;
  d.FieldCount = 5;
  d.FieldSize = {8, 15, 15, 15, 17};
  d.ColumnWidth = {8, 14, 15, 15, 17};
  d.FieldKind = {KindDate, KindText, KindDictionary, KindDictionary, KindAmount};
  d.FieldDictionary = {nullptr, nullptr, &CustomersDictionary(), &itemDictionary, nullptr};
  d.FieldLabel = {Cp("Дата:"), Cp("Номер документа:"), Cp("Покупатель:"), Cp(itemLabel), Cp("Сумма:")};
  return d;
}

}  // namespace

uint32_t JournalDescriptor::RecordSize() const { return FieldOffset(FieldCount + 1); }

uint32_t JournalDescriptor::FieldOffset(int k) const {
  uint32_t offset = 0;
  for (int i = 0; i + 1 < k && i < FieldCount && i < 10; ++i) offset += FieldSize[static_cast<size_t>(i)];
  return offset;
}

const JournalDescriptor& SalesJournal() {
  static const JournalDescriptor d =
      Make("Закуплено товаров, услуг", "SELL1.BAS", GoodsDictionary(), "Товар(Услуга):");
  return d;
}

const JournalDescriptor& PaymentsJournal() {
  static const JournalDescriptor d =
      Make("Оплачено за товар, услугу", "SELL2.BAS", PaymentFormsDictionary(), "Форма оплаты:");
  return d;
}

}  // namespace debitor
