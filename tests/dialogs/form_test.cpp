#include "dialogs/form.h"

#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "dialogs/editors.h"
#include "dictionaries/dictionary_descriptor.h"
#include "editor_script.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

// A form with one field of each kind: date, text, amount, dictionary, pattern.
constexpr int kDate = 1, kText = 2, kAmount = 3, kDict = 4, kPattern = 5;
constexpr int kFieldRow[] = {0, 8, 10, 12, 14, 16};
constexpr int kFieldCol = 35;
constexpr int kButtonRow = 19;
constexpr int kButtonCol[] = {0, 13, 33, 53};
constexpr int kBufferSize = 8 + 15 + 17 + 15 + 9;

class FormTest : public MachineTest {
 protected:
  FormTest() {
    buffer.assign(kBufferSize, ' ');
    form.Title = Cp("Проверка формы");
    form.TitleCol = 32, form.TitleRow = 6;
    form.WinX1 = 10, form.WinY1 = 5, form.WinX2 = 70, form.WinY2 = 21;
    form.WinAttr = 0x31;
    form.FrameAttr = 0x99;
    form.ButtonCount = 3;
    const char* captions[] = {"  Ввод данных  ", " Очистить поля ", "     Выход     "};
    for (int k = 0; k < 3; ++k) {
      form.ButtonPos[k] = {static_cast<uint8_t>(kButtonCol[k + 1]), kButtonRow};
      form.ButtonCaptions[k] = Cp(captions[k]);
    }
    form.ButtonAttr = 0x1F;
    form.ButtonSelAttr = 0x4F;
    form.FieldCount = 5;
    const FieldKind kinds[] = {KindDate, KindText, KindAmount, KindDictionary, KindPattern};
    const uint8_t widths[] = {8, 15, 17, 15, 9};
    const char* labels[] = {"Дата:", "Номер документа:", "Сумма:", "Покупатель:", "Шаблон:"};
    for (int i = 0; i < 5; ++i) {
      form.Fields[i].Pos = {kFieldCol, static_cast<uint8_t>(kFieldRow[i + 1])};
      form.Fields[i].Kind = kinds[i];
      form.Fields[i].Width = widths[i];
      form.Fields[i].Label = Cp(labels[i]);
      form.Fields[i].LabelPos = {15, static_cast<uint8_t>(kFieldRow[i + 1])};
    }
    form.Fields[kDict - 1].Dictionary = &customers;
    form.DataBuffer = reinterpret_cast<uint8_t*>(buffer.data());
    SetPickList(nullptr);
    clock.SetToday(2001, 3, 5);
  }
  ~FormTest() override { SetPickList(nullptr); }

  std::string Text(int field) const {
    size_t offset = static_cast<size_t>(FieldData(form, field) - form.DataBuffer);
    return buffer.substr(offset, form.Fields[field - 1].Width);
  }
  // Checks, when the program next waits, that the focus is on this field.
  void ExpectFocusOn(int field) {
    term.Action([field] {
      EXPECT_EQ(CursorRow(), kFieldRow[field]) << "field " << field;
      EXPECT_EQ(CursorCol(), kFieldCol) << "field " << field;
    });
  }
  // Checks, when the program next waits, that the buttons have the focus
  // with this one highlighted.
  void ExpectButton(int button) {
    term.Action([button] {
      EXPECT_EQ(CursorRow(), 50);
      for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(AttrAt(kButtonCol[k], kButtonRow), k == button ? 0x4F : 0x1F) << "button " << k;
    });
  }
  void Keys(std::string_view script) { Play(term, script, 0, 0); }
  void ClickField(int field, int offset = 0) { term.Click(static_cast<uint16_t>(kFieldCol + offset), static_cast<uint16_t>(kFieldRow[field])); }
  void ClickButton(int button) { term.Click(static_cast<uint16_t>(kButtonCol[button] + 3), kButtonRow); }
  void Run() {
    RunForm(form);
    EXPECT_EQ(term.StepsLeft(), 0u);
  }

  DictionaryDescriptor customers;
  std::string buffer;
  FormDescriptor form;
};

