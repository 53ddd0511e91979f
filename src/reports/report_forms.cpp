#include "reports/report_forms.h"

#include "common/cp866.h"
#include "dictionaries/dictionary_descriptor.h"

namespace debitor {

namespace {

uint8_t AllCustomersFormData[kAllCustomersDataSize] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

uint8_t CustomerReportFormData[kCustomerReportDataSize] = {
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};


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
  f.FieldPos[0] = {42, 11};
  f.FieldPos[1] = {42, 13};
  f.FieldKinds[0] = KindDate;
  f.FieldKinds[1] = KindDate;
  f.FieldWidths[0] = 8;
  f.FieldWidths[1] = 8;
  f.Labels[0] = Cp("Даты от:");
  f.Labels[1] = Cp("до:");
  f.LabelPos[0] = {26, 11};
  f.LabelPos[1] = {26, 13};
  f.DataBuffer = AllCustomersFormData;
  f.StartField = 1;
  return f;
}

FormDescriptor MakeCustomerReportForm() {
  FormDescriptor f;
  f.Title = Cp("Выберите параметры отчета по Покупателю");
  f.TitleCol = 22, f.TitleRow = 7;
  f.WinX1 = 12, f.WinY1 = 6, f.WinX2 = 68, f.WinY2 = 19;
  f.WinAttr = 0x31;
  f.FrameAttr = 0x99;
  f.ButtonCount = 3;
  f.ButtonPos[0] = {15, 17};
  f.ButtonPos[1] = {33, 17};
  f.ButtonPos[2] = {51, 17};
  f.ButtonCaptions[0] = Cp(" Краткий отчет ");
  f.ButtonCaptions[1] = Cp(" Полный отчет  ");
  f.ButtonCaptions[2] = Cp("     Выход     ");
  f.ButtonAttr = 0x1F;
  f.ButtonSelAttr = 0x4F;
  f.FieldCount = 3;
  f.FieldPos[0] = {42, 10};
  f.FieldPos[1] = {42, 12};
  f.FieldPos[2] = {42, 14};
  f.FieldKinds[0] = KindDate;
  f.FieldKinds[1] = KindDate;
  f.FieldKinds[2] = KindDictionary;
  f.FieldDicts[2] = &CustomersDictionary();
  f.FieldWidths[0] = 8;
  f.FieldWidths[1] = 8;
  f.FieldWidths[2] = 15;
  f.Labels[0] = Cp("Даты от:");
  f.Labels[1] = Cp("до:");
  f.Labels[2] = Cp("Покупатель(F4):");
  f.LabelPos[0] = {22, 10};
  f.LabelPos[1] = {22, 12};
  f.LabelPos[2] = {22, 14};
  f.DataBuffer = CustomerReportFormData;
  f.StartField = 1;
  return f;
}

}  // namespace

FormDescriptor& AllCustomersForm() {
  static FormDescriptor form = MakeAllCustomersForm();
  return form;
}

FormDescriptor& CustomerReportForm() {
  static FormDescriptor form = MakeCustomerReportForm();
  return form;
}

}  // namespace debitor
