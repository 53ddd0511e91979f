/*
 * Drives EditText with scripted keys and clicks and checks what it leaves behind: the buffer, the
 * result, the cursor and the beeps. Input is queued on the terminal first and the editor is called
 * last, because one call works through the whole script and returns at the key or press that ends
 * editing. A table covers the editing rules, one case per row. Separate tests look at what a row
 * cannot show: colours, the cursor shape, an out-of-range start and the number of waits.
 */
#include <string>

#include "console/input.h"
#include "console/screen.h"
#include "dialogs/editors.h"
#include "editor_script.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

// The table relies on these numbers: fifteen letters, a to o, fill the field exactly, and its
// columns run from 20 to 34. So <@-1> lands on column 19 and <@15> on column 35, the nearest
// columns outside.
constexpr int kCol = 20, kRow = 7, kWidth = 15;

// Trailing blanks are left out of the expected text because Field pads both sides. The cursor is
// counted from the field's first column and stops at 14, so on a full field <End>Z replaces the o
// and stays there. A result of 0 means a press outside ended the editing. A character written as
// \x01 must not be followed directly by a hex digit, which the compiler would take into the
// escape.
const EditorCase kTextCases[] = {
    {"blank End stays on 0", "", 0, true, "<End>x<Enter>", "x", kResultEnter, 1, 0},
    {"blank Home stays on 0", "", 5, true, "<Home>x<Enter>", "x", kResultEnter, 1, 0},
    {"blank Backspace does nothing", "", 0, true, "<BS><Enter>", "", kResultEnter, 0, 0},
    {"End after three letters", "abc", 0, true, "<End>d<Esc>", "abcd", kResultEsc, 4, 0},
    {"End after one letter", "a", 0, true, "<End><Esc>", "a", kResultEsc, 1, 0},
    {"End on a full field stays on the last", "abcdefghijklmno", 0, false, "<End>Z<Enter>", "abcdefghijklmnZ",
     kResultEnter, 14, 0},
    {"full field in insert mode beeps", "abcdefghijklmno", 3, true, "xy<Enter>", "abcdefghijklmno", kResultEnter, 3, 2},
    {"overwrite on the last position keeps replacing it", "abcdefghijklmno", 14, false, "xy<Enter>",
     "abcdefghijklmny", kResultEnter, 14, 0},
    {"overwrite replaces and moves", "abcd", 1, false, "XY<Enter>", "aXYd", kResultEnter, 3, 0},
    {"insert shifts the rest right", "abcd", 1, true, "XY<Enter>", "aXYbcd", kResultEnter, 3, 0},
    {"Del on 0 drops the first character", "abcdef", 0, true, "<Del><Enter>", "bcdef", kResultEnter, 0, 0},
    {"Backspace on 1 drops the first character", "abcdef", 1, true, "<BS><Enter>", "bcdef", kResultEnter, 0, 0},
    {"Backspace on 0 does nothing", "abcdef", 0, true, "<BS><Enter>", "abcdef", kResultEnter, 0, 0},
    {"Del on the last position blanks it", "abcdefghijklmno", 14, true, "<Del><Enter>", "abcdefghijklmn",
     kResultEnter, 14, 0},
    {"Left at 0 and Right at the end do nothing", "ab", 0, false, "<L>X<R><R><R><R><R><R><R><R><R><R><R><R><R><R><R>Y<Enter>",
     "Xb            Y", kResultEnter, 14, 0},
    {"leading blanks go on Esc", "  ab", 0, true, "<Esc>", "ab", kResultEsc, 0, 0},
    {"leading blanks go on a press outside", "  ab", 0, true, "<@0,1>", "ab", 0, 0, 0},
    {"F1 clears even when Esc follows", "abc", 2, true, "<F1><Esc>", "", kResultEsc, 0, 0},
    {"F1 then typing starts at 0", "abc", 2, true, "<F1>z<Enter>", "z", kResultEnter, 1, 0},
    {"F4 ends", "a", 0, true, "<F4>", "a", kResultF4, 0, 0},
    {"Tab ends", "a", 0, true, "<Tab>", "a", kResultTab, 0, 0},
    {"Shift+Tab ends as Tab", "a", 0, true, "<STab>", "a", kResultTab, 0, 0},
    {"Up ends", "a", 0, true, "<Up>", "a", kResultUp, 0, 0},
    {"Down ends", "a", 0, true, "<Dn>", "a", kResultDown, 0, 0},
    {"PgUp, PgDn, F2 and a null key change nothing silently", "ab", 1, true, "<PgUp><PgDn><F2><Nul>x<Enter>",
     "axb", kResultEnter, 2, 0},
    {"a press inside moves the cursor and editing goes on", "abc", 0, true, "<@6>x<Enter>", "abc   x", kResultEnter,
     7, 0},
    {"a press just after the field ends with 0", "abc", 0, true, "<@15>", "abc", 0, 0, 0},
    {"a press just before the field ends with 0", "abc", 0, true, "<@-1>", "abc", 0, 0, 0},
    {"a right-button press is not looked at", "abc", 0, true, "<#30><#1>x<Enter>", "xabc", kResultEnter, 1, 0},
    {"keypad digits type digits under Num Lock", "", 0, true, "<K8><K2><K.><Enter>", "82.", kResultEnter, 3, 0},
    {"Insert switches to overwrite", "abc", 0, true, "<Ins>X<Enter>", "Xbc", kResultEnter, 1, 0},
    {"control and Cyrillic characters are typed", "", 0, true, "Жё\x01<Enter>", "Жё\x01", kResultEnter, 3, 0},
};