TEST_F(FormTest, DrawsTheWindowFieldsAndButtons) {
  WriteText(0x07, 0, 0, Cp("под формой"));
  Cells before = ScreenCells();
  std::string date = "01.02.03";
  buffer.replace(0, 8, date);
  buffer.replace(8, 3, "A-1");
  term.Action([&] {
    // The fill: columns 10..69 of rows 5..20 in the background colour of WinAttr.
    EXPECT_EQ(CellAt(11, 7), 0x03DB);
    EXPECT_EQ(CellAt(69, 20), 0x03DB);
    // The frame: top line one row above the fill, right and bottom lines outside it.
    EXPECT_EQ(CellAt(10, 4), 0x99DA);
    EXPECT_EQ(CellAt(70, 4), 0x99BF);
    EXPECT_EQ(CellAt(10, 21), 0x99C0);
    EXPECT_EQ(CellAt(70, 21), 0x99D9);
    EXPECT_EQ(CellAt(10, 12), 0x99B3);
    EXPECT_EQ(CellAt(70, 12), 0x99B3);
    EXPECT_EQ(ScreenText(6, 32, 14), "Проверка формы");
    EXPECT_EQ(AttrAt(32, 6), 0x31);
    EXPECT_EQ(ScreenText(10, 15, 16), "Номер документа:");
    EXPECT_EQ(AttrAt(15, 10), 0x31);
    // Fields: blank, text, blank and the marker after date and dictionary fields.
    EXPECT_EQ(ScreenText(8, 34, 11), " 01.02.03 ↓");
    EXPECT_EQ(CharAt(44, 8), FieldMarker);
    EXPECT_EQ(ScreenText(10, 34, 17), " A-1             ");
    EXPECT_NE(CharAt(51, 10), FieldMarker);
    EXPECT_EQ(CharAt(51, 14), FieldMarker);
    EXPECT_EQ(ScreenText(16, 34, 11), "           ");  // separators come with editing
    for (int c = 34; c <= 44; ++c) EXPECT_EQ(AttrAt(c, 8), 0x1F) << c;
    for (int c = 34; c <= 50; ++c) EXPECT_EQ(AttrAt(c, 10), 0x1F) << c;
    EXPECT_NE(AttrAt(51, 10), 0x1F);
    EXPECT_EQ(AttrAt(34 + 18, 12), 0x1F);  // amount: blank + 17 + blank
    EXPECT_NE(AttrAt(34 + 19, 12), 0x1F);
    // Buttons, none highlighted while a field has the focus.
    EXPECT_EQ(ScreenText(kButtonRow, 13, 15), "  Ввод данных  ");
    EXPECT_EQ(ScreenText(kButtonRow, 53, 15), "     Выход     ");
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(AttrAt(kButtonCol[k], kButtonRow), 0x1F);
    EXPECT_EQ(CursorRow(), 8);
  });
  Keys("<Esc><Esc>");
  Run();
  EXPECT_EQ(form.Result, 27);
  EXPECT_TRUE(ScreenCells() == before) << "the screen is put back";
}

TEST_F(FormTest, EnterWalksTheFieldsInOrderThenToTheButtons) {
  for (int f = 1; f <= 5; ++f) {
    ExpectFocusOn(f);
    Keys("<Enter>");
  }
  ExpectButton(1);
  Keys("<Enter>");
  Run();
  EXPECT_EQ(form.Result, 1);
}

TEST_F(FormTest, TabAndDownAlsoMoveOnAndUpMovesBack) {
  Keys("<Tab>");
  ExpectFocusOn(kText);
  Keys("<Dn>");
  ExpectFocusOn(kAmount);
  Keys("<Up>");
  ExpectFocusOn(kText);
  Keys("<Up>");
  ExpectFocusOn(kDate);
  Keys("<Up>");
  ExpectFocusOn(kDate);  // Up in the first field stays there
  Keys("<F4>");          // today's date, no move
  ExpectFocusOn(kDate);
  Keys("<Esc><Esc>");
  Run();
  EXPECT_EQ(Text(kDate), "05.03.01");
}

TEST_F(FormTest, StartFieldOpensThereAndIsResetToOne) {
  form.StartField = 3;
  ExpectFocusOn(kAmount);
  Keys("<Esc><Esc>");
  Run();
  EXPECT_EQ(form.StartField, 1);
  ExpectFocusOn(kDate);
  Keys("<Esc><Esc>");
  Run();
  EXPECT_EQ(form.StartField, 1);
}

TEST_F(FormTest, EscMovesToTheButtonsAndEnterPressesTheCurrentOne) {
  Keys("<Esc>");
  ExpectButton(1);
  Keys("<Enter>");
  Run();
  EXPECT_EQ(form.Result, 1);
}

TEST_F(FormTest, TheCurrentButtonIsKeptWhenTheFocusComesBack) {
  Keys("<Esc><R>");
  ExpectButton(2);
  Keys("<Up>");
  ExpectFocusOn(kPattern);  // Up in the button phase goes to the last field
  Keys("<Esc>");
  ExpectButton(2);
  Keys("<Enter>");
  Run();
  EXPECT_EQ(form.Result, 2);
}

