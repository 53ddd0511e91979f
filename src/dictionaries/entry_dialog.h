// The dictionary's entry dialog: a small window with one 15-character text
// field, in which a new entry is typed or an existing one is changed, and the
// buttons "  Ввод данных  " and "     Выход     ".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen_pos.h"

namespace debitor {

struct DictionaryDescriptor;

// What the dialog shows, prepared from the dictionary's descriptor.
struct EntryDialogRecord {
  std::string DlgTitle;  // CP866: "Добавление записи." or "Изменение записи."
  uint8_t TitleCol = 0, TitleRow = 0;
  uint8_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  uint8_t Attr = 0, FrameAttr = 0;
  std::array<ScreenPos, 2> ButtonPos{};
  std::array<std::string, 2> ButtonCaptions{};  // CP866, 15 characters each
  uint8_t ButtonAttr = 0, ButtonSelAttr = 0;
  uint8_t FieldCol = 0, FieldRow = 0, FieldLength = 0;
  std::string Caption;  // CP866
  uint8_t CaptionCol = 0, CaptionRow = 0;
  uint8_t* Text = nullptr;  // FieldLength bytes, edited in place
  uint8_t DlgResult = 0;    // 1 confirmed, 2 the exit button, 27 Esc
  uint8_t DlgButton = 1;    // the current button
};

constexpr uint8_t kDialogConfirmed = 1;
constexpr uint8_t kDialogLeft = 2;
constexpr uint8_t kDialogEscaped = 27;

// The record for the dictionary, with an empty title, editing text.
EntryDialogRecord PrepareEntryDialog(const DictionaryDescriptor& dictionary, uint8_t* text);

// Runs the dialog on the record's text and sets DlgResult.  The screen is as
// before afterwards.
void EntryDialog(EntryDialogRecord& dialog);

}  // namespace debitor
