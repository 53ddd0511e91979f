// The real program on a terminal: the main menu as a user sees it, keys and
// mouse, the larger and the too-small terminal, and the terminal left clean
// on every way out.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "vterm_harness.h"

namespace debitor::e2e {
namespace {

const char* const kTitle = "Программа Тарвы по Учету Покупателей";
constexpr int kItemCount = 7;
const char* const kItems[kItemCount] = {
    "     Внести запись о покупке товара     ", "Внести запись о оплате купленного товара",
    "       Отчет по одному покупателю       ", "     Отчетность по всем покупателям     ",
    "              О программе               ", "Анализ задолженности",
    "      Выход       ",
};
constexpr int kItemRows[kItemCount] = {3, 7, 11, 15, 19, 23, 23};
constexpr int kItemColumns[kItemCount] = {19, 19, 19, 19, 19, 19, 41};
constexpr int kItemWidths[kItemCount] = {40, 40, 40, 40, 40, 20, 18};

// The highlighted item (1-7) judged by the colours of the item texts at the
// given offset of the screen on the terminal; 0 when not exactly one is.
int Highlighted(const VtermSession& s, int dx = 0, int dy = 0) {
  int chosen = 0;
  for (int k = 0; k < kItemCount; ++k) {
    int attr = s.PcAttr(kItemColumns[k] + dx, kItemRows[k] + dy);
    if (attr == 0x4F) {
      if (chosen != 0) return 0;
      chosen = k + 1;
    } else if (attr != 0x9F) {
      return 0;
    }
  }
  return chosen;
}

void ExpectRestored(const VtermSession& s) {
  EXPECT_FALSE(s.AltScreen());
  EXPECT_EQ(s.MouseMode(), VTERM_PROP_MOUSE_NONE);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  const std::string& out = s.Output();
  size_t tail = out.rfind("\x1b[?1049l");
  ASSERT_NE(tail, std::string::npos);
  // Mouse and focus reporting, cursor shape and colours are reset before the main screen comes back.
  for (const char* seq :
       {"\x1b[?1000l", "\x1b[?1002l", "\x1b[?1006l", "\x1b[?1004l", "\x1b[?2004l", "\x1b[0 q", "\x1b[?25h",
        "\x1b[0m"}) {
    size_t at = out.rfind(seq);
    EXPECT_TRUE(at != std::string::npos && at < tail) << "missing before the end: " << seq;
  }
}

bool BlankOnBlack(const VtermSession& s, int col, int row) {
  return s.Text(row, col, 1) == " " && s.PcAttr(col, row) == 0x00;
}

bool MenuShown(VtermSession& s, int dx = 0, int dy = 0) {
  return s.WaitFor([&] {
    if (s.Text(dy, 21 + dx, 36) != kTitle) return false;
    for (int k = 0; k < kItemCount; ++k)
      if (s.Text(kItemRows[k] + dy, kItemColumns[k] + dx, kItemWidths[k]) !=
          kItems[k])
        return false;
    return Highlighted(s, dx, dy) != 0;
  });
}

TEST(MainMenuE2E, ShowsTheMenuInItsColoursAndEndsCleanOnEsc) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(MenuShown(s)) << s.Row(0);
  EXPECT_TRUE(s.AltScreen());
  EXPECT_NE(s.MouseMode(), VTERM_PROP_MOUSE_NONE);
  EXPECT_FALSE(s.CursorVisible());  // parked below the last row
  EXPECT_EQ(Highlighted(s), 1);
  // The title row in the title's background, the background in light shade.
  EXPECT_EQ(s.PcAttr(21, 0), 0xF8);
  // The title row's fill, white full blocks, reaches the terminal as blanks
  // on white: no font can leave a gap in them.
  EXPECT_EQ(s.Text(0, 0, 3), "   ");
  EXPECT_EQ(s.PcAttr(0, 0) >> 4, 0x0F);
  EXPECT_EQ(s.Output().find("█"), std::string::npos);
  EXPECT_EQ(s.Text(1, 0, 3), "░░░");
  EXPECT_EQ(s.PcAttr(0, 1), 0x9F);
  // Frames: the chosen one red, the others light blue.
  EXPECT_EQ(s.Text(2, 18, 1), "┌");
  EXPECT_EQ(s.Text(4, 59, 1), "┘");
  EXPECT_EQ(s.PcAttr(18, 2), 0x4F);
  EXPECT_EQ(s.PcAttr(18, 6), 0x9F);

  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectRestored(s);
}

TEST(MainMenuE2E, KeysMoveTheHighlight) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(MenuShown(s));
  s.Send(vt::kDown);
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 2; }));
  s.Send(vt::kTab);
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 3; }));
  s.Send(vt::kUp);
  s.Send(vt::kUp);
  s.Send(vt::kUp);  // wraps from item 1 to item 7
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 7; }));
  // Keypad 8 in application mode: the keypad's Up in the menu.
  s.Send(vt::KeypadDigit(8));
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 6; }));
  // Latin capital P has the code of Down.
  s.Send("P");
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 7; }));
  // Enter on the last item ends the program.
  s.Send(vt::kEnter);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectRestored(s);
}

