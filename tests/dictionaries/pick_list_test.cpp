// A dictionary-bound field of a form with the dictionary window as its pick
// list: F4 or a press on the marker opens the window, a chosen word fills
// the field and shows there, and the focus stays on the field.
#include <string>

#include "console/screen.h"
#include "dialogs/form.h"
#include "dictionaries/dictionary_descriptor.h"
#include "dictionaries/dictionary_window.h"
#include "window_fixture.h"

namespace debitor::test {
namespace {

using namespace debitor::keys;

constexpr int kCol = 40, kTextRow = 8, kDictRow = 10;

class PickListTest : public MachineTest {
 protected:
  PickListTest() {
    buffer = Field("N1") + Field("Старое");
    form.Title = Cp("Проверка");
    form.TitleCol = 30, form.TitleRow = 6;
    form.WinX1 = 10, form.WinY1 = 6, form.WinX2 = 70, form.WinY2 = 16;
    form.WinAttr = 0x31, form.FrameAttr = 0x31;
    form.ButtonCount = 1;
    form.ButtonPos[0] = {30, 14};
    form.ButtonCaptions[0] = Cp("     Выход     ");
    form.ButtonAttr = 0x1F, form.ButtonSelAttr = 0x4F;
    form.FieldCount = 2;
    form.Fields[0].Pos = {kCol, kTextRow};
    form.Fields[1].Pos = {kCol, kDictRow};
    form.Fields[0].Kind = KindText;
    form.Fields[1].Kind = KindDictionary;
    form.Fields[1].Dictionary = &GoodsDictionary();
    form.Fields[0].Width = form.Fields[1].Width = 15;
    form.Fields[0].Label = Cp("Номер:");
    form.Fields[1].Label = Cp("Товар(Услуга):");
    form.Fields[0].LabelPos = {15, kTextRow};
    form.Fields[1].LabelPos = {15, kDictRow};
    form.DataBuffer = reinterpret_cast<uint8_t*>(buffer.data());
    form.StartField = 2;
    InstallDictionaryPickList();
    WriteFileBytes("towar.dic", EntryBytes({"Гвозди", "Доски", "Шурупы"}));
  }
  ~PickListTest() override { SetPickList(nullptr); }

  std::string Word() const { return U(buffer.substr(15, 15)); }
  // Checks at this wait that the window of the goods is open.
  void ExpectWindow() {
    term.Action([] { EXPECT_EQ(ScreenText(1, 29, 23), "Словарь Товаров и Услуг"); });
  }
  // Checks at this wait that the form's dictionary field has the focus and shows word.
  void ExpectField(const std::string& word) {
    term.Action([word] {
      EXPECT_EQ(CursorRow(), kDictRow);
      EXPECT_EQ(CursorCol(), kCol);
      EXPECT_EQ(ScreenText(kDictRow, kCol - 1, 18), " " + U(Field(word)) + " ↓");
      EXPECT_EQ(AttrAt(kCol, kDictRow), 0x1F);
    });
  }

  std::string buffer;
  FormDescriptor form;
};

TEST_F(PickListTest, F4ChoosesAWordIntoTheField) {
  term.Key(kF4);
  ExpectWindow();
  term.Keys({kDown, kEnter});
  ExpectField("Доски");
  term.Keys({kEsc, kEsc});
  RunForm(form);
  EXPECT_EQ(Word(), U(Field("Доски")));
  EXPECT_EQ(U(buffer.substr(0, 15)), U(Field("N1")));
  EXPECT_EQ(ScreenSaveDepth(), 1);
}

TEST_F(PickListTest, APressOnTheMarkerOpensTheWindow) {
  term.Click(kCol + 16, kDictRow);
  ExpectWindow();
  term.Keys({kDown, kDown});
  term.Click(26, 21);  // the choose button is current: one click chooses
  ExpectField("Шурупы");
  // A press on the blank between the text and the marker opens nothing.
  term.Click(kCol + 15, kDictRow);
  ExpectField("Шурупы");
  term.Keys({kEsc, kEsc});
  RunForm(form);
  EXPECT_EQ(Word(), U(Field("Шурупы")));
}

TEST_F(PickListTest, LeavingTheWindowKeepsTheFieldAsItWas) {
  term.Key(kF4);
  term.Key(kEsc);
  ExpectField("Старое");
  term.Key(kF4);
  term.Keys({kLeft, kEnter});  // the exit button
  ExpectField("Старое");
  term.Keys({kEsc, kEsc});
  RunForm(form);
  EXPECT_EQ(Word(), U(Field("Старое")));
}

TEST_F(PickListTest, ChoosingInAnEmptyListKeepsTheFieldsText) {
  WriteFileBytes("towar.dic", "");
  term.Key(kF4);
  term.Keys({kLeft, kEnter});  // yes, a first entry
  term.Keys({kEnter, kRight, kEnter});  // but the dialog is left with its exit button
  term.Key(kEnter);  // choose in the empty list
  ExpectField("Старое");
  term.Keys({kEsc, kEsc});
  RunForm(form);
  EXPECT_EQ(Word(), U(Field("Старое")));
}

TEST_F(PickListTest, AWordAddedInTheWindowCanBeChosen) {
  term.Key(kF4);
  term.Keys({kRight, kRight, kRight, kEnter});  // add
  term.Type("Клей");
  term.Keys({kEnter, kEnter});
  // The new word is current; the add button stays current.
  term.Keys({kLeft, kLeft, kLeft, kEnter});
  ExpectField("Клей");
  term.Keys({kEsc, kEsc});
  RunForm(form);
  EXPECT_EQ(Word(), U(Field("Клей")));
  EXPECT_EQ(Words("towar.dic"), (std::vector<std::string>{"Гвозди", "Доски", "Клей", "Шурупы"}));
}

}  // namespace
}  // namespace debitor::test
