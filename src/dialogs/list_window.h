// What the two list windows (the dictionary window and the journal browser)
// share: the current row and its movement, the scroll bar with its thumb, the
// count line, the button row, the mapping of a key or press to an action, and
// the one loop that runs a list window over a small interface (its count, its
// rows, its buttons' and its own keys' answers).
#pragma once

#include <cstdint>
#include <string>

#include "console/input.h"
#include "dialogs/form.h"

namespace debitor {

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

// What a key or press means to a list window.
enum class ListAction : uint8_t {
  None,    // nothing of the window's own: a button highlighted, a key for the navigation or the window
  Redraw,  // a press made a shown row current
  Press,   // a button other than the last was pressed (ListEvent::Button)
  Exit,    // Esc, or the last button pressed
};

struct ListEvent {
  ListAction Action = ListAction::None;
  uint8_t Button = 0;  // for Press: the button, 1-based
  // The KeyCode the navigation takes: the event's own, or Up, Down, PgUp or
  // PgDn for a press on the scroll bar's arrows or its track.
  uint8_t Key = 0;
};

// The meaning of an input event: Esc exits, Enter presses the current button,
// Left and Right move the current button round the row.  A press (any
// button) on a list row that shows a record makes that row current; on the
// scroll bar it gives the key the navigation takes; on a button it makes the
// button current, or presses it when it already was.  Pressing the last
// button exits.
ListEvent MapListEvent(const InputEventRecord& event, const ListWindowView& view, uint8_t& currentButton,
                       ListPosition& position);

// The keys the loop itself takes (the buttons' and the navigation's); a list
// window's own keys are the others.
bool IsListCommand(uint8_t keyCode);

// Where a list window's parts lie, and their colours.
struct ListLayout {
  uint8_t WinAttr = 0;  // the count line's
  int CountCol = 0, CountRow = 0;
  int ListCol = 0, ListRow = 0, ListRows = 0;
  int FillRight = 0;  // the last column of the background box behind the list
  int ScrollCol = 0;
  uint8_t ListAttr = 0, ListSelAttr = 0;
  const ScreenPos* ButtonPos = nullptr;
  const char* const* ButtonCaptions = nullptr;  // CP866
  int ButtonCount = 0;
  int ButtonWidth = 9;
  uint8_t ButtonAttr = 0, ButtonSelAttr = 0;
};

// How a list window's answer to a step leaves the loop.
enum class ListStep : uint8_t {
  Stay,    // the loop goes on
  Redraw,  // the loop goes on with the list drawn again
  End,     // the loop ends (ListEnd::Ended)
};

// What a list window shows and does: the loop asks it.
class ListWindowUser {
 public:
  // Entries in the list.
  virtual int32_t Count() const = 0;
  // The row of entry `index` (below Count()); false when it could not be
  // read (row as given then).
  virtual bool RowText(int32_t index, std::string& row) = 0;
  // A row below the last entry.
  virtual void BlankRow(std::string& row) = 0;
  // Once a step, before a button acts: the current entry is read.
  virtual void ReadCurrent(int32_t index) = 0;
  // A button other than the last pressed.
  virtual ListStep Pressed(uint8_t button) = 0;
  // A key the loop does not take (IsListCommand false): its KeyCode (0 for
  // keys that have none, such as F1) and the whole key (scan code high).
  virtual ListStep OtherKey(uint8_t keyCode, uint16_t keyWord) = 0;

 protected:
  ~ListWindowUser() = default;
};

// Draws the count line, the rows from position.Top on (the current one in
// ListSelAttr, rows past the last entry as BlankRow) and the scroll bar;
// gives what a press is mapped against.  allRead := whether every row's
// entry could be read.
ListWindowView DrawListWindow(const ListLayout& layout, ListWindowUser& user, const ListPosition& position,
                              bool& allRead);

// How the loop ended.
enum class ListEnd : uint8_t {
  Exit,        // Esc or the last button
  Ended,       // the window's answer ended it
  Emptied,     // the list holds no entry after a step
  Unreadable,  // a row could not be read while drawing the list
};

// The list window's loop: draws the list, then each step the buttons with
// the current one highlighted, one input event, its action, the navigation
// (NavigateList), the window's own keys, the current entry read, the
// pressed button's answer, and the list drawn again when it moved.
ListEnd RunListWindow(const ListLayout& layout, ListWindowUser& user, ListPosition& position,
                      uint8_t& currentButton);

}  // namespace debitor
