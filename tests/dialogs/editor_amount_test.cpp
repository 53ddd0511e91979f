/*
 * Runs EditAmount against a simulated screen, keyboard and mouse, and checks the text, the cursor,
 * the beeps and the way editing ended. A table drives one parameterized test: the mode and the
 * buffer are set up, the script is queued, the editor works on the buffer in place, and the
 * outcome is compared. Queueing comes before the call because the editor takes its input from the
 * script until a key or press ends it. Separate tests cover what a table row has no column for:
 * the screen in mid-edit, an amount that may stay empty, and a narrower field.
 */
#include <string>

#include "console/input.h"
#include "console/screen.h"
#include "dialogs/editors.h"
#include "editor_script.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

// Script positions count from kCol, so with 17 columns `<@16>` would be the last cell of the field
// and `<@17>` is the first one outside it.
constexpr int kCol = 35, kRow = 16, kWidth = 17;

// Columns: name, text before, start position, insert mode, script, text after, result, final
// cursor, beeps. A result of 0 stands for an end by mouse press. Cursor positions are those left
// by the last key, before completion: "12.5" with 3 inserted at 2 gives "123.5", the cursor would
// rest on the point at 3 and so moves to 4, and leaving makes it "123.50".
const EditorCase kAmountCases[] = {
    // Completion on leaving.
    {"empty becomes 0.00", "", 0, true, "<Enter>", "0.00", kResultEnter, 0, 0},
    {"12 becomes 12.00", "", 0, true, "12<Enter>", "12.00", kResultEnter, 2, 0},
    {"12.5 becomes 12.50", "", 0, true, "12.5<Enter>", "12.50", kResultEnter, 4, 0},
    {"12. becomes 12.00", "", 0, true, "12.<Tab>", "12.00", kResultTab, 3, 0},
    {"point 5 becomes .50", "", 0, true, ".5<Esc>", ".50", kResultEsc, 2, 0},
    {"blank behind the point is filled, the digit after stays", "", 0, false, "12<R><R>5<Enter>", "12.05", kResultEnter,
     5, 0},
    {"17 digits stay as they are", "12345678901234567", 0, true, "<Enter>", "12345678901234567", kResultEnter, 0, 0},
    {"16 digits get the point and no decimals", "1234567890123456", 0, true, "<Enter>", "1234567890123456.",
     kResultEnter, 0, 0},
    {"leading blanks go before completion", "  5", 0, true, "<Esc>", "5.00", kResultEsc, 0, 0},
    {"completion also after a press outside", "7", 0, true, "<@0,-1>", "7.00", 0, 0, 0},
    // Acceptance.
    {"third decimal in insert mode beeps", "12.34", 4, true, "9<Enter>", "12.34", kResultEnter, 4, 1},
    {"third decimal in overwrite mode replaces", "12.34", 4, false, "9<Enter>", "12.39", kResultEnter, 4, 0},
    {"a decimal before a full pair in insert mode beeps", "12.34", 3, true, "9<Enter>", "12.34", kResultEnter, 3, 1},
    {"a second point beeps at the start", "12.34", 0, true, ".<Enter>", "12.34", kResultEnter, 0, 1},
    {"a second point beeps at the end", "12.34", 4, false, ".<Enter>", "12.34", kResultEnter, 4, 1},
    {"a point leaving three behind beeps in insert mode", "12345", 2, true, ".<Enter>", "12345.00", kResultEnter, 2, 1},
    {"a point leaving two behind is inserted", "12345", 3, true, ".<Enter>", "123.45", kResultEnter, 4, 0},
    {"a point over a digit leaving two behind", "12345", 2, false, ".<Enter>", "12.45", kResultEnter, 3, 0},
    {"a point over a digit leaving three behind beeps", "123456", 2, false, ".<Enter>", "123456.00", kResultEnter, 2,
     1},
    {"a digit before the point steps over it", "12.5", 2, true, "3<Enter>", "123.50", kResultEnter, 4, 0},
    {"the second decimal keeps the cursor on it", "", 0, true, "1.25<Enter>", "1.25", kResultEnter, 3, 0},
    {"a full field in insert mode beeps", "12345678901234567", 0, true, "1<Enter>", "12345678901234567", kResultEnter, 0,
     1},
    {"letters, Home, End, F2, PgUp beep", "5", 0, true, "a<Home><End><F2><PgUp><Enter>", "5.00", kResultEnter, 0, 5},
    {"F1 clears", "12.34", 3, true, "<F1><Enter>", "0.00", kResultEnter, 0, 0},
    {"keypad digits and point under Num Lock", "", 0, true, "<K1><K2><K.><K5><Enter>", "12.50", kResultEnter, 4, 0},
    // Cursor rules.
    {"Left jumps over the point", "12.34", 3, false, "<L>9<Enter>", "19.34", kResultEnter, 3, 0},
    {"Left stays when the point is on 0", ".5", 1, false, "<L>9<Enter>", ".90", kResultEnter, 2, 0},
    {"Right jumps over the point", "12.34", 1, false, "<R>9<Enter>", "12.94", kResultEnter, 4, 0},
    {"Right never passes the second decimal", "12.34", 4, false, "<R><R>9<Enter>", "12.39", kResultEnter, 4, 0},
    {"Right at the last position does nothing", "1234567890123456", 16, false, "<R>7<Enter>", "12345678901234567",
     kResultEnter, 16, 0},
    // Deleting.
    {"Backspace after the point removes it", "12.34", 3, true, "<BS><Enter>", "1234.00", kResultEnter, 2, 0},
    {"Backspace on a digit", "12.34", 2, true, "<BS><Enter>", "1.34", kResultEnter, 1, 0},
    {"Backspace at 0 does nothing", "12", 0, true, "<BS><Enter>", "12.00", kResultEnter, 0, 0},
    {"Del on the point removes it", "12.34", 2, true, "<Del><Enter>", "1234.00", kResultEnter, 2, 0},
    // The mouse.
    {"a press on the point ends with 0", "12.34", 0, true, "<@2>", "12.34", 0, 0, 0},
    {"a press on the blanks after a trailing point ends with 0", "12.", 0, true, "<@9>", "12.00", 0, 0, 0},
    {"a press on the blanks lands on the last digit", "12.34", 0, false, "<@10>9<Enter>", "12.39", kResultEnter, 4, 0},
    {"a press on a digit moves the cursor there", "12.34", 0, false, "<@1>9<Enter>", "19.34", kResultEnter, 3, 0},
    {"a press just after the field ends with 0", "1", 0, true, "<@17>", "1.00", 0, 0, 0},
    {"F4, Up and Down end", "1", 0, true, "<F4>", "1.00", kResultF4, 0, 0},
};

