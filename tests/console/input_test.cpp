/*
 * Runs scripted keys, clicks and holds through the console's input calls and checks the events,
 * key words and timing that come out. WaitEvent fills the record that LastEvent shows; PollKey
 * works on the waiting key before ReadKey takes it off. Time is the test clock's, so millisecond
 * counts are exact.
 */
#include <gtest/gtest.h>

#include "console/input.h"
#include "console/screen.h"
#include "console/sound.h"
#include "support/machine.h"

namespace debitor {
namespace {

using namespace keys;

class InputTest : public test::MachineTest {};

TEST_F(InputTest, KeyCodesFollowTheScanCodeRule) {
  // Codes are not unique: Tab and Shift+Tab both give 0x0F, and Ctrl+PgUp gives 0x84 like the
  // typed byte 0x84. F1, F4 and Home give 0.
  struct Case {
    KeyStroke key;
    uint8_t code;
  } cases[] = {
      {kEnter, 0x0D},       {kEsc, 0x1B},        {kBackspace, 0x08}, {kTab, 0x0F},
      {kShiftTab, 0x0F},    {kF2, 0x3C},         {kF1, 0},           {kF4, 0},
      {kHome, 0},           {kUp, 0x48},         {kPgUp, 0x49},      {kLeft, 0x4B},
      {kRight, 0x4D},       {kEnd, 0x4F},        {kDown, 0x50},      {kPgDn, 0x51},
      {kInsert, 0x52},      {kDelete, 0x53},     {kCtrlPgDn, 0x76},  {kCtrlPgUp, 0x84},
      {Typed('P'), 'P'},    {Typed('a'), 'a'},   {Typed(0x84), 0x84}, {Keypad('8'), 0x48},
      {Keypad('7'), '7'},
  };
  for (const auto& c : cases) term.Key(c.key);
  for (const auto& c : cases) {
    WaitEvent();
    EXPECT_EQ(LastEvent().KeyCode, c.code) << std::hex << c.key.Word();
    EXPECT_EQ(LastEvent().MouseButtons, 0);
  }
}

TEST_F(InputTest, HeldButtonRepeatsEvery250Milliseconds) {
  term.Hold(30, 7, 600);
  uint64_t start = clock.NowMs();
  int events = 0;
  term.Key(kEsc);
  for (;;) {
    WaitEvent();
    if (LastEvent().MouseButtons == 0) break;
    EXPECT_EQ(LastEvent().MouseX, 30);
    EXPECT_EQ(LastEvent().MouseY, 7);
    ++events;
  }
  EXPECT_EQ(LastEvent().KeyCode, 0x1B);
  // Seen at 0, 250 and 500 ms; released at 600.
  EXPECT_EQ(events, 3);
  // The wait after the third event runs its full 250 ms, past the release at 600: 500 + 250 = 750.
  EXPECT_EQ(clock.NowMs() - start, 750u);
}

TEST_F(InputTest, AClickIsOneEventAndWithoutAMouseOnlyKeysCount) {
  term.Click(5, 6, 2);
  term.Key(kEnter);
  WaitEvent();
  EXPECT_EQ(LastEvent().MouseButtons, 2);
  WaitEvent();
  EXPECT_EQ(LastEvent().KeyCode, 0x0D);

  SetMousePresent(false);
  term.Click(5, 6);
  term.Key(kTab);
  WaitEvent();
  EXPECT_EQ(LastEvent().MouseButtons, 0);
  EXPECT_EQ(LastEvent().KeyCode, 0x0F);
  ReadMouse();
  EXPECT_EQ(LastEvent().MouseButtons, 0);
  // Without a mouse nobody looks at the press.
  EXPECT_EQ(term.Unused(), "a press never looked at");
  term.DropScript();
}

TEST_F(InputTest, PollKeyRepairsKeypadKeysUnderNumLock) {
  // The word holds the scan code in its high byte and the character in its low one: 0x342E is scan
  // code 0x34 with a point.
  struct Case {
    KeyStroke key;
    bool numLock;
    uint16_t word;
  } cases[] = {
      {Keypad('8'), true, 0x3838},   // the digit, with the main key's scan code
      {Keypad('0'), true, 0x3030},   // keypad 0 sits on Insert's scan code: no toggle
      {Keypad('.'), true, 0x342E},   // the point, not Delete
      {Keypad('8'), false, 0x4838},  // without Num Lock the keypad keeps its code
      {kUp, true, 0x4800},           // the arrow keys are not keypad keys here
      {kDelete, true, 0x5300},
      {KeyStroke{0, 0x48, true}, true, 0x0000},  // Shift+keypad 8: character 0, scan 0
  };
  for (const auto& c : cases) {
    term.SetNumLock(c.numLock);
    term.Key(c.key);
    WaitForInput();
    ASSERT_TRUE(PollKey());
    EXPECT_EQ(ReadKey(), c.word) << std::hex << c.key.Word();
  }
  EXPECT_EQ(InsertMode(), 1);
  EXPECT_FALSE(PollKey());
}

TEST_F(InputTest, InsertTogglesTheModeAndTheCursorShapeOnce) {
  ASSERT_EQ(InsertMode(), 1);
  term.Key(kInsert);
  WaitForInput();
  ASSERT_TRUE(PollKey());
  EXPECT_EQ(InsertMode(), 2);
  EXPECT_FALSE(CursorUnderline());
  // The poll has already counted the press; reading only removes the key. The mode runs 1, 2, 3
  // instead of flipping between two values.
  ReadKey();
  term.Key(kInsert);
  WaitForInput();
  ASSERT_TRUE(PollKey());
  ReadKey();
  EXPECT_EQ(InsertMode(), 3);
  EXPECT_TRUE(CursorUnderline());
}

TEST_F(InputTest, WaitButtonDropsOtherKeysAndPressesElsewhere) {
  term.Keys({kEsc, Typed('x')});
  term.Click(31, 13);  // left of the area
  term.Click(40, 12);  // above it
  term.Key(kEnter);
  term.Key(Typed('z'));  // must still be waiting afterwards
  // Enter ends the wait, as would a press in columns 32 to 46 of row 13. The one step left is the
  // z.
  WaitButton(0x0D, 32, 46, 13);
  EXPECT_EQ(term.StepsLeft(), 1u);

  // The second wait discards the z, then takes this press: column 46 is still inside, and button 2
  // counts too.
  term.Click(46, 13, 2);
  WaitButton(0x0D, 32, 46, 13);
  EXPECT_EQ(term.StepsLeft(), 0u);
}

TEST_F(InputTest, DelayWaitsOnTheClockAndSoundGoesToTheSpeaker) {
  Sound(230, ToneUse::Alert);
  Delay(430);
  NoSound();
  Beep();
  EXPECT_EQ(clock.NowMs(), 430u);
  // The tone, its end and the beep make three events; the second is stamped 430 because Delay
  // moved the clock.
  ASSERT_EQ(speaker.Events().size(), 3u);
  EXPECT_EQ(speaker.Events()[0].hertz, 230);
  EXPECT_EQ(speaker.Events()[0].use, ToneUse::Alert);
  EXPECT_EQ(speaker.Events()[1].atMs, 430u);
  EXPECT_EQ(speaker.Beeps(), 1);
}

}  // namespace
}  // namespace debitor
