// The three word lists (customers, goods and services, payment forms): one
// constant descriptor each, from which the dictionary window, its entry dialog
// and its printout take every position, attribute, caption and the file name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen_pos.h"
#include "ledger/records.h"

namespace debitor {

struct DictionaryDescriptor {
  std::string Title;  // CP866, up to 50 characters
  uint8_t TitleCol = 0, TitleRow = 0;
  uint8_t WinX1 = 0, WinY1 = 0, WinX2 = 0, WinY2 = 0;
  uint8_t WinAttr = 0;
  // choose, delete, edit, add, print, exit
  std::array<ScreenPos, 6> ButtonPos{};
  uint8_t ButtonAttr = 0, ButtonSelAttr = 0;
  std::string FileName;  // up to 16 characters, in the current directory
  uint8_t EntrySize = kDictionaryEntrySize;
  uint8_t ListCol = 0, ListRow = 0, ListRows = 0;
  uint8_t ListAttr = 0, ListSelAttr = 0;
  uint8_t CountCol = 0, CountRow = 0;
  std::string Caption1, Caption2;  // CP866, up to 32 characters each
  uint8_t Caption1Col = 0, Caption1Row = 0, Caption2Col = 0, Caption2Row = 0;
  uint8_t DlgTitleCol = 0, DlgTitleRow = 0;
  uint8_t DlgX1 = 0, DlgY1 = 0, DlgX2 = 0, DlgY2 = 0;
  uint8_t DlgAttr = 0, DlgFrameAttr = 0;
  std::array<ScreenPos, 2> DlgButtonPos{};
  uint8_t DlgButtonAttr = 0, DlgButtonSelAttr = 0;
  uint8_t DlgFieldCol = 0, DlgFieldRow = 0;
  std::string DlgCaption;  // CP866, up to 64 characters
  uint8_t DlgCaptionCol = 0, DlgCaptionRow = 0;
};

// The instances, built once on first use (their texts become CP866 then).
const DictionaryDescriptor& CustomersDictionary();
const DictionaryDescriptor& GoodsDictionary();
const DictionaryDescriptor& PaymentFormsDictionary();

}  // namespace debitor
