/*
 * Drives the message box and the yes/no question through a scripted headless terminal and checks
 * the drawn cells, the answer and the screen afterwards. A test first queues its steps (checks as
 * actions, then keys and clicks) and calls the dialog last, so the queueing order is the order in
 * which the dialog meets them. The fixture's snapshot of the filled screen is compared with the
 * screen after the call, which proves that a closed box puts back what it covered.
 */
#include <gtest/gtest.h>

#include "common/cp866.h"
#include "console/input.h"
#include "console/screen.h"
#include "dialogs/message_box.h"
#include "support/machine.h"

namespace debitor {
namespace {

using namespace keys;

class MessageBoxTest : public test::MachineTest {
 protected:
  void SetUp() override {
    // Attribute 0x1E over character 0x2A: a pattern unlike the cells checked inside the boxes, so
    // an untouched or restored cell can be told from a drawn one.
    ClearScreen(0x1E2A);
    before = ScreenCells();
  }
  Cells before{};
};

TEST_F(MessageBoxTest, DrawsTheRedWindowAndTonesBeforeWaiting) {
  term.Action([&] {
    EXPECT_EQ(CellAt(20, 9), 0x4FDA);
    EXPECT_EQ(CellAt(59, 15), 0x4FD9);
    EXPECT_EQ(CellAt(21, 14), 0x04DB);  // the red area
    EXPECT_EQ(CellAt(58, 10), 0x04DB);
    EXPECT_EQ(CellAt(60, 10), 0x1E2A);  // outside
    // ScreenText takes row, column and length, while CellAt and AttrAt take the column first: row
    // 10 from column 25 here is the same place as AttrAt(25, 10) below.
    EXPECT_EQ(test::ScreenText(10, 25, 31), "Ошибка печатающего устройства !");
    EXPECT_EQ(AttrAt(25, 10), 0x4F);
    EXPECT_EQ(test::ScreenText(13, 32, 15), "    Закрыть    ");
    EXPECT_EQ(AttrAt(32, 13), 0x71);
    // The tone came first and lasted 430 ms.
    ASSERT_EQ(speaker.Events().size(), 2u);
    EXPECT_EQ(speaker.Events()[0].hertz, 230);
    EXPECT_EQ(speaker.Events()[0].use, ToneUse::Alert);
    EXPECT_EQ(speaker.Events()[1].atMs - speaker.Events()[0].atMs, 430u);
  });
  term.Key(kEnter);
  ShowMessage(Cp("Ошибка печатающего устройства !"));
  EXPECT_EQ(ScreenCells(), before);
  EXPECT_EQ(ScreenSaveDepth(), 1);
}

TEST_F(MessageBoxTest, OnlyEnterOrAPressOnTheButtonCloses) {
  term.Keys({kEsc, kTab, Typed(' ')});
  term.Click(25, 10);  // the text line
  term.Click(20, 13);  // the frame
  // The caption is 15 cells wide from column 32, so its last column is 46 and 47 is the first one
  // outside.
  term.Click(47, 13);  // just right of the button
  term.Click(40, 13, 2);  // right button on the caption: closes
  term.Key(kEnter);       // left over
  ShowMessage(Cp("Неверный диапазон дат !"));
  // One step left means that the right click closed the box. Had it been ignored, the Enter would
  // have been used up too; had an earlier step closed the box, more would remain.
  EXPECT_EQ(term.StepsLeft(), 1u);
  EXPECT_EQ(ScreenCells(), before);
  term.DropScript();  // the Enter left over, checked above
}

class YesNoTest : public MessageBoxTest {};

TEST_F(YesNoTest, DrawsTheGreyWindowWithNoChosen) {
  term.Action([&] {
    EXPECT_EQ(CellAt(20, 9), 0x7FDA);
    EXPECT_EQ(CellAt(21, 11), 0x07DB);
    EXPECT_EQ(test::ScreenText(10, 30, 20), "Подтвердите удаление");
    EXPECT_EQ(test::ScreenText(13, 26, 10), "    Да    ");
    EXPECT_EQ(test::ScreenText(13, 44, 10), "   Нет    ");
    // The chosen button has attribute 0x4F and the other one 0x1F, so these two lines show that
    // the question starts on No.
    EXPECT_EQ(AttrAt(26, 13), 0x1F);
    EXPECT_EQ(AttrAt(44, 13), 0x4F);
  });
  term.Key(kEnter);
  EXPECT_FALSE(AskYesNo(Cp("Подтвердите удаление")));
  EXPECT_EQ(ScreenCells(), before);
}

TEST_F(YesNoTest, Answers) {
  // The choice starts on No in each case, and Left and Right both move to the other button: one
  // arrow gives Yes, two give No again. Esc answers No even with Yes chosen.
  struct Case {
    const char* name;
    std::function<void(HeadlessTerminal&)> script;
    bool yes;
  } cases[] = {
      {"Enter", [](HeadlessTerminal& t) { t.Key(kEnter); }, false},
      {"Left Enter", [](HeadlessTerminal& t) { t.Keys({kLeft, kEnter}); }, true},
      {"Right Enter", [](HeadlessTerminal& t) { t.Keys({kRight, kEnter}); }, true},
      {"Left Right Enter", [](HeadlessTerminal& t) { t.Keys({kLeft, kRight, kEnter}); }, false},
      {"Left Esc", [](HeadlessTerminal& t) { t.Keys({kLeft, kEsc}); }, false},
      {"Tab Up Down Enter", [](HeadlessTerminal& t) { t.Keys({kTab, kUp, kDown, kEnter}); }, false},
      {"click Yes", [](HeadlessTerminal& t) { t.Click(26, 13); }, true},
      {"right click Yes", [](HeadlessTerminal& t) { t.Click(35, 13, 2); }, true},
      {"click No after Left", [](HeadlessTerminal& t) { t.Key(kLeft); t.Click(53, 13); }, false},
      {"click beside then Left Enter",
       [](HeadlessTerminal& t) {
         // Column 40 lies between Yes (columns 26 to 35) and No (44 to 53); the next click is on
         // the row above the buttons.
         t.Click(40, 13);
         t.Click(30, 12);
         t.Keys({kLeft, kEnter});
       },
       true},
  };
  for (const auto& c : cases) {
    c.script(term);
    EXPECT_EQ(AskYesNo(Cp("Внести первую запись ?")), c.yes) << c.name;
    // The cases share one terminal, so a step left over here would be taken as input by the next
    // question.
    EXPECT_EQ(term.StepsLeft(), 0u) << c.name;
    EXPECT_EQ(ScreenCells(), before) << c.name;
  }
}

}  // namespace
}  // namespace debitor
