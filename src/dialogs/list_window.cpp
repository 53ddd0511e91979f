#include "dialogs/list_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "common/cp866.h"
#include "common/pstring.h"
#include "common/strings.h"
#include "console/input.h"
#include "console/screen.h"
#include "console/keys.h"

namespace debitor {

namespace {

constexpr uint8_t kTrack = 0xB0;
constexpr uint8_t kUpArrow = 0x18;
constexpr uint8_t kDownArrow = 0x19;
constexpr uint8_t kThumb = 0xDB;

uint16_t Cell(uint8_t ch, uint8_t attr) { return static_cast<uint16_t>(attr << 8 | ch); }

}  // namespace

void StepListDown(ListPosition& p, int32_t count, int rows) {
  if (p.Cursor + 1 < rows && p.Top + p.Cursor + 1 < count) ++p.Cursor;
  else if (p.Top + rows < count) ++p.Top;
}

void StepListUp(ListPosition& p) {
  if (p.Cursor > 0) --p.Cursor;
  else if (p.Top > 0) --p.Top;
}

bool NavigateList(ListPosition& p, int32_t count, int rows, uint8_t keyCode) {
  const ListPosition before = p;
  if (keyCode == keys::kScanCtrlPgDn) {
    p.Top = std::max<int32_t>(0, count - rows);
  } else if (keyCode == keys::kScanCtrlPgUp) {
    p.Top = 0;
    p.Cursor = 0;
  } else if (keyCode == keys::kScanDown) {
    StepListDown(p, count, rows);
  } else if (keyCode == keys::kScanUp) {
    StepListUp(p);
  } else if (keyCode == keys::kScanPgDn) {
    for (int i = 0; i < rows; ++i) StepListDown(p, count, rows);
  } else if (keyCode == keys::kScanPgUp) {
    for (int i = 0; i < rows; ++i) StepListUp(p);
  }
  return p.Top != before.Top || p.Cursor != before.Cursor;
}

void ScrollListTo(ListPosition& p, int32_t index, int rows) {
  p.Top = std::max<int32_t>(0, index - (rows - 1));
  p.Cursor = index - p.Top;
}

int ThumbRow(int listRow, int listRows, int32_t current, int32_t count) {
  if (count <= 1) return listRow + 1;
  double step = static_cast<double>(current) * (listRows - 3) / static_cast<double>(count - 1);
  // The default rounding mode rounds halves to even.
  return listRow + 1 + static_cast<int>(std::nearbyint(step));
}

void DrawScrollBar(uint8_t attr, int col, int listRow, int listRows, int thumbRow) {
  const auto c = static_cast<uint16_t>(col);
  for (int row = listRow + 1; row <= listRow + listRows - 2; ++row) PutCell(Cell(kTrack, attr), c, static_cast<uint16_t>(row));
  PutCell(Cell(kUpArrow, attr), c, static_cast<uint16_t>(listRow));
  PutCell(Cell(kDownArrow, attr), c, static_cast<uint16_t>(listRow + listRows - 1));
  PutCell(Cell(kThumb, attr), c, static_cast<uint16_t>(thumbRow));
}

void DrawCountLine(uint8_t winAttr, int col, int row, int32_t count) {
  static const std::string stored = Cp("Всего показано:  12345678");
  PString line(stored);
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%8ld ", static_cast<long>(count));
  PutAfterColon(line, digits, static_cast<uint16_t>(std::clamp(n, 0, 9)));
  WriteText(winAttr, static_cast<uint16_t>(col), static_cast<uint16_t>(row), line.View());
  SetCellAttribute(static_cast<uint16_t>(col), static_cast<uint16_t>(row), static_cast<uint8_t>((winAttr & 0xF0) | 0x0E));
}

void DrawButtonRow(const ScreenPos* positions, const char* const* captions, int count, uint8_t attr,
                   uint8_t selAttr, int highlighted) {
  for (int k = 1; k <= count; ++k)
    WriteText(k == highlighted ? selAttr : attr, positions[k - 1].col, positions[k - 1].row, captions[k - 1]);
}

uint8_t MapListEvent(const ListWindowView& v, uint8_t& currentButton, ListPosition& position) {
  uint8_t action = kListNothing;
  const int buttons = v.ButtonCount;
  const uint8_t key = InputEvent.KeyCode;
  if (key == keys::kCharEsc) {
    action = kListExit;
  } else if (key == keys::kCharEnter) {
    action = currentButton;
  } else if (key == keys::kScanLeft) {
    currentButton = static_cast<uint8_t>(currentButton <= 1 ? buttons : currentButton - 1);
  } else if (key == keys::kScanRight) {
    currentButton = static_cast<uint8_t>(currentButton >= buttons ? 1 : currentButton + 1);
  }

  if (InputEvent.MouseButtons != 0 && action == kListNothing) {
    const int x = InputEvent.MouseX, y = InputEvent.MouseY;
    if (x >= v.ListCol && x < v.ScrollCol && y >= v.ListRow && y < v.ListRow + v.ShownRows) {
      position.Cursor = y - v.ListRow;
      action = kListRedraw;
    } else if (x == v.ScrollCol && y >= v.ScrollTop && y <= v.ScrollBottom) {
      if (y == v.ScrollTop) InputEvent.KeyCode = keys::kScanUp;
      else if (y == v.ScrollBottom) InputEvent.KeyCode = keys::kScanDown;
      else if (y < v.ThumbRow) InputEvent.KeyCode = keys::kScanPgUp;
      else if (y > v.ThumbRow) InputEvent.KeyCode = keys::kScanPgDn;
    } else {
      for (int k = 1; k <= buttons; ++k) {
        const ScreenPos& at = v.ButtonPos[k - 1];
        if (y == at.row && x >= at.col && x <= at.col + v.ButtonWidth - 1) {
          if (k == currentButton) action = static_cast<uint8_t>(k);
          else currentButton = static_cast<uint8_t>(k);
          break;
        }
      }
    }
  }
  if (buttons > 0 && action == buttons) action = kListExit;
  return action;
}

}  // namespace debitor