TEST_F(FormTest, LatinCapitalsActAsArrowsInTheButtonPhase) {
  Keys("<Esc>M");
  ExpectButton(2);
  Keys("K");
  ExpectButton(1);
  Keys("K");
  ExpectButton(3);  // Left from the first goes to the last
  Keys("M");
  ExpectButton(1);  // Right from the last goes to the first
  Keys("<L>");
  ExpectButton(3);
  Keys("<Tab><Dn>x");
  ExpectButton(3);  // other keys change nothing
  Keys("H");
  ExpectFocusOn(kPattern);
  Keys("<Esc><Enter>");
  Run();
  EXPECT_EQ(form.Result, 3);
}

TEST_F(FormTest, TheBufferKeepsWhatWasTypedAfterEsc) {
  Keys("<Enter>Doc 7<Enter>12.5<Esc><Esc>");
  Run();
  EXPECT_EQ(form.Result, 27);
  EXPECT_EQ(Text(kDate), "  .  .  ");
  EXPECT_EQ(Text(kText), Field("Doc 7", 15));
  EXPECT_EQ(Text(kAmount), Field("12.50", 17));
  EXPECT_EQ(Text(kPattern), "         ") << "a field never entered is left as it was";
}

TEST_F(FormTest, APressOnAFieldMovesTheFocusThere) {
  ClickField(kAmount, 4);
  ExpectFocusOn(kAmount);
  ClickField(kDate, 9);  // the date's marker belongs to the date field: today
  ExpectFocusOn(kDate);
  ClickField(kText, 15);  // the blank after a text field is outside its area
  ExpectFocusOn(kDate);
  ClickField(kDate, 8);  // the blank before the date's marker is inside its area
  ExpectFocusOn(kDate);
  ClickField(kText, -1);  // the blank before a field is not part of it
  ExpectFocusOn(kDate);
  ClickField(kPattern, 2);
  ExpectFocusOn(kPattern);
  Keys("<Esc><Esc>");
  Run();
  // The press on the date marker that moved the focus there was not taken as F4.
  EXPECT_EQ(Text(kDate), "  .  .  ");
}

TEST_F(FormTest, AClickOnTheDateMarkerPutsToday) {
  term.Click(kFieldCol + 9, kFieldRow[kDate]);
  ExpectFocusOn(kDate);
  Keys("<Esc><Esc>");
  Run();
  EXPECT_EQ(Text(kDate), "05.03.01");
}

TEST_F(FormTest, APressOnAButtonInTheFieldPhaseOnlyMovesTheFocus) {
  ClickButton(3);
  ExpectButton(3);
  ClickButton(3);
  Run();
  EXPECT_EQ(form.Result, 3);
}

TEST_F(FormTest, APressOnTheCurrentButtonFromAFieldDoesNotPressIt) {
  ClickButton(1);  // button 1 is current in a fresh form
  ExpectButton(1);
  Keys("<R>");
  ExpectButton(2);
  Keys("<Esc>");
  Run();
  EXPECT_EQ(form.Result, 27);
}

TEST_F(FormTest, InTheButtonPhaseTheFirstClickHighlightsAndTheSecondPresses) {
  Keys("<Esc>");
  ClickButton(2);
  ExpectButton(2);
  term.Click(5, 2);  // nothing there
  ExpectButton(2);
  ClickField(kText, 3);
  ExpectFocusOn(kText);
  Keys("<Esc>");
  ExpectButton(2);
  ClickButton(1);
  ExpectButton(1);
  ClickButton(1);
  Run();
  EXPECT_EQ(form.Result, 1);
}

TEST_F(FormTest, WithoutAPickListF4InADictionaryFieldChangesNothing) {
  form.StartField = kDict;
  Keys("<F4>");
  ExpectFocusOn(kDict);
  term.Click(kFieldCol + 16, kFieldRow[kDict]);
  ExpectFocusOn(kDict);
  Keys("<Esc><Esc>");
  Run();
  EXPECT_EQ(Text(kDict), std::string(15, ' '));
}

struct PickLog {
  static inline std::vector<const DictionaryDescriptor*> calls;
  static inline bool choose = true;
  static bool Run(const DictionaryDescriptor& dictionary, uint8_t* entry) {
    calls.push_back(&dictionary);
    if (!choose) return false;
    std::string word = Field("Иванов", 15);
    std::copy(word.begin(), word.end(), entry);
    return true;
  }
};

