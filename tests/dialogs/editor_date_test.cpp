/*
 * Checks three editors on a simulated machine: EditDate, EditPattern and EditDictionaryField. The
 * first two share a table layout and a sequence of setting the mode, queueing the script, running
 * the editor on a guarded buffer and comparing text, result, cursor and beeps. The dictionary
 * field takes no buffer, so its tests look at the result, the screen row and the input left
 * behind. Scripts and clock are set before the editor is called, since it uses them while it runs.
 */
#include <string>

#include "console/input.h"
#include "console/screen.h"
#include "dialogs/editors.h"
#include "editor_script.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

// The date takes offsets 0 to 7 from kCol. Offset 8 is a gap where a press ends the editor, and
// offset 9 is the marker, so `<@9>` presses column 44.
constexpr int kCol = 35, kRow = 8;

// Today is 5 March 2001 in every date case.
const EditorCase kDateCases[] = {
    {"an empty field gets its full stops", "", 0, true, "<Enter>", "  .  .  ", kResultEnter, 0, 0},
    {"full stops are put back on entry", "15/03/99", 0, true, "<Esc>", "15.03.99", kResultEsc, 0, 0},
    {"F4 puts today and keeps the cursor", "", 3, true, "<F4><Enter>", "05.03.01", kResultEnter, 3, 0},
    {"a press on the marker acts as F4", "31.12.99", 0, true, "<@9><Enter>", "05.03.01", kResultEnter, 0, 0},
    {"six digits in overwrite mode", "", 0, false, "150399<Enter>", "15.03.99", kResultEnter, 7, 0},
    {"a seventh digit replaces the last", "", 0, false, "1503998<Enter>", "15.03.98", kResultEnter, 7, 0},
    {"six digits in insert mode", "", 0, true, "150399<Enter>", "15.03.99", kResultEnter, 7, 0},
    {"insert into a full segment beeps", "15.03.99", 0, true, "2<Enter>", "15.03.99", kResultEnter, 0, 1},
    {"insert pushes the digit to the second place", "5 .03.99", 0, true, "2<Enter>", "25.03.99", kResultEnter, 1, 0},
    {"insert never crosses a full stop", "1 .03.99", 1, true, "7<Enter>", "17.03.99", kResultEnter, 3, 0},
    {"Backspace on 3 blanks position 1", "15.03.99", 3, true, "<BS><Enter>", "1 .03.99", kResultEnter, 1, 0},
    {"Backspace on 6 blanks position 4", "15.03.99", 6, true, "<BS><Enter>", "15.0 .99", kResultEnter, 4, 0},
    {"Backspace on 7 deletes position 6", "15.03.99", 7, true, "<BS><Enter>", "15.03.9 ", kResultEnter, 6, 0},
    {"Backspace on 1 deletes position 0", "15.03.99", 1, true, "<BS><Enter>", "5 .03.99", kResultEnter, 0, 0},
    {"Backspace on 0 does nothing", "15.03.99", 0, true, "<BS><Enter>", "15.03.99", kResultEnter, 0, 0},
    {"Del on a first position closes up the segment", "15.03.99", 3, true, "<Del><Enter>", "15.3 .99", kResultEnter, 3,
     0},
    {"Del on a second position blanks it", "15.03.99", 4, true, "<Del><Enter>", "15.0 .99", kResultEnter, 4, 0},
    {"Left and Right step over the full stops", "15.03.99", 0, false, "<R><R>7<L><L>8<Enter>", "18.73.99",
     kResultEnter, 3, 0},
    {"Right at 7 and Left at 0 do nothing", "15.03.99", 7, false, "<R>1<L><L><L><L><L><L><L><L>2<Enter>",
     "25.03.91", kResultEnter, 1, 0},
    {"a press on a full stop puts the cursor before it", "15.03.99", 0, false, "<@5>7<Enter>", "15.07.99",
     kResultEnter, 6, 0},
    {"a press on a digit moves the cursor", "15.03.99", 0, false, "<@7>1<Enter>", "15.03.91", kResultEnter, 7, 0},
    {"a press between the field and the marker ends", "15.03.99", 0, true, "<@8>", "15.03.99", 0, 0, 0},
    {"a press on another row ends", "15.03.99", 0, true, "<@1,1>", "15.03.99", 0, 0, 0},
    {"letters, Home, End, F1, PgUp and PgDn beep", "15.03.99", 0, true, "a<Home><End><F1><PgUp><PgDn><Enter>",
     "15.03.99", kResultEnter, 0, 6},
    {"keypad digits type digits under Num Lock", "", 0, false, "<K0><K8><Enter>", "08.  .  ", kResultEnter, 3, 0},
    {"Tab, Up and Down end; no completion", "1", 0, true, "<Tab>", "1 .  .  ", kResultTab, 0, 0},
    {"Up ends", "", 0, true, "<Up>", "  .  .  ", kResultUp, 0, 0},
    {"Down ends", "", 0, true, "<Dn>", "  .  .  ", kResultDown, 0, 0},
    {"a start on a full stop rests before it", "15.03.99", 2, false, "9<Enter>", "19.03.99", kResultEnter, 3, 0},
};

