#include <gtest/gtest.h>

#include "console/screen.h"
#include "support/machine.h"

namespace debitor {
namespace {

class ScreenTest : public test::MachineTest {};

TEST_F(ScreenTest, FillBoxIsHalfOpenAndUsesTheFullBlock) {
  ClearScreen(0x0720);
  FillBox(0x0F, 2, 3, 5, 5);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      bool inside = col >= 2 && col < 5 && row >= 3 && row < 5;
      ASSERT_EQ(CellAt(col, row), inside ? 0x0FDB : 0x0720) << col << "," << row;
    }
  }
  // x1 = x2 writes nothing on any row.
  FillBox(0x4F, 10, 0, 10, 25);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(CellAt(10, row), 0x0720);
}

TEST_F(ScreenTest, DrawFrameCornersLinesAndUntouchedInside) {
  ClearScreen(0x0741);
  DrawFrame(0x4F, 20, 9, 59, 15);
  EXPECT_EQ(CellAt(20, 9), 0x4FDA);
  EXPECT_EQ(CellAt(59, 9), 0x4FBF);
  EXPECT_EQ(CellAt(20, 15), 0x4FC0);
  EXPECT_EQ(CellAt(59, 15), 0x4FD9);
  for (int col = 21; col < 59; ++col) {
    EXPECT_EQ(CellAt(col, 9), 0x4FC4);
    EXPECT_EQ(CellAt(col, 15), 0x4FC4);
  }
  for (int row = 10; row <= 14; ++row) {
    EXPECT_EQ(CellAt(20, row), 0x4FB3);
    EXPECT_EQ(CellAt(59, row), 0x4FB3);
    EXPECT_EQ(CellAt(40, row), 0x0741);
  }
  EXPECT_EQ(CellAt(19, 9), 0x0741);
  EXPECT_EQ(CellAt(60, 12), 0x0741);
}

TEST_F(ScreenTest, WriteTextRunsOnIntoTheNextRowAndStopsAtTheScreenEnd) {
  ClearScreen(0x0720);
  WriteText(0x1E, 78, 3, "abcde");
  EXPECT_EQ(CellAt(78, 3), 0x1E61);
  EXPECT_EQ(CellAt(79, 3), 0x1E62);
  EXPECT_EQ(CellAt(0, 4), 0x1E63);
  EXPECT_EQ(CellAt(2, 4), 0x1E65);
  EXPECT_EQ(CellAt(3, 4), 0x0720);
  // Control codes are written as they are; nothing past the last cell.
  WriteText(0x07, 78, 24, std::string("\x19\x0D" "xyz", 5));
  EXPECT_EQ(CharAt(78, 24), 0x19);
  EXPECT_EQ(CharAt(79, 24), 0x0D);
  WriteText(0x07, 0, 0, "");
  EXPECT_EQ(CellAt(0, 0), 0x0720);
}

TEST_F(ScreenTest, PutCellSetAttributeAndClear) {
  ClearScreen(0x9FB0);
  EXPECT_EQ(CellAt(0, 0), 0x9FB0);
  EXPECT_EQ(CellAt(79, 24), 0x9FB0);
  PutCell(0x4F41, 5, 6);
  EXPECT_EQ(CellAt(5, 6), 0x4F41);
  SetCellAttribute(5, 6, 0x2F);
  EXPECT_EQ(CellAt(5, 6), 0x2F41);
}

TEST_F(ScreenTest, SaveStackKeepsSixScreensAndIgnoresExtraRestores) {
  for (int i = 0; i < 7; ++i) {
    ClearScreen(static_cast<uint16_t>(0x0700 | ('a' + i)));
    SaveScreen();
  }
  EXPECT_EQ(ScreenSaveDepth(), 7);
  ClearScreen(0x0720);
  // The seventh save was dropped: the newest saved screen is the sixth ('f').
  const char expected[] = {'f', 'e', 'd', 'c', 'b', 'a'};
  for (char ch : expected) {
    RestoreScreen();
    EXPECT_EQ(CharAt(40, 12), static_cast<uint8_t>(ch));
  }
  EXPECT_EQ(ScreenSaveDepth(), 1);
  ClearScreen(0x0778);
  RestoreScreen();
  EXPECT_EQ(CharAt(40, 12), 'x');
  EXPECT_EQ(ScreenSaveDepth(), 1);
}

TEST_F(ScreenTest, CursorParkedBelowTheScreenIsHidden) {
  // What the terminal is handed: the cursor parked below the screen is not
  // shown; back on the screen it is shown where it was set, in its shape.
  ClearScreen(0x1F41);
  SetCursor(35, 35);
  Present();
  EXPECT_FALSE(term.LastFrame().cursorVisible);
  SetCursor(79, 25);  // just below the last row
  Present();
  EXPECT_FALSE(term.LastFrame().cursorVisible);
  SetCursor(80, 3);  // just right of the last column
  Present();
  EXPECT_FALSE(term.LastFrame().cursorVisible);
  SetCursor(79, 24);
  SetCursorUnderline(false);
  Present();
  EXPECT_TRUE(term.LastFrame().cursorVisible);
  EXPECT_EQ(term.LastFrame().cursorCol, 79);
  EXPECT_EQ(term.LastFrame().cursorRow, 24);
  EXPECT_FALSE(term.LastFrame().cursorUnderline);
  EXPECT_EQ(term.LastCells(), ScreenCells());

  // Text mode: the blank grey screen and the underline cursor at the top left.
  DisableBlink();
  EXPECT_TRUE(BlinkDisabled());
  SetTextMode();
  EXPECT_FALSE(BlinkDisabled());
  Present();
  EXPECT_TRUE(term.LastFrame().cursorVisible);
  EXPECT_EQ(term.LastFrame().cursorCol, 0);
  EXPECT_EQ(term.LastFrame().cursorRow, 0);
  EXPECT_TRUE(term.LastFrame().cursorUnderline);
  EXPECT_EQ(term.LastCells()[10 * 80 + 10], 0x0720);
}

}  // namespace
}  // namespace debitor
