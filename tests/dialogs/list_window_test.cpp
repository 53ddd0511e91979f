// The pieces the list windows share: navigation, the thumb rule, the scroll
// bar and count line, and the mapping of keys and presses to actions.
#include "dialogs/list_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

// One walk through a list: the keys are played in order from start, and changed tells whether at
// least one of them moved the position.
struct NavCase {
  const char* name;
  // Top is the first record shown and Cursor the row within the page, so {7, 12} stands for record
  // 7 + 12 = 19.
  ListPosition start;
  std::vector<KeyStroke> keys;
  ListPosition want;
  bool changed;
};

// 20 records in 13 rows.
TEST(ListNavigation, TwentyRecordsInThirteenRows) {
  // The last page starts at 20 - 13 = 7, so Top stops there. PgDn moves the record by 13 and
  // scrolls just far enough to show it: 0 becomes 13, shown as {1, 12}, and 15 would become 28 but
  // stops at 19. PgUp mirrors this, with 19 - 13 = 6 shown as {6, 0}. Ctrl+PgDn keeps the cursor
  // row, while Ctrl+PgUp goes to the first record.
  const NavCase cases[] = {
      {"Ctrl+PgDn keeps the row", {0, 4}, {keys::kCtrlPgDn}, {7, 4}, true},
      {"Ctrl+PgDn on the last page changes nothing", {7, 4}, {keys::kCtrlPgDn}, {7, 4}, false},
      {"Ctrl+PgUp", {7, 4}, {keys::kCtrlPgUp}, {0, 0}, true},
      {"Down within the page", {0, 3}, {keys::kDown}, {0, 4}, true},
      {"Down on the last row scrolls", {0, 12}, {keys::kDown}, {1, 12}, true},
      {"Down stops with record 19 on the last row", {7, 12}, {keys::kDown}, {7, 12}, false},
      {"Up on the first row scrolls back", {3, 0}, {keys::kUp}, {2, 0}, true},
      {"Up at the first record", {0, 0}, {keys::kUp}, {0, 0}, false},
      {"PgDn moves 13 records", {0, 0}, {keys::kPgDn}, {1, 12}, true},
      {"PgDn from record 5", {0, 5}, {keys::kPgDn}, {6, 12}, true},
      {"PgDn near the end stops at record 19", {5, 10}, {keys::kPgDn}, {7, 12}, true},
      {"PgUp moves 13 records back", {7, 12}, {keys::kPgUp}, {6, 0}, true},
      {"PgUp from the first page", {0, 8}, {keys::kPgUp}, {0, 0}, true},
      {"Down through the whole list", {0, 0}, std::vector<KeyStroke>(25, keys::kDown), {7, 12}, true},
      {"a key that does not move", {2, 2}, {keys::kEnter}, {2, 2}, false},
  };
  for (const NavCase& c : cases) {
    ListPosition p = c.start;
    bool changed = false;
    for (KeyStroke k : c.keys) {
      uint8_t code = KeyCodeOf(k.Word());
      // The call must stand left of the ||. With changed first, the keys after the first move
      // would be skipped. In the case of 25 Downs, 19 reach the last record and the other six
      // report no change, yet changed stays true.
      changed = NavigateList(p, 20, 13, code) || changed;
    }
    EXPECT_EQ(p.Top, c.want.Top) << c.name;
    EXPECT_EQ(p.Cursor, c.want.Cursor) << c.name;
    EXPECT_EQ(changed, c.changed) << c.name;
  }
}