// Digits go to offsets 0, 1, 3, 4, 6 and 7; the full stops at 2 and 5 are stepped over. Starting
// at 0 in "15.03.99", two Rights lead to 3, where 7 is written and the cursor moves to 4. Two
// Lefts go back to 1, and 8 there gives "18.73.99" with the cursor on 3. The 73 stays: the editor
// places digits and does not check the calendar.
class EditDateTable : public MachineTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditDateTable, EditsTheDate) {
  const EditorCase& c = GetParam();
  // F4 and a press on the marker fill in this day, so their rows expect "05.03.01".
  clock.SetToday(2001, 3, 5);
  SetInsertMode(c.insert ? 1 : 2);
  // EditDate is given no width; the two characters behind the eighth show whether it keeps to its
  // own size.
  std::string buf = Field(c.before, 8) + "##";
  Play(term, c.script, kCol, kRow);
  EditResult result = EditDate(c.start, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data()));
  EXPECT_EQ(buf, Field(c.after, 8) + "##");
  EXPECT_EQ(ResultName(result), ResultName(c.result));
  EXPECT_EQ(CursorCol() - kCol, c.cursor);
  EXPECT_EQ(speaker.Beeps(), c.beeps);
  EXPECT_EQ(term.StepsLeft(), 0u);
  // The guard characters are only in the buffer, so they are cut off before the comparison with
  // the screen.
  EXPECT_EQ(RowText(kRow, kCol, 8), buf.substr(0, 8));
  // The attribute must be the same in all eight cells however the editor ended, by key or by
  // press.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(AttrAt(kCol + i, kRow), 0x1F);
}

INSTANTIATE_TEST_SUITE_P(Keys, EditDateTable, ::testing::ValuesIn(kDateCases),
                         [](const auto& instance) { return CaseName(instance.param.name); });

using EditDate_ = MachineTest;

// The days are picked for the padding and the century: 9 January needs two leading zeros, and 2000
// must give "00", not an empty or one-digit year.
TEST_F(EditDate_, TodayComesFromTheClockWithTwoDigitYears) {
  const struct {
    int y, m, d;
    const char* text;
  } days[] = {{2026, 12, 30, "30.12.26"}, {1999, 1, 9, "09.01.99"}, {2000, 10, 1, "01.10.00"}};
  for (const auto& day : days) {
    clock.SetToday(day.y, day.m, day.d);
    std::string buf = Field("", 8);
    // F4 only fills the date field and editing goes on, so Enter is needed to end it.
    term.Keys({keys::kF4, keys::kEnter});
    EditDate(0, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data()));
    EXPECT_EQ(buf, day.text);
  }
}

TEST_F(EditDate_, AnEmptyFieldShowsItsFullStopsWhileEditing) {
  std::string buf = Field("", 8);
  // Queued ahead of Esc, this check runs while the editor is still open, so the full stops must be
  // drawn before any key is handled.
  term.Action([&] { EXPECT_EQ(ScreenText(kRow, kCol, 8), "  .  .  "); });
  term.Key(keys::kEsc);
  EXPECT_EQ(EditDate(0, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data())), kResultEsc);
}

