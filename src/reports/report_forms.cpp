/*
 * Builds the dialog forms, each once at the first call of its accessor, which returns the same
 * object from then on. Every form points at a static byte buffer in which its fields lie one after
 * another without separators, so the field widths must add up to the buffer's size. Callers work
 * on the shared descriptor and buffer in place, which is how typed values last from one showing to
 * the next.
 */
#include "reports/report_forms.h"

#include "common/cp866.h"
#include "dictionaries/dictionary_descriptor.h"
#include "reports/firm_name.h"

namespace debitor {

namespace {

uint8_t AllCustomersFormData[kAllCustomersDataSize] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Two dates of 8 bytes and the customer's 15 make 31; the customer starts at byte 16.
uint8_t CustomerReportFormData[kCustomerReportDataSize] = {
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// The date takes bytes 0..7, the bounds 8..35 and the age 36..39. The starting bounds are 12
// characters long, so 16 blanks pad them to 28.
uint8_t AgingFormData[kAgingDataSize] = {
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',                                  // the date
    '3', '0', ',', '6', '0', ',', '9', '0', ',', '1', '8', '0', ' ', ' ', ' ', ' ',  // the bounds ...
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',                      // ... 28 bytes
    ' ', ' ', ' ', ' '};                                                   // the age

FormDescriptor MakeAllCustomersForm() {
  FormDescriptor f;
  f.Title = Cp("Выберите параметры отчета по Покупателям");
  f.TitleCol = 19, f.TitleRow = 8;
  f.WinX1 = 17, f.WinY1 = 7, f.WinX2 = 60, f.WinY2 = 18;
  f.WinAttr = 0x31;
  f.FrameAttr = 0x99;
  f.ButtonCount = 2;
  f.ButtonPos[0] = {22, 16};
  f.ButtonPos[1] = {42, 16};
  f.ButtonCaptions[0] = Cp(" Сформировать ");
  f.ButtonCaptions[1] = Cp("     Выход    ");
  f.ButtonAttr = 0x1F;
  f.ButtonSelAttr = 0x4F;
  f.FieldCount = 2;
  f.Fields[0] = {.Pos = {42, 11}, .Kind = KindDate, .Width = 8, .Label = Cp("Даты от:"), .LabelPos = {26, 11}};
  f.Fields[1] = {.Pos = {42, 13}, .Kind = KindDate, .Width = 8, .Label = Cp("до:"), .LabelPos = {26, 13}};
  f.DataBuffer = AllCustomersFormData;
  // Fields are counted from one here, while the Fields array counts from zero: 1 is Fields[0].
  f.StartField = 1;
  return f;
}

FormDescriptor MakeCustomerReportForm() {
  FormDescriptor f;
  f.Title = Cp("Выберите параметры отчета по Покупателю");
  f.TitleCol = 22, f.TitleRow = 7;
  // Four buttons of 15 characters, two apart, inside the frame.
  f.WinX1 = 5, f.WinY1 = 6, f.WinX2 = 75, f.WinY2 = 19;
  f.WinAttr = 0x31;
  f.FrameAttr = 0x99;
  f.ButtonCount = 4;
  // Each column is the one before plus 17, a caption and its gap. The last caption covers columns
  // 58..72, short of the window's edge at 75.
  f.ButtonPos[0] = {7, 17};
  f.ButtonPos[1] = {24, 17};
  f.ButtonPos[2] = {41, 17};
  f.ButtonPos[3] = {58, 17};
  // The order of the captions is tied to Result: the customer report's dialog takes 1 as the short
  // report, 2 as the full one and kStatementButton (3) as the statement. Moving a caption means
  // changing those values with it.
  f.ButtonCaptions[0] = Cp(" Краткий отчет ");
  f.ButtonCaptions[1] = Cp(" Полный отчет  ");
  f.ButtonCaptions[2] = Cp("  Акт сверки   ");
  f.ButtonCaptions[3] = Cp("     Выход     ");
  f.ButtonAttr = 0x1F;
  f.ButtonSelAttr = 0x4F;
  f.FieldCount = 3;
  f.Fields[0] = {.Pos = {42, 10}, .Kind = KindDate, .Width = 8, .Label = Cp("Даты от:"), .LabelPos = {22, 10}};
  f.Fields[1] = {.Pos = {42, 12}, .Kind = KindDate, .Width = 8, .Label = Cp("до:"), .LabelPos = {22, 12}};
  // This is the field kCustomerReportCustomerField (3) names. Its width must stay at the 15 bytes
  // that the reports take as the customer.
  f.Fields[2] = {.Pos = {42, 14},
                 .Kind = KindDictionary,
                 .Width = 15,
                 .Dictionary = &CustomersDictionary(),
                 .Label = Cp("Покупатель(F4):"),
                 .LabelPos = {22, 14}};
  f.DataBuffer = CustomerReportFormData;
  f.StartField = 1;
  return f;
}

FormDescriptor MakeAgingForm() {
  FormDescriptor f;
  f.Title = Cp("Выберите параметры анализа задолженности");
  f.TitleCol = 20, f.TitleRow = 7;
  f.WinX1 = 10, f.WinY1 = 6, f.WinX2 = 69, f.WinY2 = 19;
  f.WinAttr = 0x31;
  f.FrameAttr = 0x99;
  f.ButtonCount = 2;
  f.ButtonPos[0] = {20, 17};
  f.ButtonPos[1] = {44, 17};
  f.ButtonCaptions[0] = Cp(" Сформировать ");
  f.ButtonCaptions[1] = Cp("     Выход    ");
  f.ButtonAttr = 0x1F;
  f.ButtonSelAttr = 0x4F;
  f.FieldCount = 3;
  // The three widths are the constants that kAgingDataSize adds up, so a change of one resizes the
  // buffer too, but the initial bytes above must then be laid out again.
  f.Fields[0] = {.Pos = {38, 10}, .Kind = KindDate, .Width = kAgingDateWidth, .Label = Cp("На дату:"), .LabelPos = {13, 10}};
  f.Fields[1] = {.Pos = {38, 12},
                 .Kind = KindText,
                 .Width = kAgingBoundsWidth,
                 .Label = Cp("Сроки, дней:"),
                 .LabelPos = {13, 12}};
  f.Fields[2] = {.Pos = {38, 14},
                 .Kind = KindText,
                 .Width = kAgingOverWidth,
                 .Label = Cp("Только старше, дней:"),
                 .LabelPos = {13, 14}};
  f.DataBuffer = AgingFormData;
  f.StartField = 1;
  return f;
}

// Starts as zero bytes, not blanks; the customer report's dialog fills all of it with the kept
// name, padded with blanks, before it runs the form.
uint8_t FirmFormData[kFirmNameWidth];

FormDescriptor MakeFirmForm() {
  FormDescriptor f;
  f.Title = Cp("Наименование нашей фирмы");
  f.TitleCol = 28, f.TitleRow = 9;
  f.WinX1 = 14, f.WinY1 = 8, f.WinX2 = 66, f.WinY2 = 15;
  f.WinAttr = 0x31;
  f.FrameAttr = 0x99;
  f.ButtonCount = 2;
  f.ButtonPos[0] = {22, 13};
  f.ButtonPos[1] = {43, 13};
  // The first button is the one that confirms: the dialog keeps the name only when Result is 1.
  f.ButtonCaptions[0] = Cp("   Записать    ");
  f.ButtonCaptions[1] = Cp("    Отмена     ");
  f.ButtonAttr = 0x1F;
  f.ButtonSelAttr = 0x4F;
  f.FieldCount = 1;
  // The field covers columns 23..62, so a wider kFirmNameWidth soon meets the window's edge at 66.
  f.Fields[0] = {.Pos = {23, 11}, .Kind = KindText, .Width = kFirmNameWidth, .Label = Cp("Фирма:"), .LabelPos = {16, 11}};
  f.DataBuffer = FirmFormData;
  f.StartField = 1;
  return f;
}

}  // namespace

FormDescriptor& FirmForm() {
  static FormDescriptor form = MakeFirmForm();
  return form;
}

FormDescriptor& AgingForm() {
  static FormDescriptor form = MakeAgingForm();
  return form;
}

FormDescriptor& AllCustomersForm() {
  static FormDescriptor form = MakeAllCustomersForm();
  return form;
}

FormDescriptor& CustomerReportForm() {
  // Building at the first call also puts off the call of CustomersDictionary() until the form is
  // wanted.
  static FormDescriptor form = MakeCustomerReportForm();
  return form;
}

}  // namespace debitor