TEST(ListNavigation, ShortListsAndScrollingTo) {
  ListPosition p;
  // Three records fit on one page, so the last page is already shown and there is nothing to
  // change.
  EXPECT_FALSE(NavigateList(p, 3, 13, keys::kScanCtrlPgDn));
  // 0 + 13 is past the end and stops at the last record, 2.
  EXPECT_TRUE(NavigateList(p, 3, 13, keys::kScanPgDn));
  EXPECT_EQ(p.Current(), 2);
  EXPECT_FALSE(NavigateList(p, 0, 13, keys::kScanDown) && p.Current() != 2);

  const struct {
    int32_t index;
    ListPosition want;
  } to[] = {{0, {0, 0}}, {11, {0, 11}}, {12, {0, 12}}, {13, {1, 12}}, {19, {7, 12}}};
  // The position is carried from one target to the next, not reset. Once a target passes row 12 it
  // is shown on the last row, so 19 gives Top 19 - 12 = 7.
  for (const auto& t : to) {
    ScrollListTo(p, t.index, 13);
    EXPECT_EQ(p.Top, t.want.Top) << t.index;
    EXPECT_EQ(p.Cursor, t.want.Cursor) << t.index;
  }
}

// The thumb moves between the arrows, so 13 rows leave 11 for it and 10 steps. Record 5 of 21
// gives 5 x 10 / 20 = 2.5, and a half goes to the even number, 2, counted from row 6: row 8. With
// 14 rows there are 11 steps, and 5.5 goes to 6. One record or none would make the divisor zero or
// negative, so the thumb rests on the first row of the track.
TEST(ListThumb, RowsOfTheJournalAndTheDictionaryExamples) {
  const struct {
    int listRow, listRows;
    int32_t current, count;
    int row;
  } cases[] = {
      {5, 13, 0, 1, 6},    // journal: one record
      {5, 13, 5, 11, 11},  // 5 x 10 / 10 = 5
      {5, 13, 5, 21, 8},   // 2.5 rounds to 2
      {5, 13, 0, 20, 6},   // the first record under the up arrow
      {5, 13, 19, 20, 16}, // the last above the down arrow
      {4, 14, 0, 1, 5},    // dictionary: one entry
      {4, 14, 5, 11, 11},  // 5.5 rounds to 6
      {4, 14, 5, 23, 7},   // 2.5 rounds to 2
      {5, 13, 0, 0, 6},    // nothing shown
  };
  for (const auto& c : cases)
    EXPECT_EQ(ThumbRow(c.listRow, c.listRows, c.current, c.count), c.row) << c.current << " of " << c.count;
}

class ListDrawing : public MachineTest {};

TEST_F(ListDrawing, ScrollBarAndCountLine) {
  DrawScrollBar(0x1F, 78, 5, 13, 8);
  // A cell holds the attribute in its high byte and the character in its low byte: 0x18 and 0x19
  // are the arrows, 0xDB the thumb and 0xB0 the track. The lower arrow is on row 5 + 13 - 1 = 17.
  EXPECT_EQ(CellAt(78, 5), 0x1F18);
  EXPECT_EQ(CellAt(78, 17), 0x1F19);
  EXPECT_EQ(CellAt(78, 8), 0x1FDB);
  // These are both ends of the track and both neighbours of the thumb, where a drawing that is off
  // by one would show.
  for (int row : {6, 7, 9, 16}) EXPECT_EQ(CellAt(78, row), 0x1FB0) << row;

  DrawCountLine(0x8F, 52, 18, 1234);
  EXPECT_EQ(ScreenText(18, 52, 25), "Всего показано:     1234 ");
  // The first letter has an attribute of its own, 0x8E; the rest of the line keeps the one passed
  // in.
  EXPECT_EQ(AttrAt(52, 18), 0x8E);
  EXPECT_EQ(AttrAt(53, 18), 0x8F);
  // Drawn over the 1234, the shorter number must wipe the old digits, which works because it is
  // right-aligned in nine columns.
  DrawCountLine(0x8F, 52, 18, 0);
  EXPECT_EQ(ScreenText(18, 52, 25), "Всего показано:        0 ");
}