// Same columns as the date table. The hyphens are at 3 and 6, which leaves segments of three, two
// and two places. For "**1*" the first three characters fill 0 to 2, the cursor skips the hyphen,
// the last asterisk goes to 4 and the cursor ends on 5. Unlike in the date field, F4 and a press
// inside the field end the editor, and keypad 8 counts as Up.
const EditorCase kPatternCases[] = {
    {"an empty field gets its hyphens", "", 0, true, "<Enter>", "   -  -  ", kResultEnter, 0, 0},
    {"digits step over the hyphens", "", 0, false, "1234567<Enter>", "123-45-67", kResultEnter, 8, 0},
    {"the asterisk is accepted", "", 0, false, "**1*<Enter>", "**1-* -  ", kResultEnter, 5, 0},
    {"a letter beeps", "", 0, true, "a<Enter>", "   -  -  ", kResultEnter, 0, 1},
    {"insert into a full first segment beeps", "123-45-67", 1, true, "9<Enter>", "123-45-67", kResultEnter, 1, 1},
    {"insert shifts inside the first segment", "12 -45-67", 0, true, "9<Enter>", "912-45-67", kResultEnter, 1, 0},
    {"Del closes up the three-wide segment", "123-45-67", 0, true, "<Del><Enter>", "23 -45-67", kResultEnter, 0, 0},
    {"Backspace on 4 blanks position 2", "123-45-67", 4, true, "<BS><Enter>", "12 -45-67", kResultEnter, 2, 0},
    {"Backspace on 7 blanks position 5", "123-45-67", 7, true, "<BS><Enter>", "123-4 -67", kResultEnter, 5, 0},
    {"Backspace on 2 deletes inside the segment", "123-45-67", 2, true, "<BS><Enter>", "13 -45-67", kResultEnter, 1,
     0},
    {"Left and Right skip the hyphens", "123-45-67", 2, false, "<R>9<L><L><L>8<Enter>", "183-95-67", kResultEnter, 2, 0},
    {"Right stops on 8", "123-45-67", 8, false, "<R>0<Enter>", "123-45-60", kResultEnter, 8, 0},
    {"F4 ends", "", 0, true, "<F4>", "   -  -  ", kResultF4, 0, 0},
    {"a press inside ends", "123-45-67", 0, true, "<@1>", "123-45-67", 0, 0, 0},
    {"keypad 8 keeps its own scan code: Up", "", 0, true, "<K8>", "   -  -  ", kResultUp, 0, 0},
};

// Separate from the date fixture because a GoogleTest parameterized suite runs its tests for every
// instance, and these rows suit only the nine-column pattern.
class EditPatternTable : public MachineTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditPatternTable, EditsThePattern) {
  const EditorCase& c = GetParam();
  SetInsertMode(c.insert ? 1 : 2);
  // The pattern is nine characters wide, so the guard is at offset 9.
  std::string buf = Field(c.before, 9) + "#";
  Play(term, c.script, kCol, kRow);
  EditResult result = EditPattern(c.start, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data()));
  EXPECT_EQ(buf, Field(c.after, 9) + "#");
  EXPECT_EQ(ResultName(result), ResultName(c.result));
  EXPECT_EQ(CursorCol() - kCol, c.cursor);
  EXPECT_EQ(speaker.Beeps(), c.beeps);
  EXPECT_EQ(term.StepsLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Keys, EditPatternTable, ::testing::ValuesIn(kPatternCases),
                         [](const auto& instance) { return CaseName(instance.param.name); });

using EditPattern_ = MachineTest;

// The Insert key comes before the digit, so the text shows which mode was in force: inserting 2
// before the 1 gives "21 ", while overwriting would give "2  ".
TEST_F(EditPattern_, InsertDoesNotSwitchTheMode) {
  SetInsertMode(1);
  std::string buf = Field("1", 9);
  term.Keys({keys::kInsert, keys::Typed('2'), keys::kEnter});
  EditPattern(0, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data()));
  EXPECT_EQ(InsertMode(), 1);
  // The cursor shape is checked along with the stored mode, as a key that changed only the shape
  // would otherwise go unnoticed.
  EXPECT_TRUE(CursorUnderline());
  EXPECT_EQ(buf, "21 -  -  ");
}

