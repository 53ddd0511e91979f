/*
 * Builds the descriptors of three dictionaries that differ only in their texts, text columns and
 * file names. Common sets the shared layout and colours, Make adds what differs, and each accessor
 * keeps its result for the life of the program.
 */
#include "dictionaries/dictionary_descriptor.h"

#include "common/cp866.h"

namespace debitor {

namespace {

// The values the three dictionaries share; each instance then sets its own texts.
DictionaryDescriptor Common() {
  DictionaryDescriptor d;
  d.WinX1 = 23, d.WinY1 = 1, d.WinX2 = 57, d.WinY2 = 24;
  d.WinAttr = 0x79;
  d.ButtonPos = {{{25, 21}, {36, 21}, {47, 21}, {25, 23}, {36, 23}, {47, 23}}};
  d.ButtonAttr = 0x9F, d.ButtonSelAttr = 0x4F;
  d.EntrySize = kDictionaryEntrySize;
  d.ListCol = 32, d.ListRow = 4, d.ListRows = 14;
  d.ListAttr = 0x9F, d.ListSelAttr = 0x4F;
  d.CountCol = 29, d.CountRow = 19;
  d.DlgTitleCol = 32, d.DlgTitleRow = 10;
  d.DlgX1 = 21, d.DlgY1 = 10, d.DlgX2 = 59, d.DlgY2 = 18;
  d.DlgAttr = 0x61, d.DlgFrameAttr = 0x61;
  d.DlgButtonPos = {{{24, 17}, {42, 17}}};
  d.DlgButtonAttr = 0x1F, d.DlgButtonSelAttr = 0x4F;
  d.DlgFieldCol = 40, d.DlgFieldRow = 13;
  d.DlgCaptionCol = 24, d.DlgCaptionRow = 13;
  return d;
}

// Column numbers are given by hand and must follow the text's length. The customers' title has 19
// characters and starts at 31, so it ends at 49, leaving 8 columns on either side within 23 to 57.
DictionaryDescriptor Make(const char* title, uint8_t titleCol, const char* fileName, const char* caption1,
                          uint8_t captionCol, const char* dlgCaption) {
  DictionaryDescriptor d = Common();
  d.Title = Cp(title);
  d.TitleCol = titleCol, d.TitleRow = 1;
  d.FileName = fileName;
  d.Caption1 = Cp(caption1);
  d.Caption1Col = captionCol, d.Caption1Row = 3;
  // The second caption line is a single blank for all three.
  d.Caption2.assign(1, ' ');
  d.Caption2Col = captionCol, d.Caption2Row = 4;
  d.DlgCaption = Cp(dlgCaption);
  return d;
}

}  // namespace

// Built on the first call and never destroyed before program exit, so a form field may keep a
// pointer to it.
const DictionaryDescriptor& CustomersDictionary() {
  // The entry field's label reads "Поставщик:" although the list holds customers.
  static const DictionaryDescriptor d =
      Make("Словарь Покупателей", 31, "salesmen.dic", "Покупатель", 36, "Поставщик:");
  return d;
}

const DictionaryDescriptor& GoodsDictionary() {
  static const DictionaryDescriptor d =
      Make("Словарь Товаров и Услуг", 29, "towar.dic", "Товар/Услуга", 34, "Товар/Услуга:");
  return d;
}

const DictionaryDescriptor& PaymentFormsDictionary() {
  static const DictionaryDescriptor d =
      Make("Словарь Форм оплаты.", 29, "form_opl.dic", "Форма оплаты", 34, "Форма оплаты:");
  return d;
}

}  // namespace debitor
