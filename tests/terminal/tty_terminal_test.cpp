// The real terminal on a pseudo-terminal, read through the console as the
// program reads it: taking it over and giving it back, keys and the Esc
// timeout in real time, the mouse latch, blocking waits, centring and resizes.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "console/input.h"
#include "platform/keys.h"

namespace debitor {
namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

class TtyTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    SetSize(80, 25);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // The terminal is read through the console, as the program reads it.
    previous_ = Plat();
    Platform platform;
    platform.terminal = &term_;
    SetPlatform(platform);
    ResetInput();
  }
  void TearDown() override {
    SetPlatform(previous_);
    ResetInput();
    term_.Close();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  void SetSize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // What the terminal has written so far.
  std::string Drain() {
    std::string out;
    char buf[8192];
    for (;;) {
      pollfd pfd{master_, POLLIN, 0};
      if (poll(&pfd, 1, 20) <= 0) break;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  // Waits (as the program does) until a key is there or the time is up.
  bool WaitKey(int ms = 30000) {
    auto start = Clock::now();
    while (!KeyWaiting()) {
      if (MsSince(start) > ms) return false;
      WaitForInput();
    }
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  TtyTerminal term_;
  Platform previous_;
};

TEST_F(TtyTerminalTest, RefusesWhatIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TtyTerminal t;
  EXPECT_FALSE(t.Open(fds[0], fds[1]));
  EXPECT_FALSE(t.MouseAvailable());
  close(fds[0]);
  close(fds[1]);
}

TEST_F(TtyTerminalTest, TakesTheTerminalOverAndGivesItBackAsItWas) {
  termios before{};
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  ASSERT_TRUE(term_.Open(slave_, slave_));
  EXPECT_TRUE(term_.MouseAvailable());
  termios raw{};
  tcgetattr(slave_, &raw);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  std::string enter = Drain();
  EXPECT_NE(enter.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(enter.find("\x1b[?1000h\x1b[?1002h\x1b[?1006h"), std::string::npos);

  term_.Close();
  EXPECT_EQ(Drain(), kTerminalRestore);
  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  term_.Close();  // a second time: nothing more
  EXPECT_EQ(Drain(), "");
}

TEST_F(TtyTerminalTest, KeysArriveDecodedAndEscWaitsOnlyItsTimeout) {
  ASSERT_TRUE(term_.Open(slave_, slave_));
  Drain();
  Type("\x1b[B\xd0\x96");
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(ReadKeyStroke().Word(), keys::kDown.Word());
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(ReadKeyStroke().ch, 0x86);  // Ж
  EXPECT_FALSE(KeyWaiting());

  // A lone Esc: the key comes after the short timeout, not at once and not late.
  auto start = Clock::now();
  Type("\x1b");
  ASSERT_TRUE(WaitKey());
  long waited = MsSince(start);
  EXPECT_EQ(ReadKeyStroke().Word(), keys::kEsc.Word());
  EXPECT_GE(waited, kEscTimeoutMs - 2);
  EXPECT_LT(waited, 300);

  // A sequence whose halves come a few milliseconds apart is one key.
  Type("\x1b[");
  EXPECT_FALSE(KeyWaiting());
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Type("5;5~");
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(ReadKeyStroke().Word(), keys::kCtrlPgUp.Word());
  EXPECT_FALSE(KeyWaiting());
}

// The terminal asks for bracketed paste; a paste's Esc is never the key, and
// a paste whose end is lost ends after its longer wait, not at the Esc
// timeout, after which a lone Esc is the key again.
TEST_F(TtyTerminalTest, APasteIsTextAndItsLostEndTimesOut) {
  ASSERT_TRUE(term_.Open(slave_, slave_));
  EXPECT_NE(Drain().find("\x1b[?2004h"), std::string::npos) << "bracketed paste is not asked for";
  Type("\x1b[200~a\x1b\x1b[201~");
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(ReadKeyStroke().ch, 'a');
  std::this_thread::sleep_for(std::chrono::milliseconds(3 * kEscTimeoutMs));
  Type("z");
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(ReadKeyStroke().ch, 'z') << "the pasted Esc came out as a key";

  // A paste that comes in two parts, longer apart than the Esc timeout, is
  // one paste: the Esc of its second part is text too.
  Type("\x1b[200~c");
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(ReadKeyStroke().ch, 'c');
  std::thread rest([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * kEscTimeoutMs));
    Type("\x1b\x1b[201~z");
  });
  ASSERT_TRUE(WaitKey());  // waiting, as the program does, through the pause
  EXPECT_EQ(ReadKeyStroke().ch, 'z') << "the Esc after a pause in the paste came out as a key";
  rest.join();

  // The end never comes; the Esc could be its start, and is not the key.
  Type("\x1b[200~b\x1b");
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(ReadKeyStroke().ch, 'b');
  // Something typed well after the paste's wait, whatever the terminal does
  // meanwhile (a wait that never ends is a failure, not a hang).
  std::thread typist([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPasteTimeoutMs + 400));
    Type("y");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(kPasteTimeoutMs + 100));
  WaitForInput();  // the paste's wait has run out
  EXPECT_FALSE(KeyWaiting()) << "an Esc of the paste whose end was lost came out as a key";
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(ReadKeyStroke().ch, 'y');
  typist.join();
  auto start = Clock::now();
  Type("\x1b");
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(ReadKeyStroke().Word(), keys::kEsc.Word());
  EXPECT_LT(MsSince(start), kPasteTimeoutMs) << "the Esc waited for the paste's timeout";
}

TEST_F(TtyTerminalTest, WaitForInputBlocksUntilInputComes) {
  ASSERT_TRUE(term_.Open(slave_, slave_));
  Drain();
  std::thread typist([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Type("q");
  });
  auto start = Clock::now();
  std::clock_t cpuBefore = std::clock();
  WaitForInput();
  long waited = MsSince(start);
  double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  typist.join();
  EXPECT_GE(waited, 120);
  EXPECT_LT(cpuMs, 20.0) << "waiting must sleep, not spin";
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyStroke().ch, 'q');
}