// The dictionary-bound field: nothing can be typed.
using EditDictionary_ = MachineTest;

TEST_F(EditDictionary_, DropsTypingSilentlyAndLeavesTheInsertModeAlone) {
  SetInsertMode(1);
  // A copy of the whole row, taken before the editor runs, so that a change outside the field's 15
  // columns is found too.
  std::string screenBefore(RowText(kRow));
  term.Type("ab1");
  term.Keys({keys::kBackspace, keys::kDelete, keys::kInsert, keys::kF1, keys::kHome});
  // Runs after the dropped keys and before Enter, to show that none of them moved the cursor from
  // the field's first column.
  term.Action([&] {
    EXPECT_EQ(CursorCol(), kCol);
    EXPECT_EQ(CursorRow(), kRow);
  });
  term.Key(keys::kEnter);
  EXPECT_EQ(EditDictionaryField(15, kCol, kRow), kResultEnter);
  // The date and pattern editors beep at a letter; this one must stay silent.
  EXPECT_EQ(speaker.Beeps(), 0);
  EXPECT_EQ(InsertMode(), 1);
  EXPECT_EQ(RowText(kRow), screenBefore);
}

TEST_F(EditDictionary_, EndsOnItsKeysAndPresses) {
  // The field is 15 wide, so offset 15 is the gap and 16 the marker, on the field's own row only:
  // `<@16,1>` is an ordinary press. A marker press is used up and leaves no button set, whereas
  // any other press stays in the last event for the caller. `<#16>` does not end the editor, which
  // is why Esc follows it.
  const struct {
    const char* script;
    uint16_t result;
    uint16_t buttonsAfter;
  } cases[] = {
      {"<Esc>", kResultEsc, 0},     {"<Enter>", kResultEnter, 0}, {"<Tab>", kResultTab, 0},      {"<STab>", kResultTab, 0},
      {"<Up>", kResultUp, 0},      {"<Dn>", kResultDown, 0},    {"<F4>", kResultF4, 0},       {"<K8>", kResultUp, 0},
      {"<K2>", kResultDown, 0},      {"<@16>", kResultMarker, 0},   {"<@15>", kResultPress, 1}, {"<@3>", kResultPress, 1},
      {"<@16,1>", kResultPress, 1}, {"<#16><Esc>", kResultEsc, 0},
  };
  // All scripts run on one machine, and the script text is added to each check to name the failing
  // case.
  for (const auto& c : cases) {
    Play(term, c.script, kCol, kRow);
    EXPECT_EQ(EditDictionaryField(15, kCol, kRow), c.result) << c.script;
    EXPECT_EQ(LastEvent().MouseButtons, c.buttonsAfter) << c.script;
    // A step not consumed would be read by the next case and spoil its result.
    EXPECT_EQ(term.StepsLeft(), 0u) << c.script;
  }
}

TEST_F(EditDictionary_, AfterADroppedKeyThePressComesBeforeTheNextKey) {
  // A letter and Enter typed ahead while the left button is held down on the
  // field's text: the letter goes, then the mouse is asked before Enter.
  term.Type("a");
  term.Key(keys::kEnter);
  term.Hold(kCol + 3, kRow, 1000);
  // One wait for each of the three queued inputs, so that the letter, Enter and the press are all
  // pending when the editor starts. Otherwise the order in which it asks for them would not be
  // tested.
  for (int i = 0; i < 3; ++i) term.WaitForInput();
  // Reading Enter first would give kResultEnter here; the press wins although it was queued last.
  EXPECT_EQ(EditDictionaryField(15, kCol, kRow), kResultPress);
  EXPECT_EQ(LastEvent().MouseButtons, 1);
  // ASSERT ends the test if Enter has been swallowed, so ReadKey is not called with no key
  // waiting.
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), keys::kEnter.Word()) << "Enter is left for the next editor";
}

}  // namespace
}  // namespace debitor::test
