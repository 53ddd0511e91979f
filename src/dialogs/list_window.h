// What the two list windows (the dictionary window and the journal browser)
// share: the current row and its movement, the scroll bar with its thumb, the
// count line, the button row, and the mapping of a key or press to an action.
#pragma once

#include <cstdint>

#include "dialogs/form.h"

namespace debitor {

// Actions every list window knows besides its buttons' numbers.
constexpr uint8_t kListNothing = 0;
constexpr uint8_t kListRedraw = 100;
constexpr uint8_t kListExit = 255;

// Which record is current: the one on row Cursor of a list whose first row
// shows record Top.
struct ListPosition {
  int32_t Top = 0;
  int32_t Cursor = 0;
  int32_t Current() const { return Top + Cursor; }
};

// Moves the current row by the key in keyCode: Ctrl+PgDn the last page (the
// row stays), Ctrl+PgUp the first page, Down and Up one, PgDn and PgUp `rows`
// times one.  Other keys do nothing.  True when Top or Cursor changed.
bool NavigateList(ListPosition& position, int32_t count, int rows, uint8_t keyCode);
void StepListDown(ListPosition& position, int32_t count, int rows);
void StepListUp(ListPosition& position);

// Makes record `index` current: on the last row, unless it is among the first
// rows - 1 records, when the list starts at the first record.
void ScrollListTo(ListPosition& position, int32_t index, int rows);

// The thumb's row: the row below the up arrow for the first record, the row
// above the down arrow for the last, in proportion between (rounded to the
// nearest, halves to even).
int ThumbRow(int listRow, int listRows, int32_t current, int32_t count);
// The bar in column col beside rows listRow .. listRow + listRows - 1: the
// track, the arrows at both ends and the thumb, all in attr.
void DrawScrollBar(uint8_t attr, int col, int listRow, int listRows, int thumbRow);

// "Всего показано:" and the count right-aligned in 8 characters and a blank,
// its first letter yellow on the window's background.
void DrawCountLine(uint8_t winAttr, int col, int row, int32_t count);

// The buttons' captions at their positions; highlighted (1-based) in selAttr,
// 0 for none.
void DrawButtonRow(const ScreenPos* positions, const char* const* captions, int count, uint8_t attr,
                   uint8_t selAttr, int highlighted);

// Where the window's list, scroll bar and buttons lie, as last drawn.
struct ListWindowView {
  int ListCol = 0;
  int ListRow = 0;
  int ShownRows = 0;  // rows that held a record at the last drawing
  int ScrollCol = 0;
  int ScrollTop = 0;
  int ScrollBottom = 0;
  int ThumbRow = 0;
  const ScreenPos* ButtonPos = nullptr;
  int ButtonCount = 0;
  int ButtonWidth = 9;
};

// The action of the last InputEvent: Esc exit, Enter the current button's
// number, Left and Right move the current button round the row.  A press
// (any button) on a list row that shows a record makes that row current
// (action kListRedraw); on the scroll bar it turns KeyCode into Up, Down, PgUp
// or PgDn for the navigation that follows; on a button it makes the button
// current, or presses it when it already was.  The last button's action is
// kListExit.
uint8_t MapListEvent(const ListWindowView& view, uint8_t& currentButton, ListPosition& position);

}  // namespace debitor