class ListEvents : public MachineTest {
 protected:
  ListEvents() {
    // The buttons start at columns 2, 13, 24 and so on up to 68. The cases below treat each as
    // nine columns wide: 32 still belongs to the third button, and 33 falls in the gap.
    for (int k = 0; k < 7; ++k) buttons[k] = {static_cast<uint8_t>(2 + 11 * k), 23};
    view.ListCol = 2;
    view.ListRow = 5;
    // Rows 5 to 8 show records, and row 9 is the first empty one.
    view.ShownRows = 4;
    view.ScrollCol = 78;
    view.ScrollTop = 5;
    view.ScrollBottom = 17;
    view.ThumbRow = 9;
    // The view keeps a pointer to the fixture's array, so the array has to live as long as the
    // view.
    view.ButtonPos = buttons;
    view.ButtonCount = 7;
  }
  ScreenPos buttons[7];
  ListWindowView view;
};

TEST_F(ListEvents, KeysAndPresses) {
  struct Case {
    const char* name;
    uint8_t key;
    int mouseX, mouseY, mouseButtons;
    uint8_t button;
    // expected
    ListAction action;
    // Stays 0 when the exit button is used, since that gives ListAction::Exit and not Press.
    uint8_t pressed;  // the button pressed, for ListAction::Press
    uint8_t buttonAfter;
    int cursorAfter;
    // A press on the scroll bar is turned into a key here, so the mouse and the keyboard share one
    // navigation path.
    uint8_t keyAfter;  // the key the navigation takes
  };
  const uint8_t esc = keys::kCharEsc, enter = keys::kCharEnter, left = keys::kScanLeft, right = keys::kScanRight;
  using A = ListAction;
  // The last button, 7, is the exit. A list press sets the cursor to its row less 5, so row 7
  // gives 2, and it asks for a redraw even if that row was already current. A button must be
  // current before a press performs it. With the thumb on row 9, row 6 pages up, row 16 pages down
  // and the thumb itself does nothing.
  const Case cases[] = {
      {"Esc", esc, 0, 0, 0, 3, A::Exit, 0, 3, 0, esc},
      {"Enter presses the current button", enter, 0, 0, 0, 3, A::Press, 3, 3, 0, enter},
      {"Enter on the exit button", enter, 0, 0, 0, 7, A::Exit, 0, 7, 0, enter},
      {"Left from the first wraps", left, 0, 0, 0, 1, A::None, 0, 7, 0, left},
      {"Right from the last wraps", right, 0, 0, 0, 7, A::None, 0, 1, 0, right},
      {"press on a row that shows a record", 0, 40, 7, 1, 1, A::Redraw, 0, 1, 2, 0},
      {"press on the first list column", 0, 2, 8, 2, 1, A::Redraw, 0, 1, 3, 0},
      {"press on the column left of the scroll bar", 0, 77, 5, 1, 1, A::Redraw, 0, 1, 0, 0},
      {"press on an empty row", 0, 40, 9, 1, 1, A::None, 0, 1, 0, 0},
      {"press left of the list", 0, 1, 6, 1, 1, A::None, 0, 1, 0, 0},
      {"up arrow", 0, 78, 5, 1, 1, A::None, 0, 1, 0, keys::kScanUp},
      {"down arrow", 0, 78, 17, 1, 1, A::None, 0, 1, 0, keys::kScanDown},
      {"track above the thumb", 0, 78, 6, 1, 1, A::None, 0, 1, 0, keys::kScanPgUp},
      {"track below the thumb", 0, 78, 16, 1, 1, A::None, 0, 1, 0, keys::kScanPgDn},
      {"the thumb", 0, 78, 9, 1, 1, A::None, 0, 1, 0, 0},
      {"first press on a button highlights it", 0, 24, 23, 1, 1, A::None, 0, 3, 0, 0},
      {"second press performs it", 0, 32, 23, 1, 3, A::Press, 3, 3, 0, 0},
      {"a press just past a button", 0, 33, 23, 1, 1, A::None, 0, 1, 0, 0},
      {"second press on the exit button", 0, 68, 23, 1, 7, A::Exit, 0, 7, 0, 0},
      {"right button on a button", 0, 13, 23, 2, 2, A::Press, 2, 2, 0, 0},
  };
  for (const Case& c : cases) {
    InputEventRecord event;
    event.KeyCode = c.key;
    event.MouseX = static_cast<uint16_t>(c.mouseX);
    event.MouseY = static_cast<uint16_t>(c.mouseY);
    event.MouseButtons = static_cast<uint16_t>(c.mouseButtons);
    uint8_t button = c.button;
    // MapListEvent changes both the button and the position, so each case starts with fresh ones.
    ListPosition p{0, 0};
    const ListEvent e = MapListEvent(event, view, button, p);
    EXPECT_EQ(e.Action, c.action) << c.name;
    EXPECT_EQ(e.Button, c.pressed) << c.name;
    EXPECT_EQ(button, c.buttonAfter) << c.name;
    EXPECT_EQ(p.Cursor, c.cursorAfter) << c.name;
    EXPECT_EQ(e.Key, c.keyAfter) << c.name;
    EXPECT_EQ(event.KeyCode, c.key) << c.name << ": the event stays as it came";
  }
}