// A paste is typed text: an Esc, an Enter or a key's sequence pasted at the
// menu neither ends the program nor moves the highlight.
TEST(MainMenuE2E, APasteIsTypedTextAndItsEscDoesNotEndTheProgram) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(MenuShown(s));
  EXPECT_NE(s.Output().find("\x1b[?2004h"), std::string::npos) << "bracketed paste is not asked for";
  s.Send(std::string("\x1b[200~") + vt::kEsc + vt::kDown + vt::kEnter + vt::kEsc + "\x1b[201~");
  s.Settle(300);
  ASSERT_EQ(waitpid(s.Pid(), nullptr, WNOHANG), 0) << "the pasted Esc ended the program";
  EXPECT_EQ(Highlighted(s), 1);
  // Keys typed after the paste act again.
  s.Send(vt::kDown);
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 2; }));
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectRestored(s);
}

TEST(MainMenuE2E, MouseClicksMoveTheHighlightAndIgnoreTheRightButton) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(MenuShown(s));
  s.Click(30, 15);  // item 4's text, press and release in one go
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 4; }));
  s.Click(59, 12);  // the frame corner of item 3
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 3; }));
  s.Click(30, 5);   // between two frames
  s.Click(50, 23, 2);  // right button on item 7
  s.Settle(300);
  EXPECT_EQ(Highlighted(s), 3);
  // A second click on the chosen item starts it: the last item ends the program.
  s.Click(50, 23);
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 7; }));
  s.Settle(300);  // the pause after a press
  s.Click(50, 23);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectRestored(s);
}

TEST(MainMenuE2E, LargerTerminalCentresTheScreenAndTranslatesTheMouse) {
  VtermSession s(100, 30);
  ASSERT_TRUE(s.Start());
  const int dx = 10, dy = 2;
  ASSERT_TRUE(MenuShown(s, dx, dy)) << s.Row(dy);
  // Around the screen: blanks on black, not the terminal's own background.
  for (auto [col, row] : {std::pair{0, 0}, {9, 10}, {90, 10}, {99, 10}, {50, 1}, {50, 27}, {99, 29}})
    EXPECT_TRUE(BlankOnBlack(s, col, row)) << col << "," << row;
  EXPECT_EQ(s.PcAttr(dx, dy + 1), 0x9F);
  EXPECT_EQ(s.PcAttr(dx + 79, dy + 24), 0x9F);
  // Item 5's text sits at terminal row 21, column 29 and on.
  s.Click(40, 21);
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s, dx, dy) == 5; }));
  // A click outside the screen does nothing.
  s.Click(5, 9);
  s.Settle(300);
  EXPECT_EQ(Highlighted(s, dx, dy), 5);
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The colours reach the terminal as the VGA palette in the terminal's best
// encoding (the terminal's own 16 when asked), and the area around a centred
// screen is black in the same encoding.
TEST(MainMenuE2E, ColoursAreTheVgaPaletteInTheTerminalsEncoding) {
  using Colour = VtermSession::TermColour;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    Colour titleFg, titleBg, black;  // the title row's dark grey on white; the surround
  };
  const Colour rgbGrey = VtermSession::Rgb(0x555555), rgbWhite = VtermSession::Rgb(0xFFFFFF),
               rgbBlack = VtermSession::Rgb(0x000000);
  const Colour cubeGrey = VtermSession::Indexed(240), cubeWhite = VtermSession::Indexed(231),
               cubeBlack = VtermSession::Indexed(16);
  const Colour ansiGrey = VtermSession::Indexed(8), ansiWhite = VtermSession::Indexed(15),
               ansiBlack = VtermSession::Indexed(0);
  const Case cases[] = {
      {"COLORTERM=truecolor", {{"COLORTERM", "truecolor"}}, rgbGrey, rgbWhite, rgbBlack},
      {"COLORTERM=24bit, TERM=xterm", {{"COLORTERM", "24bit"}, {"TERM", "xterm"}}, rgbGrey, rgbWhite, rgbBlack},
      {"TERM=xterm-256color", {}, cubeGrey, cubeWhite, cubeBlack},
      {"TERM=screen-256color", {{"TERM", "screen-256color"}}, cubeGrey, cubeWhite, cubeBlack},
      {"TERM=xterm", {{"TERM", "xterm"}}, ansiGrey, ansiWhite, ansiBlack},
      {"TERM=linux", {{"TERM", "linux"}}, ansiGrey, ansiWhite, ansiBlack},
      {"the terminal's own palette", {{"COLORTERM", "truecolor"}, {"DEBITOR_PALETTE", "terminal"}}, ansiGrey,
       ansiWhite, ansiBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VtermSession s(100, 30);
    for (const auto& [name, value] : c.env) s.SetEnv(name, value);
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(MenuShown(s, 10, 2));
    auto [fg, bg] = s.Colours(10 + 21, 2);
    EXPECT_TRUE(fg == c.titleFg) << "foreground " << fg.kind << " " << fg.index << " " << fg.rgb;
    EXPECT_TRUE(bg == c.titleBg) << "background " << bg.kind << " " << bg.index << " " << bg.rgb;
    for (auto [col, row] : {std::pair{0, 0}, {5, 15}, {95, 15}, {50, 29}}) {
      EXPECT_EQ(s.Text(row, col, 1), " ");
      EXPECT_TRUE(s.Colours(col, row).second == c.black) << "around the screen at " << col << "," << row;
    }
    s.Send(vt::kEsc);
    int status = 0;
    ASSERT_TRUE(s.WaitExit(status));
    ExpectRestored(s);
  }
}

