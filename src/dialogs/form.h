// The form engine: a modal data-entry window described completely by a
// FormDescriptor, with labelled fields of five kinds and a row of buttons.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace debitor {

struct DictionaryDescriptor;

enum FieldKind : uint8_t {
  KindText = 0,
  KindDate = 1,
  KindAmount = 2,
  KindPattern = 3,
  KindDictionary = 4,
};

struct ScreenPos {
  uint8_t col = 0;
  uint8_t row = 0;
};

struct FormDescriptor {
  std::string Title;  // CP866, up to 50 characters
  uint8_t TitleCol = 0, TitleRow = 0;
  uint8_t WinX1 = 0, WinY1 = 0, WinX2 = 0, WinY2 = 0;
  uint8_t WinAttr = 0;
  uint8_t FrameAttr = 0;
  uint8_t ButtonCount = 0;
  std::array<ScreenPos, 7> ButtonPos{};
  std::array<std::string, 7> ButtonCaptions{};  // CP866, up to 15 characters
  uint8_t ButtonAttr = 0;
  uint8_t ButtonSelAttr = 0;
  uint8_t FieldCount = 0;
  std::array<ScreenPos, 10> FieldPos{};
  std::array<FieldKind, 10> FieldKinds{};
  std::array<const DictionaryDescriptor*, 10> FieldDicts{};
  std::array<uint8_t, 10> FieldWidths{};
  std::array<std::string, 10> Labels{};  // CP866, up to 63 characters
  std::array<ScreenPos, 10> LabelPos{};
  uint8_t* DataBuffer = nullptr;
  uint8_t Result = 0;
  uint8_t StartField = 1;
};

void RunForm(FormDescriptor& form);

}  // namespace debitor