// The loop over a list of three entries in five rows and three buttons,
// asking a user that writes down every question.
class ListLoop : public MachineTest {
 protected:
  class User final : public ListWindowUser {
   public:
    int32_t Count() const override { return count; }
    // The row is logged before the result is known, so a row that fails still appears in the log.
    bool RowText(int32_t index, std::string& row) override {
      log += "row" + std::to_string(index) + " ";
      row = "E" + std::to_string(index);
      return index != unreadable;
    }
    // Not logged, so the expected logs hold only rows with an entry, though the window has five.
    void BlankRow(std::string& row) override { row = "-"; }
    void ReadCurrent(int32_t index) override { log += "read" + std::to_string(index) + " "; }
    // Buttons are numbered from 1, so a setting of 0 matches none. Emptying the list returns Stay
    // on purpose: the loop has to find out from Count that nothing is left.
    ListStep Pressed(uint8_t button) override {
      log += "press" + std::to_string(button) + " ";
      if (button == emptiedBy) count = 0;
      return button == endedBy ? ListStep::End : button == redrawnBy ? ListStep::Redraw : ListStep::Stay;
    }
    ListStep OtherKey(uint8_t keyCode, uint16_t keyWord) override {
      log += "other" + std::to_string(keyCode) + "/" + std::to_string(keyWord) + " ";
      return ListStep::Stay;
    }

    int32_t count = 3;
    int32_t unreadable = -1;
    int endedBy = 0, emptiedBy = 0, redrawnBy = 0;
    std::string log;
  };

  ListLoop() {
    for (int k = 0; k < 3; ++k) buttons[k] = {static_cast<uint8_t>(10 + 10 * k), 20};
    layout.WinAttr = 0x1F;
    layout.CountCol = 40, layout.CountRow = 18;
    layout.ListCol = 2, layout.ListRow = 5, layout.ListRows = 5;
    layout.FillRight = 30;
    layout.ScrollCol = 30;
    layout.ListAttr = 0x1F, layout.ListSelAttr = 0x2F;
    // The layout points into this fixture's arrays and does not own them.
    layout.ButtonPos = buttons;
    layout.ButtonCaptions = captions;
    layout.ButtonCount = 3;
  }

  ScreenPos buttons[3];
  const char* const captions[3] = {"  One  ", "  Two  ", " Exit  "};
  ListLayout layout;
  User user;
};

