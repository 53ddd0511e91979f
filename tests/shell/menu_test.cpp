#include <gtest/gtest.h>

#include "console/input.h"
#include "console/screen.h"
#include "shell/menu.h"
#include "support/machine.h"

namespace debitor {
namespace {

using namespace keys;

class MenuTest : public test::MachineTest {
 protected:
  MenuDescriptor menu = MainMenuDescriptor();

  // The highlight as drawn: the item whose text is in white on red.
  int Highlighted() {
    int found = 0;
    for (int k = 1; k <= menu.ItemCount; ++k) {
      int row = menu.ItemRows[k - 1];
      if (AttrAt(menu.ItemColumns[k - 1], row) == 0x4F) {
        EXPECT_EQ(found, 0) << "two items highlighted";
        found = k;
      }
    }
    return found;
  }
};

TEST_F(MenuTest, DrawsTitleItemsAndFrames) {
  term.Key(kEnter);
  RunMenu(menu);
  EXPECT_EQ(test::ScreenText(0, 21, 36), "Программа Тарвы по Учету Покупателей");
  EXPECT_EQ(AttrAt(21, 0), 0xF8);
  EXPECT_EQ(CellAt(0, 0), 0x0FDB);  // the title row shows the title's background colour
  EXPECT_EQ(CellAt(79, 0), 0x0FDB);
  EXPECT_EQ(CellAt(0, 1), 0x9FB0);
  EXPECT_EQ(CellAt(10, 5), 0x9FB0);
  // The five in a column, then the aging report and the exit side by side
  // on the last row: their frames span the same columns as one item's.
  struct Item {
    const char* text;
    int column, width, row;
  } items[] = {
      {"     Внести запись о покупке товара     ", 19, 40, 3}, {"Внести запись о оплате купленного товара", 19, 40, 7},
      {"       Отчет по одному покупателю       ", 19, 40, 11}, {"     Отчетность по всем покупателям     ", 19, 40, 15},
      {"              О программе               ", 19, 40, 19}, {"Анализ задолженности", 19, 20, 23},
      {"      Выход       ", 41, 18, 23},
  };
  ASSERT_EQ(menu.ItemCount, 7);
  for (int k = 0; k < 7; ++k) {
    const Item& it = items[k];
    EXPECT_EQ(test::ScreenText(it.row, it.column, it.width), it.text);
    uint8_t attr = k == 0 ? 0x4F : 0x9F;
    EXPECT_EQ(AttrAt(it.column, it.row), attr);
    EXPECT_EQ(CellAt(it.column - 1, it.row - 1), attr << 8 | 0xDA);
    EXPECT_EQ(CellAt(it.column + it.width, it.row + 1), attr << 8 | 0xD9);
    EXPECT_EQ(CellAt(it.column - 1, it.row), attr << 8 | 0xB3);
  }
  EXPECT_EQ(CellAt(59, 22), 0x9FBF);  // the exit's frame ends where the others do
  EXPECT_EQ(CellAt(40, 24), 0x9FC0);
  EXPECT_EQ(CellAt(39, 24), 0x9FD9);
  EXPECT_EQ(CursorRow(), 35);
  EXPECT_EQ(menu.ChosenItem, 1);
}

TEST_F(MenuTest, KeysMoveAndWrapTheHighlight) {
  struct Case {
    int start;
    KeyStroke key;
    int after;
  } cases[] = {
      {7, kDown, 1},     {1, kUp, 7},       {5, kDown, 6},     {6, kRight, 7},      {3, kRight, 4}, {3, kLeft, 2},     {3, kTab, 4},
      {3, kShiftTab, 4}, {3, Typed('P'), 4}, {3, Typed('H'), 2}, {2, Keypad('8'), 1}, {3, Typed('x'), 3},
      {3, kPgDn, 3},
  };
  for (const auto& c : cases) {
    menu.ChosenItem = static_cast<uint8_t>(c.start);
    term.Key(c.key);
    term.Key(kEnter);
    RunMenu(menu);
    EXPECT_EQ(menu.ChosenItem, c.after) << "from " << c.start << " key " << std::hex << c.key.Word();
    EXPECT_EQ(Highlighted(), c.after);
  }
}

TEST_F(MenuTest, EscChoosesTheLastItemFromAnywhere) {
  for (int start = 1; start <= 7; ++start) {
    menu.ChosenItem = static_cast<uint8_t>(start);
    term.Key(kEsc);
    RunMenu(menu);
    EXPECT_EQ(menu.ChosenItem, 7);
  }
}

TEST_F(MenuTest, FirstClickHighlightsSecondStarts) {
  term.Click(30, 11);  // item 3's text
  term.Action([&] { EXPECT_EQ(Highlighted(), 3); });
  term.Click(59, 12);  // item 3's bottom right corner
  RunMenu(menu);
  EXPECT_EQ(menu.ChosenItem, 3);
  EXPECT_EQ(term.StepsLeft(), 0u);
}

TEST_F(MenuTest, PressesBetweenFramesOrWithOtherButtonsDoNothing) {
  term.Click(30, 5);       // between items 1 and 2
  term.Click(17, 3);       // left of the frames
  term.Click(30, 7, 2);    // right button on item 2
  term.Click(30, 7, 3);    // both buttons
  term.Action([&] { EXPECT_EQ(Highlighted(), 1); });
  term.Click(18, 6);       // item 2's top left corner
  term.Key(kEnter);
  RunMenu(menu);
  EXPECT_EQ(menu.ChosenItem, 2);
}

TEST_F(MenuTest, TheTwoBoxesOnTheLastRowAreTwoItems) {
  struct Case {
    uint16_t x, y;
    int item;
  } cases[] = {{18, 23, 6}, {39, 24, 6}, {40, 22, 7}, {59, 23, 7}, {30, 23, 6}, {50, 23, 7}};
  for (const auto& c : cases) {
    menu.ChosenItem = 1;
    term.Click(c.x, c.y);
    term.Click(c.x, c.y);
    RunMenu(menu);
    EXPECT_EQ(menu.ChosenItem, c.item) << c.x << "," << c.y;
  }
}

TEST_F(MenuTest, HoldingTheButtonHighlightsThenStarts) {
  term.Hold(30, 19, 300);
  RunMenu(menu);
  EXPECT_EQ(menu.ChosenItem, 5);
}

TEST_F(MenuTest, WithoutAMouseItWorksFromTheKeys) {
  SetMousePresent(false);
  term.Click(30, 19);
  term.Keys({kDown, kEnter});
  RunMenu(menu);
  EXPECT_EQ(menu.ChosenItem, 2);
  EXPECT_EQ(term.Unused(), "a press never looked at");
  term.DropScript();
}

}  // namespace
}  // namespace debitor