class EditAmountTable : public MachineTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditAmountTable, EditsAndCompletes) {
  const EditorCase& c = GetParam();
  // The editor gets no mode argument, so the mode has to be set before the call: 1 inserts, 2
  // overwrites.
  SetInsertMode(c.insert ? 1 : 2);
  // The editor writes through a bare pointer and cannot lengthen the string, so the buffer must
  // have the full field width from the start.
  std::string buf = Field(c.before, kWidth);
  Play(term, c.script, kCol, kRow);
  EditResult result = EditAmount(c.start, kWidth, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data()));
  EXPECT_EQ(buf, Field(c.after, kWidth));
  EXPECT_EQ(ResultName(result), ResultName(c.result));
  // The table holds offsets inside the field, so the field's left column is taken off: screen
  // column 39 is cursor 4.
  EXPECT_EQ(CursorCol() - kCol, c.cursor);
  EXPECT_EQ(speaker.Beeps(), c.beeps);
  // Steps left over would mean that the editor ended too early, on a key or press that should have
  // been taken as editing.
  EXPECT_EQ(term.StepsLeft(), 0u);
  // What the caller gets is what the screen shows.
  EXPECT_EQ(RowText(kRow, kCol, kWidth), buf);
}

// GoogleTest wants unique names without blanks for the instances, so the case texts go through
// CaseName, and two rows must not share a name.
INSTANTIATE_TEST_SUITE_P(Keys, EditAmountTable, ::testing::ValuesIn(kAmountCases),
                         [](const auto& instance) { return CaseName(instance.param.name); });

using EditAmount_ = MachineTest;

// The table sees the row only after completion. Here the check is queued between Backspace and
// Esc: at position 3 Backspace takes the point out of "12.34", the row must read "1234" with no
// gap, and only Esc then adds ".00".
TEST_F(EditAmount_, BackspaceOverThePointShowsTheDigitsClosedUp) {
  std::string buf = Field("12.34", kWidth);
  term.Key(keys::kBackspace);
  term.Action([&] { EXPECT_EQ(RowText(kRow, kCol, kWidth), Field("1234", kWidth)); });
  term.Key(keys::kEsc);
  EditAmount(3, kWidth, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data()));
  EXPECT_EQ(buf, Field("1234.00", kWidth));
}

// An amount that may be left out: empty stays empty whatever emptied it; any
// figure is completed as in every amount field.
TEST_F(EditAmount_, AnAmountThatMayBeLeftOutStaysEmpty) {
  // Covers the ways to an empty field: never filled, cleared by F1, or typed and rubbed out again.
  // The remaining rows show that the option changes nothing once a figure is there.
  const struct {
    const char* name;
    const char* before;
    const char* script;
    const char* after;
  } cases[] = {
      {"passed through with Enter", "", "<Enter>", ""},
      {"left with Esc", "", "<Esc>", ""},
      {"cleared with F1", "12.34", "<F1><Enter>", ""},
      {"rubbed out", "", "5<BS><Enter>", ""},
      {"a figure is completed", "", "5<Enter>", "5.00"},
      {"a bound kept as it was", "100.00", "<Enter>", "100.00"},
      {"leading blanks go", "  7", "<Enter>", "7.00"},
  };
  for (const auto& c : cases) {
    // The cases share the same check lines, so the name is what tells them apart in a failure
    // message.
    SCOPED_TRACE(c.name);
    SetInsertMode(1);
    std::string buf = Field(c.before, kWidth);
    Play(term, c.script, kCol, kRow);
    // The last argument is the only difference from the table's calls; without it an empty field
    // comes back as "0.00".
    EditAmount(0, kWidth, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data()), EmptyAmount::Stays);
    EXPECT_EQ(buf, Field(c.after, kWidth));
    EXPECT_EQ(RowText(kRow, kCol, kWidth), buf);
    // The cases share one terminal, so a step left here would run into the next script.
    EXPECT_EQ(term.StepsLeft(), 0u);
  }
}

// With "1234" in six columns the point goes to offset 4 and the first 0 to offset 5. The second 0
// would land on offset 6, the first guard character.
TEST_F(EditAmount_, CompletionStaysInsideANarrowField) {
  // Decimals that would fall past the field's end are not written.
  std::string guard = "####";
  // The guard sits in the same string right behind the field, so a write past the width shows up
  // in the comparison.
  std::string buf = Field("1234", 6) + guard;
  term.Key(keys::kEnter);
  EditAmount(0, 6, kCol, kRow, reinterpret_cast<uint8_t*>(buf.data()));
  EXPECT_EQ(buf, "1234.0" + guard);
}

}  // namespace
}  // namespace debitor::test
