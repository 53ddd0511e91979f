/*
 * Describes the main menu as data and runs it. The drawing and the mouse test both derive each
 * item's box from the same columns, rows and text lengths, so a change to the descriptor moves
 * both together. RunMenu leaves the choice in the descriptor, which the program passes in again,
 * so the highlight stays on the last choice.
 */
#include "shell/menu.h"

#include "common/cp866.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/screen.h"

namespace debitor {

MenuDescriptor MainMenuDescriptor() {
  MenuDescriptor m{};
  m.Background = 0x9FB0;
  m.TitleAttribute = 0xF8;
  m.Title = Cp("Программа Тарвы по Учету Покупателей");
  m.TitleColumn = 21;
  m.TitleRow = 0;
  // The five items in a column, then the aging report and the exit side by
  // side on the last row, the two boxes as wide as one.
  m.ItemCount = 7;
  // The blanks are part of the layout: five texts of 40 characters at column 19 have frames from
  // 18 to 59. On the last row 20 characters at 19 and 18 at 41 give frames 18 to 39 and 40 to 59.
  // The lengths count CP866 bytes, one per column.
  m.Items = {Cp("     Внести запись о покупке товара     "),
             Cp("Внести запись о оплате купленного товара"),
             Cp("       Отчет по одному покупателю       "),
             Cp("     Отчетность по всем покупателям     "),
             Cp("              О программе               "),
             Cp("Анализ задолженности"),
             Cp("      Выход       ")};
  m.ItemColumns = {19, 19, 19, 19, 19, 19, 41};
  // A frame takes the rows above and below its text, so row 23 reaches row 24, the last of a
  // 25-row screen.
  m.ItemRows = {3, 7, 11, 15, 19, 23, 23};
  m.TextAttribute = 0x9F;
  m.ChosenTextAttribute = 0x4F;
  m.FrameAttribute = 0x9F;
  m.ChosenFrameAttribute = 0x4F;
  m.ChosenItem = 1;
  return m;
}

namespace {

void DrawItems(const MenuDescriptor& m) {
  // Items are numbered from 1, which leaves 0 free for "none" in ItemAt.
  for (int k = 1; k <= m.ItemCount; ++k) {
    const auto c = m.ItemColumns[k - 1];
    const auto r = m.ItemRows[k - 1];
    const auto n = static_cast<int>(m.Items[k - 1].size());
    const bool chosen = k == m.ChosenItem;
    WriteText(chosen ? m.ChosenTextAttribute : m.TextAttribute, c, r, m.Items[k - 1]);
    DrawFrame(chosen ? m.ChosenFrameAttribute : m.FrameAttribute, static_cast<uint16_t>(c - 1),
              static_cast<uint16_t>(r - 1), static_cast<uint16_t>(c + n), static_cast<uint16_t>(r + 1));
  }
}

// The first item whose frame, lines included, holds the cell; 0 when none.
int ItemAt(const MenuDescriptor& m, int x, int y) {
  for (int k = 1; k <= m.ItemCount; ++k) {
    const int c = m.ItemColumns[k - 1];
    const int r = m.ItemRows[k - 1];
    const int n = static_cast<int>(m.Items[k - 1].size());
    if (x >= c - 1 && x <= c + n && y >= r - 1 && y <= r + 1) return k;
  }
  return 0;
}

}  // namespace

void RunMenu(MenuDescriptor& m) {
  SetCursor(35, 35);
  ClearScreen(m.Background);
  FillBox(static_cast<uint8_t>(m.TitleAttribute >> 4), 0, m.TitleRow, 80, static_cast<uint16_t>(m.TitleRow + 1));
  WriteText(m.TitleAttribute, m.TitleColumn, m.TitleRow, m.Title);
  for (;;) {
    DrawItems(m);
    ShowMouse();
    WaitEvent();
    // The pointer is hidden while the items are redrawn.
    HideMouse();
    if (LastEvent().MouseButtons != 0) {
      if (LastEvent().MouseButtons != 1) continue;
      const int k = ItemAt(m, LastEvent().MouseX, LastEvent().MouseY);
      if (k == 0) continue;
      // A click on another item just highlights it; a click on the highlighted one activates it.
      if (k == m.ChosenItem) return;
      m.ChosenItem = static_cast<uint8_t>(k);
      continue;
    }
    switch (LastEvent().KeyCode) {
      case keys::kScanDown:
      case keys::kScanRight:
      case keys::kScanTab:
        // Wraps round: from item 7 down to 1, and below from 1 up to 7.
        m.ChosenItem = m.ChosenItem >= m.ItemCount ? 1 : static_cast<uint8_t>(m.ChosenItem + 1);
        break;
      case keys::kScanUp:
      case keys::kScanLeft:
        m.ChosenItem = m.ChosenItem <= 1 ? m.ItemCount : static_cast<uint8_t>(m.ChosenItem - 1);
        break;
      case keys::kCharEsc:
        // Esc chooses the last item, and the program's loop ends on that number, so the exit has
        // to stay last.
        m.ChosenItem = m.ItemCount;
        return;
      case keys::kCharEnter:
        return;
      default:
        break;
    }
  }
}

}  // namespace debitor
