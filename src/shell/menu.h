// The main menu: a constant descriptor and the loop that draws it and takes
// the operator's choice.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace debitor {

struct MenuDescriptor {
  uint16_t Background;
  uint8_t TitleAttribute;
  std::string Title;
  uint8_t TitleColumn;
  uint8_t TitleRow;
  uint8_t ItemCount;
  std::array<std::string, 10> Items;
  std::array<uint8_t, 10> ItemColumns;
  std::array<uint8_t, 10> ItemRows;
  uint8_t TextAttribute;
  uint8_t ChosenTextAttribute;
  uint8_t FrameAttribute;
  uint8_t ChosenFrameAttribute;
  uint8_t ChosenItem;
};

// The main menu's values (texts in CP866), ChosenItem 1.
MenuDescriptor MainMenuDescriptor();

// Runs until an item is activated or Esc; the choice is left in ChosenItem.
void RunMenu(MenuDescriptor& menu);

}  // namespace debitor