TEST(MainMenuE2E, ResizeRedrawsAndTooSmallShowsTheMessage) {
  VtermSession s(60, 20);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitFor([&] { return s.Row(0).find("80 x 25") != std::string::npos; })) << s.Row(0);
  // Nothing acts unseen while the message shows: not the keys that would open
  // the report's dialog, not Esc, not a click; all of it is dropped.
  s.Send(std::string(vt::kDown) + vt::kDown + vt::kDown + vt::kEnter);
  s.Click(5, 5);
  s.Send(vt::kEsc);
  s.Settle(300);
  s.Resize(80, 25);
  ASSERT_TRUE(MenuShown(s));
  s.Settle(300);
  EXPECT_EQ(Highlighted(s), 1);
  EXPECT_EQ(waitpid(s.Pid(), nullptr, WNOHANG), 0) << "the program ended unseen";
  s.Send(vt::kDown);  // and now keys act again
  ASSERT_TRUE(s.WaitFor([&] { return Highlighted(s) == 2; }));
  s.Resize(100, 27);
  ASSERT_TRUE(MenuShown(s, 10, 1));
  EXPECT_TRUE(BlankOnBlack(s, 0, 0));
  EXPECT_TRUE(BlankOnBlack(s, 95, 26));
  s.Resize(79, 25);
  ASSERT_TRUE(s.WaitFor([&] { return s.Row(0).find("80 x 25") != std::string::npos; }));
  EXPECT_TRUE(s.DefaultColours(0, 5));
  s.Resize(80, 25);
  ASSERT_TRUE(MenuShown(s));
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectRestored(s);
}

TEST(MainMenuE2E, EndingSignalsLeaveTheTerminalClean) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    VtermSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(MenuShown(s));
    kill(s.Pid(), sig);
    int status = 0;
    ASSERT_TRUE(s.WaitExit(status));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    ExpectRestored(s);
  }
}

// A press whose release never comes (the pointer left the window) must not
// freeze the program: keys still act, and an end signal is still acted on.
TEST(MainMenuE2E, APressWithoutItsReleaseStarvesNeitherKeysNorSignals) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(MenuShown(s));
  // Held between two items (a press there does nothing), for good.
  s.Press(30, 5);
  s.Settle(600);
  s.Send(vt::kDown);
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 2; })) << "a key is ignored while the button is held";
  s.Press(30, 9);  // held again
  s.Settle(600);
  auto signalled = std::chrono::steady_clock::now();
  kill(s.Pid(), SIGTERM);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status)) << "the held button starves the signal";
  // At its next look at the input, not by the watchdog a second later.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled).count(),
            1000);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  ExpectRestored(s);
}

