/*
 * Draws a scrolling list with its count line, scroll bar and buttons, and runs the event loop over
 * it. RunListWindow has DrawListWindow paint the rows the ListWindowUser supplies, and keeps the
 * returned view so that MapListEvent can tell what a press landed on. The key that comes out goes
 * to NavigateList, which moves the ListPosition. The view describes the last drawing, so it must
 * be renewed whenever the list is drawn again. Position and current button belong to the caller
 * and keep their values when the loop ends.
 */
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

// Attribute in the high byte, character in the low one: 0xB0 in 0x9F becomes 0x9FB0.
uint16_t Cell(uint8_t ch, uint8_t attr) { return static_cast<uint16_t>(attr << 8 | ch); }

}  // namespace

// The cursor moves down the window first, and only on the last row does the list scroll. With 20
// records in 14 rows it ends at Top 6, Cursor 13, record 19; with 3 records the cursor stops at 2.
// Current() thus never steps beyond count - 1.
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
  // Cursor is left alone: with 20 records in 14 rows, Cursor 3 lands on record 9, not on the last.
  // A list shorter than the window keeps Top at 0.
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
    // Single steps stop by themselves at the ends. From Top 0, Cursor 0 with 20 records in 14
    // rows, 13 steps move the cursor and the last one scrolls, giving record 14.
    for (int i = 0; i < rows; ++i) StepListDown(p, count, rows);
  } else if (keyCode == keys::kScanPgUp) {
    for (int i = 0; i < rows; ++i) StepListUp(p);
  }
  return p.Top != before.Top || p.Cursor != before.Cursor;
}

// In 14 rows, record 20 gives Top 7, Cursor 13, and record 5 gives Top 0, Cursor 5.
void ScrollListTo(ListPosition& p, int32_t index, int rows) {
  p.Top = std::max<int32_t>(0, index - (rows - 1));
  p.Cursor = index - p.Top;
}

int ThumbRow(int listRow, int listRows, int32_t current, int32_t count) {
  // Also keeps the division below from having a divisor of 0.
  if (count <= 1) return listRow + 1;
  // The thumb travels listRows - 3 rows: the column less two arrows, less its own row. For a list
  // at row 4 with 14 rows and 20 records, record 0 gives row 5 and record 19 row 16, just above
  // the arrow at 17. With 23 records, record 1 falls at 0.5 and rounds to 0, record 3 at 1.5 and
  // rounds to 2.
  double step = static_cast<double>(current) * (listRows - 3) / static_cast<double>(count - 1);
  // The default rounding mode rounds halves to even.
  return listRow + 1 + static_cast<int>(std::nearbyint(step));
}

void DrawScrollBar(uint8_t attr, int col, int listRow, int listRows, int thumbRow) {
  const auto c = static_cast<uint16_t>(col);
  for (int row = listRow + 1; row <= listRow + listRows - 2; ++row) PutCell(Cell(kTrack, attr), c, static_cast<uint16_t>(row));
  PutCell(Cell(kUpArrow, attr), c, static_cast<uint16_t>(listRow));
  PutCell(Cell(kDownArrow, attr), c, static_cast<uint16_t>(listRow + listRows - 1));
  // The thumb comes after the track, since it stands on one of the track's cells.
  PutCell(Cell(kThumb, attr), c, static_cast<uint16_t>(thumbRow));
}

void DrawCountLine(uint8_t winAttr, int col, int row, int32_t count) {
  static const std::string stored = Cp("Всего показано:  12345678");
  PString line(stored);
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%8ld ", static_cast<long>(count));
  // Up to 8 digits make 9 characters with the blank. A ninth digit takes the blank's place, and
  // the upper bound cuts anything longer; the lower bound covers a negative result from snprintf.
  PutAfterColon(line, digits, static_cast<uint16_t>(std::clamp(n, 0, 9)));
  WriteText(winAttr, static_cast<uint16_t>(col), static_cast<uint16_t>(row), line.View());
  // Keeps the background and replaces the text colour, 0x79 becoming 0x7E. It must follow
  // WriteText, which gives the whole line winAttr.
  SetCellAttribute(static_cast<uint16_t>(col), static_cast<uint16_t>(row), static_cast<uint8_t>((winAttr & 0xF0) | 0x0E));
}