TEST_F(FormTest, F4OrTheMarkerRunsThePickListAndTheChosenWordFillsTheField) {
  PickLog::calls.clear();
  PickLog::choose = true;
  SetPickList(&PickLog::Run);
  form.StartField = kDict;
  Keys("<F4>");
  term.Action([] { EXPECT_EQ(ScreenText(kFieldRow[kDict], kFieldCol, 15), U(Field("Иванов", 15))); });
  ExpectFocusOn(kDict);
  term.Action([] { PickLog::choose = false; });
  term.Click(kFieldCol + 16, kFieldRow[kDict]);
  ExpectFocusOn(kDict);
  Keys("<Enter>");
  ExpectFocusOn(kPattern);
  Keys("<Esc><Esc>");
  Run();
  ASSERT_EQ(PickLog::calls.size(), 2u);
  EXPECT_EQ(PickLog::calls[0], &customers);
  EXPECT_EQ(U(Text(kDict)), U(Field("Иванов", 15)));
}

TEST_F(FormTest, TheHelpersFollowTheDescriptor) {
  EXPECT_EQ(FieldData(form, 1), form.DataBuffer);
  EXPECT_EQ(FieldData(form, 3), form.DataBuffer + 23);
  EXPECT_EQ(FieldData(form, 5), form.DataBuffer + 55);
  // Click areas: text width, date and dictionary width + 2.
  const struct {
    int col, row;
    uint16_t buttons;
    int field;  // 0: none
  } presses[] = {
      {35, 8, 1, 1},  {44, 8, 1, 1}, {45, 8, 1, 0},  {34, 8, 1, 0},  {49, 10, 1, 2}, {50, 10, 1, 0},
      {51, 14, 2, 4}, {52, 14, 1, 0}, {51, 12, 4, 3}, {52, 12, 1, 0}, {35, 9, 1, 0}, {40, 10, 0, 0},
  };
  for (const auto& p : presses) {
    InputEventRecord event;
    event.MouseX = static_cast<uint16_t>(p.col);
    event.MouseY = static_cast<uint16_t>(p.row);
    event.MouseButtons = p.buttons;
    uint8_t field = 9;
    EXPECT_EQ(FieldHit(form, event, field), p.field != 0) << p.col << "," << p.row;
    EXPECT_EQ(field, p.field != 0 ? p.field : 9) << p.col << "," << p.row;
  }
  // ButtonHit: the current button pressed again is pressed, as by Enter.
  InputEventRecord event;
  event.MouseX = 40, event.MouseY = kButtonRow, event.MouseButtons = 1, event.KeyCode = 0;
  uint8_t button = 1;
  EXPECT_EQ(ButtonHit(form, event, button), ButtonPress::Current);
  EXPECT_EQ(button, 2);
  EXPECT_EQ(ButtonHit(form, event, button), ButtonPress::Pressed);
  EXPECT_EQ(event.KeyCode, 0);
  event.MouseX = 48;  // between two buttons
  EXPECT_EQ(ButtonHit(form, event, button), ButtonPress::None);
  EXPECT_EQ(button, 2);
}

// The check owns the refuse-and-reopen loop: a refusal brings the form back
// on the field it names with the text as left; a form left with Esc is
// checked too; the check is asked once per way out.
TEST_F(FormTest, TheCheckReopensTheFormOnTheFieldItNames) {
  std::vector<std::string> seen;  // the button and the text of field 2 at each check
  form.Check = [&](FormDescriptor& f) -> FormVerdict {
    seen.push_back(std::to_string(f.Result) + ":" + Text(kText).substr(0, 3));
    if (f.Result == 1 && Text(kText)[0] == ' ') return {.Reopen = true, .StartField = kText};
    if (f.Result == 2) return {.Reopen = true};
    return {};
  };
  Keys("<Esc><Enter>");  // to the buttons, save: refused, no number
  ExpectFocusOn(kText);
  Keys("A-7<Esc><R><Enter>");  // clear: comes back on the first field
  ExpectFocusOn(kDate);
  Keys("<Esc><Enter>");  // save again: taken
  Run();
  EXPECT_EQ(form.Result, 1);
  EXPECT_EQ(form.StartField, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"1:   ", "2:A-7", "1:A-7"}));

  seen.clear();
  Keys("<Esc><Esc>");
  Run();
  EXPECT_EQ(form.Result, kFormEscaped);
  EXPECT_EQ(seen, (std::vector<std::string>{"27:A-7"}));
}

}  // namespace
}  // namespace debitor::test