TEST_F(ListLoop, EachStepAsksTheUserInItsOrder) {
  // The row entries mark one drawing of the list. Each key then brings one read, after navigation
  // or OtherKey has dealt with it and before Pressed, so a button acts on an entry already read.
  // Down from entry 0 thus logs read1 and then the rows again. Left from the first button wraps to
  // the third, the exit, so Enter there logs a read but no press. An unreadable row ends the loop
  // before it waits for a key.
  const struct {
    const char* name;
    std::vector<KeyStroke> keys;
    int endedBy, emptiedBy, redrawnBy, unreadable;
    ListEnd end;
    std::string log;
  } cases[] = {
      {"Esc at once", {keys::kEsc}, 0, 0, 0, -1, ListEnd::Exit, "row0 row1 row2 read0 "},
      {"navigation draws again, a press on the exit button asks nothing",
       {keys::kDown, keys::kLeft, keys::kEnter}, 0, 0, 0, -1, ListEnd::Exit,
       "row0 row1 row2 read1 row0 row1 row2 read1 read1 "},
      {"a letter and a key without a character go to the user",
       {keys::Typed('x'), keys::kF1, keys::kEsc}, 0, 0, 0, -1, ListEnd::Exit,
       "row0 row1 row2 other120/" + std::to_string(keys::Typed('x').Word()) + " read0 other0/" +
           std::to_string(keys::kF1.Word()) + " read0 read0 "},
      {"buttons pressed, the list drawn again when the user asks",
       {keys::kEnter, keys::kRight, keys::kEnter, keys::kEsc}, 0, 0, 2, -1, ListEnd::Exit,
       "row0 row1 row2 read0 press1 read0 read0 press2 row0 row1 row2 read0 "},
      {"the user ends the loop", {keys::kRight, keys::kEnter}, 2, 0, 0, -1, ListEnd::Ended,
       "row0 row1 row2 read0 read0 press2 "},
      {"the list emptied", {keys::kEnter}, 0, 1, 0, -1, ListEnd::Emptied, "row0 row1 row2 read0 press1 "},
      {"a row that cannot be read", {}, 0, 0, 0, 2, ListEnd::Unreadable, "row0 row1 row2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new user clears the log and restores the count, which the emptied case sets to 0.
    user = User{};
    user.endedBy = c.endedBy, user.emptiedBy = c.emptiedBy, user.redrawnBy = c.redrawnBy;
    user.unreadable = c.unreadable;
    for (const KeyStroke& k : c.keys) term.Key(k);
    ListPosition position;
    uint8_t current = 1;
    EXPECT_EQ(RunListWindow(layout, user, position, current), c.end);
    EXPECT_EQ(user.log, c.log);
    // The loop must use up all its keys; the unreadable case queues none, since it ends while
    // drawing.
    EXPECT_EQ(term.StepsLeft(), 0u);
  }
}

TEST_F(ListLoop, DrawsTheRowsCountAndBarAndMapsPressesOnWhatItDrew) {
  ListPosition position{0, 1};
  // Starts as false so that the check below proves the drawing set it.
  bool allRead = false;
  const ListWindowView v = DrawListWindow(layout, user, position, allRead);
  EXPECT_TRUE(allRead);
  EXPECT_EQ(v.ShownRows, 3);
  EXPECT_EQ(ScreenText(5, 2, 2), "E0");
  EXPECT_EQ(AttrAt(2, 5), 0x1F);
  EXPECT_EQ(AttrAt(2, 6), 0x2F);  // the current row
  EXPECT_EQ(ScreenText(8, 2, 1), "-");  // below the last entry
  EXPECT_EQ(ScreenText(18, 40, 25), "Всего показано:        3 ");
  EXPECT_EQ(CellAt(30, 5), 0x1F18);
  EXPECT_EQ(CellAt(30, 9), 0x1F19);
  // Three rows lie between the arrows, 6 to 8, which makes two steps: entry 1 of 3 gives 1 x 2 / 2
  // = 1, so the thumb is on row 7.
  EXPECT_EQ(v.ThumbRow, ThumbRow(5, 5, 1, 3));
  // A click on the third row's entry makes it current.
  term.Click(4, 7);
  // The click alone does not end the loop, so Esc must follow it.
  term.Key(keys::kEsc);
  uint8_t current = 1;
  EXPECT_EQ(RunListWindow(layout, user, position, current), ListEnd::Exit);
  // Screen row 7 less list row 5 is entry 2, and the caller's position holds it after the loop
  // ends.
  EXPECT_EQ(position.Current(), 2);
}

}  // namespace
}  // namespace debitor::test