void DrawButtonRow(const ScreenPos* positions, const char* const* captions, int count, uint8_t attr,
                   uint8_t selAttr, int highlighted) {
  for (int k = 1; k <= count; ++k)
    WriteText(k == highlighted ? selAttr : attr, positions[k - 1].col, positions[k - 1].row, captions[k - 1]);
}

ListEvent MapListEvent(const InputEventRecord& event, const ListWindowView& v, uint8_t& currentButton,
                       ListPosition& position) {
  ListEvent e;
  e.Key = event.KeyCode;
  const int buttons = v.ButtonCount;
  const auto press = [&e](int button) {
    e.Action = ListAction::Press;
    e.Button = static_cast<uint8_t>(button);
  };
  if (e.Key == keys::kCharEsc) {
    e.Action = ListAction::Exit;
  } else if (e.Key == keys::kCharEnter) {
    press(currentButton);
  } else if (e.Key == keys::kScanLeft) {
    currentButton = static_cast<uint8_t>(currentButton <= 1 ? buttons : currentButton - 1);
  } else if (e.Key == keys::kScanRight) {
    currentButton = static_cast<uint8_t>(currentButton >= buttons ? 1 : currentButton + 1);
  }

  // The mouse is looked at only when no key has already settled the action.
  if (event.MouseButtons != 0 && e.Action == ListAction::None) {
    const int x = event.MouseX, y = event.MouseY;
    // Bounded by the rows that held a record, so a press on a blank row cannot put Cursor beyond
    // the last entry.
    if (x >= v.ListCol && x < v.ScrollCol && y >= v.ListRow && y < v.ListRow + v.ShownRows) {
      position.Cursor = y - v.ListRow;
      e.Action = ListAction::Redraw;
    } else if (x == v.ScrollCol && y >= v.ScrollTop && y <= v.ScrollBottom) {
      // The action stays None and only the key changes, so NavigateList does the moving. A press
      // on the thumb itself changes nothing.
      if (y == v.ScrollTop) e.Key = keys::kScanUp;
      else if (y == v.ScrollBottom) e.Key = keys::kScanDown;
      else if (y < v.ThumbRow) e.Key = keys::kScanPgUp;
      else if (y > v.ThumbRow) e.Key = keys::kScanPgDn;
    } else {
      for (int k = 1; k <= buttons; ++k) {
        const ScreenPos& at = v.ButtonPos[k - 1];
        if (y == at.row && x >= at.col && x <= at.col + v.ButtonWidth - 1) {
          if (k == currentButton) press(k);
          else currentButton = static_cast<uint8_t>(k);
          break;
        }
      }
    }
  }
  // Done last so that Enter and the mouse are treated alike: with 6 buttons, pressing the sixth
  // becomes Exit, and Pressed is never called for it.
  if (e.Action == ListAction::Press && buttons > 0 && e.Button == buttons) {
    e.Action = ListAction::Exit;
    e.Button = 0;
  }
  return e;
}

bool IsListCommand(uint8_t keyCode) {
  // Must list the keys MapListEvent and NavigateList act on. One missing here would also be passed
  // to OtherKey and act twice.
  static constexpr uint8_t kCommands[] = {keys::kCharEnter,   keys::kCharEsc,     keys::kScanUp,       keys::kScanPgUp,
                                          keys::kScanLeft,    keys::kScanRight,   keys::kScanDown,     keys::kScanPgDn,
                                          keys::kScanCtrlPgDn, keys::kScanCtrlPgUp};
  for (uint8_t c : kCommands)
    if (keyCode == c) return true;
  return false;
}

