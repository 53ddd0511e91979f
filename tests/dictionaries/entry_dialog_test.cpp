// The entry dialog through the headless console: its drawing, the two-step
// Enter and Esc, the buttons by key and by mouse, and the way back into the field.
#include "dictionaries/entry_dialog.h"

#include <string>
#include <vector>

#include "console/screen.h"
#include "dictionaries/dictionary_descriptor.h"
#include "window_fixture.h"

namespace debitor::test {
namespace {

using namespace debitor::keys;

// The field's text starts at column 40; the drawn field is one blank cell wider on each side,
// columns 39 to 55.
constexpr int kFieldCol = 40, kFieldRow = 13, kButtonRow = 17;
// Indexed by button number, counted from 1 like the dialog's results; entry 0 is only a filler.
// Captions are 15 cells wide, so the buttons cover columns 24 to 38 and 42 to 56.
constexpr int kButtonCol[] = {0, 24, 42};

// Each test queues keys, clicks and checks on term first and calls Run last; the queued steps are
// played while the dialog waits for input.
class EntryDialogTest : public MachineTest {
 protected:
  EntryDialogTest() : text(Field("Борисов")), dialog(PrepareEntryDialog(GoodsDictionary(), Bytes())) {
    dialog.DlgTitle = Cp("Изменение записи.");
  }
  // The dialog edits these bytes in place, so text must be constructed before dialog and keep its
  // storage until Run returns.
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(text.data()); }
  void Run() { EntryDialog(dialog); }
  // Checks at this wait that the buttons have the focus with this one highlighted.
  void ExpectButton(int k) {
    // k is captured by value because the check runs later, inside Run, when ExpectButton has long
    // returned.
    term.Action([k] {
      EXPECT_EQ(CursorRow(), 50);
      EXPECT_EQ(AttrAt(kButtonCol[1], kButtonRow), k == 1 ? 0x4F : 0x1F);
      EXPECT_EQ(AttrAt(kButtonCol[2], kButtonRow), k == 2 ? 0x4F : 0x1F);
    });
  }
  // Checks at this wait that the field is being edited.
  void ExpectEditing() {
    term.Action([] {
      EXPECT_EQ(CursorRow(), kFieldRow);
      EXPECT_EQ(AttrAt(kButtonCol[1], kButtonRow), 0x1F);
      EXPECT_EQ(AttrAt(kButtonCol[2], kButtonRow), 0x1F);
    });
  }

