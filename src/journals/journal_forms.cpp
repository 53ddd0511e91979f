/*
 * Turns a journal's descriptor into the form descriptors the browser runs. Geometry, colours and
 * fields are copied over, and the caller's buffer is attached as the one to edit; the builders
 * neither read nor fill it. Button captions stand in the order of the results kFormSave,
 * kFormClear and kFormLeave, so the two orders must change together.
 */
#include "journals/journal_forms.h"

#include "common/cp866.h"

namespace debitor {

namespace {

// A kind byte above KindDictionary falls back to plain text instead of being cast as it is.
FieldKind KindOf(uint8_t value) { return value <= KindDictionary ? static_cast<FieldKind>(value) : KindText; }

}  // namespace

FormDescriptor BuildEntryForm(const JournalDescriptor& j, uint8_t* record) {
  FormDescriptor f;
  f.Title.clear();
  f.TitleCol = j.FormTitleCol, f.TitleRow = j.FormTitleRow;
  f.WinX1 = j.FormX1, f.WinY1 = j.FormY1, f.WinX2 = j.FormX2, f.WinY2 = j.FormY2;
  f.WinAttr = j.FormAttr;
  f.FrameAttr = j.FormFrameAttr;
  f.ButtonCount = 3;
  f.StartField = 1;
  for (size_t b = 0; b < 3; ++b) f.ButtonPos[b] = j.FormButtonPos[b];
  f.ButtonCaptions[0] = Cp("  Ввод данных  ");
  f.ButtonCaptions[1] = Cp(" Очистить поля ");
  f.ButtonCaptions[2] = Cp("     Выход     ");
  f.ButtonAttr = j.FormButtonAttr, f.ButtonSelAttr = j.FormButtonSelAttr;
  f.FieldCount = j.FieldCount;
  for (size_t k = 0; k < j.FieldCount && k < kJournalMaxFields; ++k) {
    const JournalField& field = j.Fields[k];
    f.Fields[k] = {.Pos = field.Pos,
                   .Kind = KindOf(field.Kind),
                   .Width = field.Size,
                   .Dictionary = field.Dictionary,
                   .Label = field.Label.substr(0, 63),
                   .LabelPos = field.LabelPos};
  }
  f.DataBuffer = record;
  return f;
}

FormDescriptor BuildMaskForm(const JournalDescriptor& j, uint8_t* values) {
  FormDescriptor f;
  f.Title = Cp("Выберите значения полей для просмотра");
  f.TitleCol = j.MaskTitleCol, f.TitleRow = j.MaskTitleRow;
  f.WinX1 = j.MaskX1, f.WinY1 = j.MaskY1, f.WinX2 = j.MaskX2, f.WinY2 = j.MaskY2;
  f.WinAttr = j.MaskAttr;
  f.FrameAttr = j.MaskFrameAttr;
  f.ButtonCount = 3;
  f.StartField = 1;
  for (size_t b = 0; b < 3; ++b) f.ButtonPos[b] = j.MaskButtonPos[b];
  f.ButtonCaptions[0] = Cp(" Установ маски ");
  f.ButtonCaptions[1] = Cp(" Очистить поля ");
  f.ButtonCaptions[2] = Cp("     Выход     ");
  f.ButtonAttr = j.MaskButtonAttr, f.ButtonSelAttr = j.MaskButtonSelAttr;
  f.FieldCount = j.MaskFieldCount;
  for (size_t i = 0; i < j.MaskFieldCount && i < kJournalMaxMaskFields; ++i) {
    const MaskField& mask = j.MaskFields[i];
    const int c = mask.RecordField;
    // RecordField counts from 1, so 0 or a number past FieldCount names no field. The slot keeps
    // its defaults and the later fields keep their index i.
    if (c < 1 || c > j.FieldCount) continue;
    const JournalField& tested = j.Field(c);
    // A bound the operator does not type stays empty: it means no bound.
    const FieldKind kind = KindOf(tested.Kind);
    // Kind, width and dictionary come from the record field the mask names, so the typed value is
    // as wide as that field; position and label are the mask's own.
    f.Fields[i] = {.Pos = mask.Pos,
                   .Kind = kind == KindAmount ? KindOptionalAmount : kind,
                   .Width = tested.Size,
                   .Dictionary = tested.Dictionary,
                   .Label = mask.Label,
                   .LabelPos = mask.LabelPos};
  }
  f.DataBuffer = values;
  return f;
}

}  // namespace debitor
