// The one input path: whatever terminal is installed only hands on what it
// takes in; the console keeps the keys, repairs keypad keys and keeps the one
// mouse latch, so the headless machine of the tests is read through the same
// latch as the real terminal.
#include <gtest/gtest.h>

#include <vector>

#include "console/input.h"
#include "console/keys.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

using namespace keys;

// A terminal that hands on a prepared list of input at the next look.
class ListTerminal : public Terminal {
 public:
  std::vector<InputItem> next;
  void Present(const FrameView&) override {}
  bool MouseAvailable() override { return true; }
  bool NumLockOn() override { return true; }
  bool TakeInput(std::vector<InputItem>& into) override {
    bool took = !next.empty();
    into.insert(into.end(), next.begin(), next.end());
    next.clear();
    return took;
  }
  void WaitForInput() override {}
  bool ShutdownRequested() override { return false; }
};

InputItem Item(InputItem::Kind kind, uint16_t button = 0, uint16_t col = 0, uint16_t row = 0) {
  InputItem in;
  in.kind = kind;
  in.button = button;
  in.col = col;
  in.row = row;
  return in;
}

InputItem KeyItem(KeyStroke key) {
  InputItem in = Item(InputItem::Key);
  in.key = key;
  return in;
}

class InputPath : public MachineTest {
 protected:
  InputPath() {
    Platform platform = Plat();
    platform.terminal = &list;
    SetPlatform(platform);
    InitMouse();
  }
  ListTerminal list;
};

TEST_F(InputPath, TheLatchKeepsAPressForOneLookAndHoldsUntilLetGo) {
  list.next = {Item(InputItem::Press, 1, 10, 5), Item(InputItem::Release, 1)};
  MouseSample m = MouseNow();
  EXPECT_EQ(m.buttons, 1);
  EXPECT_EQ(m.col, 10);
  EXPECT_EQ(m.row, 5);
  EXPECT_EQ(MouseNow().buttons, 0) << "a click is seen once";

  struct Case {
    const char* name;
    InputItem ending;
    uint16_t after;
  } cases[] = {
      {"its release", Item(InputItem::Release, 2), 0},
      {"a release of all", Item(InputItem::Release, 0), 0},
      {"a key", KeyItem(kEnter), 0},
      {"the focus lost", Item(InputItem::LetGo), 0},
      {"a motion with nothing held", Item(InputItem::Motion, 0, 3, 3), 0},
      {"a motion with the button", Item(InputItem::Motion, 2, 3, 3), 2},
      {"the other button's release", Item(InputItem::Release, 1), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropInput();
    list.next = {Item(InputItem::Press, 2, 1, 1)};
    EXPECT_EQ(MouseNow().buttons, 2);
    EXPECT_EQ(MouseNow().buttons, 2) << "held";
    list.next = {c.ending};
    EXPECT_EQ(MouseNow().buttons, c.after);
  }
  DropInput();
}

TEST_F(InputPath, ADropForgetsTheKeysAndThePressNotYetUsed) {
  list.next = {KeyItem(Typed('a')), Item(InputItem::Press, 1, 2, 2), KeyItem(Typed('b'))};
  ASSERT_TRUE(KeyWaiting());
  list.next = {Item(InputItem::Drop), KeyItem(Typed('c'))};
  EXPECT_EQ(ReadKey(), Typed('c').Word()) << "only what came after the drop counts";
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(MouseNow().buttons, 0);
}

TEST_F(InputPath, TheKeypadRepairChangesTheKeyInTheConsolesQueue) {
  list.next = {KeyItem(Keypad('8')), KeyItem(Keypad('8'))};
  ASSERT_TRUE(PollKey());
  EXPECT_EQ(ReadKey(), KeyWord('8', '8')) << "polled: the digit";
  EXPECT_EQ(ReadKey(), KeyWord(kScanUp, '8')) << "read without the poll: keypad 8 is Up";
}

// The headless machine is read through the same latch: a key typed while its
// press is held ends the hold, as on the real terminal.
using HeadlessInputPath = MachineTest;

TEST_F(HeadlessInputPath, AKeyEndsAHeldPress) {
  term.Hold(4, 4, 60000);
  term.Key(kEnter);
  WaitForInput();
  EXPECT_EQ(MouseNow().buttons, 1);
  EXPECT_EQ(MouseNow().buttons, 1) << "held";
  WaitForInput();
  EXPECT_EQ(ReadKey(), kEnter.Word());
  EXPECT_EQ(MouseNow().buttons, 0);
}

}  // namespace
}  // namespace debitor::test