  std::string text;
  EntryDialogRecord dialog;
};

TEST_F(EntryDialogTest, DrawsTheDialogAndPutsTheScreenBack) {
  // A cell holds the attribute in its high byte and the character in its low one. The filler makes
  // both the untouched surroundings and the restored screen recognizable.
  ClearScreen(0x1F << 8 | 'x');
  Cells before = ScreenCells();
  term.Action([] {
    // Filled brown on columns 21 to 58 and rows 10 to 17, framed around.
    EXPECT_EQ(CellAt(22, 11), 0x06 << 8 | 0xDB);
    EXPECT_EQ(CellAt(58, 16), 0x06 << 8 | 0xDB);
    EXPECT_EQ(CellAt(21, 12), 0x61 << 8 | 0xB3);
    EXPECT_EQ(CharAt(60, 16), 'x');
    EXPECT_EQ(CharAt(30, 19), 'x');
    EXPECT_EQ(CellAt(21, 9), 0x61 << 8 | 0xDA);
    EXPECT_EQ(CellAt(59, 18), 0x61 << 8 | 0xD9);
    EXPECT_EQ(CellAt(59, 12), 0x61 << 8 | 0xB3);
    // ScreenText takes the row first, unlike CellAt and AttrAt. The 17 characters from column 32
    // end at 48, centred in the frame's columns 21 to 59.
    EXPECT_EQ(ScreenText(10, 32, 17), "Изменение записи.");
    EXPECT_EQ(AttrAt(32, 10), 0x61);
    EXPECT_EQ(ScreenText(13, 24, 13), "Товар/Услуга:");
    EXPECT_EQ(ScreenText(13, 39, 17), " Борисов         ");
    EXPECT_EQ(AttrAt(39, 13), 0x1F);
    EXPECT_EQ(AttrAt(55, 13), 0x1F);
    EXPECT_EQ(ScreenText(17, 24, 15), "  Ввод данных  ");
    EXPECT_EQ(ScreenText(17, 42, 15), "     Выход     ");
    EXPECT_EQ(CursorCol(), kFieldCol);
    EXPECT_EQ(CursorRow(), kFieldRow);
  });
  ExpectEditing();
  term.Keys({kEsc, kEsc});
  Run();
  EXPECT_EQ(dialog.DlgResult, kDialogEscaped);
  EXPECT_EQ(ScreenCells(), before);
  // Depth 1 is the level outside the dialog: its own saved screen has been released.
  EXPECT_EQ(ScreenSaveDepth(), 1);
}

struct DialogCase {
  const char* name;
  std::vector<KeyStroke> keys;
  std::vector<std::pair<int, int>> clicksAfter;  // (col, row), after the keys
  // 0 marks a case that ends back in the field, not a dialog result.
  uint8_t result;
  // Empty means the text is not compared.
  std::string text;
};

TEST_F(EntryDialogTest, KeysAndClicks) {
  // Left and Right wrap around, so Down, Left, Enter gives 2. Edits survive Esc: the case that
  // types X ends with 27 and still keeps "X".
  const DialogCase cases[] = {
      {"Enter, Enter confirms", {kEnter, kEnter}, {}, 1, "Борисов"},
      {"Esc, Esc", {kEsc, kEsc}, {}, 27, "Борисов"},
      {"Esc, then Enter on the first button", {kEsc, kEnter}, {}, 1, "Борисов"},
      {"Tab and Down leave the field too", {kTab, kRight, kEnter}, {}, 2, "Борисов"},
      {"Down", {kDown, kLeft, kEnter}, {}, 2, "Борисов"},
      {"Right twice comes back", {kEnter, kRight, kRight, kEnter}, {}, 1, "Борисов"},
      {"Up and F4 stay in the field", {kUp, kF4, Typed('1'), kEnter, kEnter}, {}, 1, "1Борисов"},
      {"Up from the buttons edits again", {kEnter, kUp, kEnd, Typed('2'), kEnter, kEnter}, {}, 1, "Борисов2"},
      {"Esc from the buttons after a change", {kF1, Typed('X'), kEnter, kEsc}, {}, 27, "X"},
      {"a click on the second button highlights it", {}, {{45, 17}, {56, 17}}, 2, "Борисов"},
      {"a click on the first button from the field", {}, {{24, 17}, {38, 17}}, 1, "Борисов"},
      {"the first click on the other button only highlights", {kEnter}, {{42, 17}, {24, 17}, {24, 17}}, 1,
       "Борисов"},
      {"a click on the field edits again", {kEnter}, {{44, 13}}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have edited the text; the dialog record itself is reused.
    text = Field("Борисов");
    for (const auto& k : c.keys) term.Key(k);
    for (auto [col, row] : c.clicksAfter) term.Click(static_cast<uint16_t>(col), static_cast<uint16_t>(row));
    if (c.result == 0) {
      // Back in the field, the cursor where the click was.
      term.Action([] {
        EXPECT_EQ(CursorRow(), kFieldRow);
        EXPECT_EQ(AttrAt(kButtonCol[1], kButtonRow), 0x1F);
      });
      // Nothing has closed the dialog yet: the first Esc goes to the buttons, the second leaves.
      term.Keys({kEsc, kEsc});
    }
    Run();
    EXPECT_EQ(dialog.DlgResult, c.result == 0 ? kDialogEscaped : c.result);
    if (!c.text.empty()) {
      EXPECT_EQ(U(text), U(Field(c.text)));
    }
    // A leftover step would mean the dialog closed too early, and would spill into the next case.
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_EQ(ScreenSaveDepth(), 1);
  }
}

TEST_F(EntryDialogTest, TheFocusMovesAsTheKeysSay) {
  ExpectEditing();
  term.Key(kEnter);
  ExpectButton(1);
  // Left from the first button wraps to the second.
  term.Key(kLeft);
  ExpectButton(2);
  term.Key(kUp);
  ExpectEditing();
  term.Key(kEsc);
  ExpectButton(2);  // the button stays as it was
  // The second button is current, so this click only moves the highlight; a click on the
  // highlighted button would confirm.
  term.Click(24, 17);
  ExpectButton(1);
  term.Click(40, 17);  // between the buttons: nothing
  ExpectButton(1);
  term.Key(kEsc);
  Run();
  EXPECT_EQ(dialog.DlgResult, kDialogEscaped);
}

}  // namespace
}  // namespace debitor::test