// The wheel scrolls: a step is Up or Down, never a press.
TEST(MainMenuE2E, TheWheelMovesTheHighlightAndPressesNothing) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(MenuShown(s));
  auto wheel = [](bool down) { return std::string("\x1b[<") + (down ? "65" : "64") + ";30;20M"; };
  s.Send(wheel(true) + wheel(true));
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 3; }));
  s.Send(wheel(false));
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 2; }));
  // Over the highlighted item a step is no second click: nothing starts.
  s.Send("\x1b[<65;30;8M");
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 3; }));
  s.Settle(300);
  EXPECT_EQ(s.Text(8, 19, 40).find("Выберите"), std::string::npos);
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(MainMenuE2E, FatalSignalLeavesTheTerminalClean) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(MenuShown(s));
  kill(s.Pid(), SIGSEGV);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  ExpectRestored(s);
}

TEST(MainMenuE2E, StopGivesTheTerminalBackAndContinueRedraws) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(MenuShown(s));
  s.Send(vt::kDown);
  ASSERT_TRUE(s.WaitFor([&] { return Highlighted(s) == 2; }));
  kill(s.Pid(), SIGTSTP);
  int status = 0;
  pid_t r = 0;
  ASSERT_TRUE(s.WaitFor([&] {
    r = waitpid(s.Pid(), &status, WNOHANG | WUNTRACED);
    return r == s.Pid();
  }));
  ASSERT_TRUE(WIFSTOPPED(status));
  s.Settle();
  EXPECT_FALSE(s.AltScreen());
  EXPECT_EQ(s.MouseMode(), VTERM_PROP_MOUSE_NONE);
  EXPECT_TRUE(s.CursorVisible());

  size_t before = s.Output().size();
  kill(s.Pid(), SIGCONT);
  ASSERT_TRUE(s.WaitFor([&] { return s.AltScreen(); }));
  ASSERT_TRUE(MenuShown(s));
  s.Settle();
  EXPECT_GT(s.Output().size() - before, 4000u) << "the whole screen is drawn again";
  EXPECT_EQ(Highlighted(s), 2);
  EXPECT_NE(s.MouseMode(), VTERM_PROP_MOUSE_NONE);
  EXPECT_FALSE(s.CursorVisible()) << "the menu's cursor is parked out of sight again";
  s.Send(vt::kEsc);
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectRestored(s);
}

TEST(MainMenuE2E, CtrlCIsAKeyNotAnEnd) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(MenuShown(s));
  s.Send("\x03");
  s.Send(vt::kDown);
  EXPECT_TRUE(s.WaitFor([&] { return Highlighted(s) == 2; }));
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(MainMenuE2E, PlainCLocaleStillShowsCyrillic) {
  VtermSession s;
  s.SetEnv("LANG", "C");
  s.SetEnv("LC_ALL", "C");
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(MenuShown(s));
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Idle means idle, and a key redraws only what changed.
TEST(MainMenuE2E, IdleUsesNoCpuAndADownWritesLittle) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(MenuShown(s));
  s.Settle();
  size_t firstFrame = s.Output().size();
  auto cpuTicks = [&] {
    std::ifstream stat("/proc/" + std::to_string(s.Pid()) + "/stat");
    std::ostringstream read;
    read << stat.rdbuf();
    std::string text = read.str();
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
      if (i == 14) utime = std::stol(f);
      if (i == 15) stime = std::stol(f);
    }
    return utime + stime;
  };
  long before = cpuTicks();
  s.Pump(1000);
  long used = cpuTicks() - before;
  EXPECT_LE(used, 1) << "clock ticks of CPU while idle for a second";

  s.Send(vt::kDown);
  ASSERT_TRUE(s.WaitFor([&] { return Highlighted(s) == 2; }));
  s.Settle();
  size_t down = s.Output().size() - firstFrame;
  printf("[ bytes ] first frame %zu, one Down %zu\n", firstFrame, down);
  EXPECT_GT(firstFrame, 4000u);
  EXPECT_LT(firstFrame, 12000u);
  // Two items change: 2 x 40 text cells and 2 x 124 frame cells at most.
  EXPECT_LT(down, 1200u);
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
}

TEST(ProgramEntryE2E, RefusesToRunWithoutATerminal) {
  std::string cmd = std::string("cd /tmp && ") + DEBITOR_BINARY + " </dev/null 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(out.find("terminal"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b["), std::string::npos) << "nothing may be written to the terminal";
}

}  // namespace
}  // namespace debitor::e2e