ListWindowView DrawListWindow(const ListLayout& l, ListWindowUser& user, const ListPosition& position,
                              bool& allRead) {
  const int32_t count = user.Count();
  DrawCountLine(l.WinAttr, l.CountCol, l.CountRow, count);
  FillBox(static_cast<uint8_t>(l.ListAttr >> 4), static_cast<uint16_t>(l.ListCol - 1), static_cast<uint16_t>(l.ListRow),
          static_cast<uint16_t>(l.FillRight), static_cast<uint16_t>(l.ListRow + l.ListRows));
  allRead = true;
  std::string row;
  int shown = 0;
  for (int i = 0; i < l.ListRows; ++i) {
    uint8_t attr = l.ListAttr;
    if (position.Top + i < count) {
      // An unreadable row does not stop the drawing; the caller learns of it from allRead once the
      // window is complete.
      if (!user.RowText(position.Top + i, row)) allRead = false;
      if (i == position.Cursor) attr = l.ListSelAttr;
      // Rows with records run without gaps from the top, so the last such i + 1 is their number.
      shown = i + 1;
    } else {
      user.BlankRow(row);
    }
    WriteText(attr, static_cast<uint16_t>(l.ListCol), static_cast<uint16_t>(l.ListRow + i), row);
  }

  ListWindowView v;
  v.ListCol = l.ListCol;
  v.ListRow = l.ListRow;
  v.ShownRows = shown;
  v.ScrollCol = l.ScrollCol;
  v.ScrollTop = l.ListRow;
  v.ScrollBottom = l.ListRow + l.ListRows - 1;
  v.ThumbRow = ThumbRow(l.ListRow, l.ListRows, position.Current(), count);
  v.ButtonPos = l.ButtonPos;
  v.ButtonCount = l.ButtonCount;
  v.ButtonWidth = l.ButtonWidth;
  DrawScrollBar(l.ListAttr, v.ScrollCol, l.ListRow, l.ListRows, v.ThumbRow);
  return v;
}

ListEnd RunListWindow(const ListLayout& l, ListWindowUser& user, ListPosition& position, uint8_t& currentButton) {
  bool allRead = true;
  ListWindowView view = DrawListWindow(l, user, position, allRead);
  if (!allRead) return ListEnd::Unreadable;
  for (;;) {
    DrawButtonRow(l.ButtonPos, l.ButtonCaptions, l.ButtonCount, l.ButtonAttr, l.ButtonSelAttr, currentButton);
    ShowMouse();
    const InputEventRecord event = WaitEvent();
    HideMouse();
    DrawButtonRow(l.ButtonPos, l.ButtonCaptions, l.ButtonCount, l.ButtonAttr, l.ButtonSelAttr, 0);
    const ListEvent e = MapListEvent(event, view, currentButton, position);
    bool redraw = e.Action == ListAction::Redraw;
    ListStep step = ListStep::Stay;
    // KeyWord is tested rather than the key code, because keys such as F1 have code 0 and must
    // still reach the window.
    if (event.KeyWord != 0 && !IsListCommand(e.Key)) step = user.OtherKey(e.Key, event.KeyWord);
    if (step == ListStep::End) return ListEnd::Ended;
    if (step == ListStep::Redraw) redraw = true;
    // Count() is asked afresh, as OtherKey may have changed the list.
    if (NavigateList(position, user.Count(), l.ListRows, e.Key)) redraw = true;
    // Comes after the navigation and before Pressed, so a button acts on the entry that is current
    // now.
    user.ReadCurrent(position.Current());
    // A step that moved the list is no button's (the navigation keys are no
    // presses).
    if (e.Action == ListAction::Press && !redraw) step = user.Pressed(e.Button);
    if (step == ListStep::End) return ListEnd::Ended;
    // Tested before the redraw, so a list emptied by this step ends the loop instead of being
    // drawn without entries.
    if (user.Count() == 0) return ListEnd::Emptied;
    if (redraw || step == ListStep::Redraw) {
      view = DrawListWindow(l, user, position, allRead);
      if (!allRead) return ListEnd::Unreadable;
    }
    // Tested last: the entry has been read even on the leaving step, and Ended, Emptied and
    // Unreadable take precedence over Exit.
    if (e.Action == ListAction::Exit) return ListEnd::Exit;
  }
}

}  // namespace debitor