class EditTextTable : public MachineTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditTextTable, EditsTheBufferInPlace) {
  const EditorCase& c = GetParam();
  // The low bit is the mode: 1 inserts and 2 overwrites.
  SetInsertMode(c.insert ? 1 : 2);
  std::string buf = Field(c.before, kWidth);
  // This only queues the steps, so it has to come before EditText, which would otherwise have no
  // input to read.
  Play(term, c.script, kCol, kRow);
  EditResult result = EditText(c.start, kWidth, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data()));
  EXPECT_EQ(U(buf), U(Field(c.after, kWidth)));
  // Comparing names instead of numbers makes a failure readable, such as "Esc" against "Tab".
  EXPECT_EQ(ResultName(result), ResultName(c.result));
  EXPECT_EQ(CursorCol() - kCol, c.cursor);
  EXPECT_EQ(CursorRow(), kRow);
  EXPECT_EQ(speaker.Beeps(), c.beeps);
  // An editor that ended too early would leave steps in the queue, even if the buffer happened to
  // match.
  EXPECT_EQ(term.StepsLeft(), 0u);
}

// GoogleTest needs unique names, and CaseName turns every character but letters and digits into
// '_'. Two cases whose names differ only in punctuation would therefore collide.
INSTANTIATE_TEST_SUITE_P(Keys, EditTextTable, ::testing::ValuesIn(kTextCases),
                         [](const auto& instance) { return CaseName(instance.param.name); });

using EditText_ = MachineTest;

TEST_F(EditText_, DrawsTheFieldInWhiteOnBlueAndLeavesTheNeighboursAlone) {
  std::string buf = Field("  Счёт 7", kWidth);
  // The action runs while the editor waits, before Enter. That is the only moment to see the
  // leading blanks, since ending the edit removes them from both the buffer and the screen.
  term.Action([&] {
    // While editing: the text as it stands, leading blanks included.
    EXPECT_EQ(ScreenText(kRow, kCol, kWidth), U(buf));
    EXPECT_EQ(CursorCol(), kCol);
  });
  term.Key(keys::kEnter);
  EditText(0, kWidth, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data()));
  EXPECT_EQ(ScreenText(kRow, kCol, kWidth), U(Field("Счёт 7", kWidth)));
  for (int i = 0; i < kWidth; ++i) EXPECT_EQ(AttrAt(kCol + i, kRow), 0x1F) << i;
  // Columns 19 and 35 touch the field on either side and must not take its colour.
  EXPECT_NE(AttrAt(kCol - 1, kRow), 0x1F);
  EXPECT_NE(AttrAt(kCol + kWidth, kRow), 0x1F);
}

TEST_F(EditText_, InsertTogglesTheModeAndTheCursorShape) {
  std::string buf = Field("abc", kWidth);
  SetInsertMode(1);
  term.Key(keys::kInsert);
  term.Action([&] {
    EXPECT_EQ(InsertMode() & 1, 0);
    EXPECT_FALSE(CursorUnderline());
  });
  term.Key(keys::kInsert);
  term.Action([&] {
    EXPECT_EQ(InsertMode() & 1, 1);
    EXPECT_TRUE(CursorUnderline());
  });
  // Two presses of Insert have brought back insert mode, so X pushes abc to the right instead of
  // replacing the a.
  term.Type("X");
  term.Key(keys::kEnter);
  EditText(0, kWidth, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data()));
  EXPECT_EQ(buf, Field("Xabc", kWidth));
  // Two presses take the value from 1 to 3: the low bit is back to insert, but the number is not
  // the one set at the start. Code that asks for the mode must test the bit, not compare with 1.
  EXPECT_EQ(InsertMode(), 3);
}

TEST_F(EditText_, LeavesAStartPastTheEndOnTheLastPosition) {
  std::string buf = Field("abcdefghijklmno", kWidth);
  SetInsertMode(2);
  term.Type("Z");
  term.Key(keys::kEnter);
  // Start 40 lies far past the last position, 14, so Z in overwrite mode replaces the o.
  EditText(40, kWidth, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data()));
  EXPECT_EQ(buf, "abcdefghijklmnZ");
}

TEST_F(EditText_, WaitsWithoutSpinning) {
  // Every wait for input is one script step: a slow operator costs no passes.
  std::string buf = Field("", kWidth);
  term.Type("ab");
  term.Key(keys::kEnter);
  EditText(0, kWidth, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data()));
  // Three steps, a, b and Enter, give three presents. An editor that polled in a loop would
  // present more often or sleep on the clock.
  EXPECT_EQ(term.Presents(), 3);
  EXPECT_EQ(clock.SleptMs(), 0u);
}

}  // namespace
}  // namespace debitor::test