TEST_F(TtyTerminalTest, APressIsSeenOnceEvenWhenItsReleaseCameAlready) {
  ASSERT_TRUE(term_.Open(slave_, slave_));
  Drain();
  Type("\x1b[<0;31;16M\x1b[<0;31;16m");
  WaitForInput();
  MouseSample m = MouseNow();
  EXPECT_EQ(m.buttons, 1);
  EXPECT_EQ(m.col, 30);
  EXPECT_EQ(m.row, 15);
  EXPECT_EQ(MouseNow().buttons, 0) << "seen once, then released";

  // Held: reported on every look until released; the right button is bit 1.
  Type("\x1b[<2;5;6M");
  WaitForInput();
  EXPECT_EQ(MouseNow().buttons, 2);
  EXPECT_EQ(MouseNow().buttons, 2);
  Type("\x1b[<0;5;6M");
  WaitForInput();
  EXPECT_EQ(MouseNow().buttons, 3);
  Type("\x1b[<2;5;6m\x1b[<0;5;6m");
  WaitForInput();
  EXPECT_EQ(MouseNow().buttons, 0);
  // A wheel step is a key, not a press.
  Type("\x1b[<64;5;6M");
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(MouseNow().buttons, 0);
  EXPECT_EQ(ReadKeyStroke().Word(), keys::kUp.Word());
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(TtyTerminalTest, AnUnlookedPressWakesTheWaitOnceAndThenItSleepsAgain) {
  // A loop that waits for keys only (a blocking key read) must not spin while
  // a press nobody has looked at is latched.
  ASSERT_TRUE(term_.Open(slave_, slave_));
  Drain();
  Type("\x1b[<0;31;16M\x1b[<0;31;16m");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(KeyWaiting());  // takes the press in, not looking at the mouse
  auto first = Clock::now();
  WaitForInput();  // returns at once for the press that came in meanwhile
  EXPECT_LT(MsSince(first), 100);
  std::thread typist([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Type("k");
  });
  auto start = Clock::now();
  int waits = 0;
  while (!KeyWaiting()) {
    WaitForInput();
    ++waits;
  }
  long waited = MsSince(start);
  typist.join();
  EXPECT_GE(waited, 120);
  EXPECT_LE(waits, 2) << "the wait spun instead of sleeping";
  EXPECT_EQ(ReadKeyStroke().ch, 'k');
  EXPECT_EQ(MouseNow().buttons, 1) << "the press is still there for the next look";
  EXPECT_EQ(MouseNow().buttons, 0);
}

// Terminals lose releases (the pointer leaves the window).  A held button
// then ends with a key, with the loss of the focus, or with a motion report
// that names no button; the gain of the focus changes nothing.
TEST_F(TtyTerminalTest, AHoldWhoseReleaseIsLostEnds) {
  ASSERT_TRUE(term_.Open(slave_, slave_));
  std::string enter = Drain();
  EXPECT_NE(enter.find("\x1b[?1004h"), std::string::npos) << "focus reports are not asked for";
  struct Case {
    const char* name;
    const char* bytes;
    bool ends;
    bool key;
  } cases[] = {
      {"a key", "q", true, true},
      {"an arrow", "\x1b[B", true, true},
      {"the focus lost", "\x1b[O", true, false},
      {"motion with no button", "\x1b[<35;9;9M", true, false},
      {"the focus gained", "\x1b[I", false, false},
      {"motion with the button", "\x1b[<32;9;9M", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Type("\x1b[<0;5;6M");  // a press whose release never comes
    WaitForInput();
    ASSERT_EQ(MouseNow().buttons, 1);
    ASSERT_EQ(MouseNow().buttons, 1) << "held";
    Type(c.bytes);
    if (c.key) {
      ASSERT_TRUE(WaitKey());
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(MouseNow().buttons, c.ends ? 0 : 1);
    if (c.key) ReadKeyStroke();
    EXPECT_FALSE(KeyWaiting());
    Type("\x1b[<0;5;6m");  // let go for the next case
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(MouseNow().buttons, 0);
  }
  // A press and a key in one read: the press is still seen once.
  Type("\x1b[<0;5;6Mz");
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(MouseNow().buttons, 1);
  EXPECT_EQ(MouseNow().buttons, 0);
  EXPECT_EQ(ReadKeyStroke().ch, 'z');
}

// While the terminal is too small to show the screen (the message asking for
// 80 x 25 shows) nothing typed or clicked counts: it would act unseen.
TEST_F(TtyTerminalTest, InputWhileTooSmallIsDropped) {
  SetSize(60, 20);
  ASSERT_TRUE(term_.Open(slave_, slave_));
  Type("\x1b[B\x1b[B\r\x1b\x1b[<0;5;6M");
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  WaitForInput();
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(MouseNow().buttons, 0);

  SetSize(80, 25);
  raise(SIGWINCH);
  WaitForInput();
  EXPECT_FALSE(KeyWaiting()) << "what was typed while too small came through";
  EXPECT_EQ(MouseNow().buttons, 0);
  Type("k");
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(ReadKeyStroke().ch, 'k');

  // Keys not yet taken when the terminal shrinks are dropped too.
  Type("ab\x1b[<0;7;7M");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(KeyWaiting());
  SetSize(79, 25);
  raise(SIGWINCH);
  WaitForInput();
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(MouseNow().buttons, 0);
}

// During a long report nothing looks at the input: only the progress tick
// presents, and so sees the terminal shrink and grow again. What was typed
// meanwhile is still unread when the report ends, and must not act then.
TEST_F(TtyTerminalTest, InputTypedWhileTooSmallAndNobodyLookedIsDropped) {
  ASSERT_TRUE(term_.Open(slave_, slave_));
  Cells cells;
  cells.fill(0x1F41);
  FrameView f;
  f.cells = &cells;
  f.cursorRow = 50;
  term_.Present(f);
  Drain();

  SetSize(60, 20);
  raise(SIGWINCH);
  term_.Present(f);  // the tick's redraw shows the 80 x 25 message
  EXPECT_NE(Drain().find("80 x 25"), std::string::npos);
  Type("\x1b\r\x1b[<0;5;6M\x1b[<0;5;6m");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  SetSize(80, 25);
  raise(SIGWINCH);
  term_.Present(f);  // the tick's redraw at the full size again
  Drain();

  // The report ends and its viewer waits for the operator.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(KeyWaiting()) << "keys typed unseen while too small came through";
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // past the Esc timeout
  EXPECT_FALSE(KeyWaiting()) << "keys typed unseen while too small came through";
  EXPECT_EQ(MouseNow().buttons, 0);
  Type("k");
  ASSERT_TRUE(WaitKey());
  EXPECT_EQ(ReadKeyStroke().ch, 'k');
}

// The progress tick presents from its own thread while the main thread
// takes in resizes: the resize flag is shared between the signal handler and
// both threads, and no resize is lost.
TEST_F(TtyTerminalTest, ResizesWhileAnotherThreadPresentsAreNotLost) {
  ASSERT_TRUE(term_.Open(slave_, slave_));
  Cells cells;
  cells.fill(0x1F41);
  FrameView f;
  f.cells = &cells;
  f.cursorRow = 50;
  std::atomic<bool> stop{false};
  std::thread presenter([&] {
    while (!stop) {
      term_.Present(f);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  std::thread drainer([&] {
    while (!stop) Drain();
  });
  for (int i = 0; i < 40; ++i) {
    SetSize(i % 2 ? 90 : 100, i % 2 ? 27 : 30);
    raise(SIGWINCH);
    KeyWaiting();
  }
  SetSize(120, 40);
  raise(SIGWINCH);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  presenter.join();
  drainer.join();
  Drain();
  // The last size counts: a full frame at its offset (row 8, column 21).
  term_.Present(f);
  KeyWaiting();
  cells.fill(0x1F42);
  term_.Present(f);
  std::string out = Drain();
  EXPECT_NE(out.find("\x1b[8;21H"), std::string::npos) << "the screen is not where 120 x 40 puts it";
}

TEST_F(TtyTerminalTest, LargerTerminalCentresTheScreenAndTranslatesTheMouse) {
  SetSize(100, 30);
  ASSERT_TRUE(term_.Open(slave_, slave_));
  Drain();
  Cells cells;
  cells.fill(0x1F41);
  FrameView f;
  f.cells = &cells;
  f.cursorCol = 0;
  f.cursorRow = 0;
  f.cursorVisible = true;
  term_.Present(f);
  std::string out = Drain();
  EXPECT_NE(out.find("\x1b[3;11H"), std::string::npos) << "cell 0,0 at terminal row 3, column 11";
  // The rows above the screen: blanks across the whole width.
  size_t top = out.find("\x1b[1;1H");
  ASSERT_NE(top, std::string::npos);
  EXPECT_EQ(out.substr(top + 6, 101), std::string(100, ' ') + "\x1b");

  Type("\x1b[<0;11;3M\x1b[<0;11;3m");
  WaitForInput();
  MouseSample m = MouseNow();
  EXPECT_EQ(m.buttons, 1);
  EXPECT_EQ(m.col, 0);
  EXPECT_EQ(m.row, 0);
  Type("\x1b[<0;10;3M\x1b[<0;10;3m");  // left of the screen
  WaitForInput();
  EXPECT_EQ(MouseNow().buttons, 0);
}

TEST_F(TtyTerminalTest, ResizeRedrawsTheLastFrameWhole) {
  ASSERT_TRUE(term_.Open(slave_, slave_));
  Cells cells;
  cells.fill(0x1F41);
  FrameView f;
  f.cells = &cells;
  f.cursorRow = 50;
  term_.Present(f);
  Drain();
  term_.Present(f);
  EXPECT_EQ(Drain(), "");

  SetSize(90, 27);
  raise(SIGWINCH);
  WaitForInput();  // wakes up for the resize
  std::string out = Drain();
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("\x1b[2;6H"), std::string::npos);
  EXPECT_GT(out.size(), 2000u);

  SetSize(60, 20);
  raise(SIGWINCH);
  WaitForInput();
  out = Drain();
  EXPECT_NE(out.find("80 x 25"), std::string::npos);
  EXPECT_LT(out.size(), 200u);
}

TEST_F(TtyTerminalTest, BellIsWrittenToTheTerminal) {
  ASSERT_TRUE(term_.Open(slave_, slave_));
  Drain();
  term_.Bell();
  EXPECT_EQ(Drain(), "\a");
}

}  // namespace
}  // namespace debitor
