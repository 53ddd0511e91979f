// The progress window: what each redraw shows, when the tick redraws, the chirp.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "console/progress.h"
#include "console/screen.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

class Progress : public MachineTest {
 protected:
  Progress() {
    SetProgressEnabled(0);
    SetProgressPercent(0);
    ClearScreen(0x1720);
  }
  ~Progress() override { SetProgressEnabled(0); }
};

TEST_F(Progress, RedrawsShowThePercentageWithNothingLeftOver) {
  SetProgressEnabled(1);
  struct Case {
    uint8_t percent;
    const char* text;
  } cases[] = {{5, "5 %██"}, {45, "45 %█"}, {100, "100 %"}, {7, "7 %██"}, {0, "0 %██"}, {255, "255 %"}};
  for (const Case& c : cases) {
    SetProgressPercent(c.percent);
    ShowProgress();
    EXPECT_EQ(ScreenText(14, 37, 5), c.text);
  }
  // The window: fill over columns 20..57, rows 11..15, in 0x0D; caption and
  // percentage in 0xDF.
  EXPECT_EQ(ScreenText(12, 22, 32), "Формируется отчетный документ...");
  EXPECT_EQ(AttrAt(22, 12), 0xDF);
  EXPECT_EQ(AttrAt(37, 14), 0xDF);
  for (auto [col, row] : {std::pair{20, 11}, std::pair{57, 15}, std::pair{21, 12}, std::pair{42, 14}}) {
    EXPECT_EQ(CharAt(col, row), 0xDB);
    EXPECT_EQ(AttrAt(col, row), 0x0D);
  }
  for (auto [col, row] : {std::pair{19, 11}, std::pair{58, 11}, std::pair{20, 10}, std::pair{20, 16}})
    EXPECT_EQ(CellAt(col, row), 0x1720) << col << "," << row;
}

TEST_F(Progress, TheChirpRisesInSevenStepsOfFiftyMilliseconds) {
  SetProgressEnabled(1);
  uint64_t start = clock.NowMs();
  ShowProgress();
  std::vector<uint16_t> tones;
  int silences = 0;
  for (const auto& e : speaker.Events()) {
    if (e.kind == RecordingSpeaker::Event::ToneOn) {
      tones.push_back(e.hertz);
      EXPECT_EQ(e.atMs, start + 50 * (tones.size() - 1));
    }
    if (e.kind == RecordingSpeaker::Event::ToneOff) ++silences;
  }
  EXPECT_EQ(tones, (std::vector<uint16_t>{190, 230, 270, 310, 350, 390, 430}));
  EXPECT_EQ(silences, 7);
  EXPECT_EQ(clock.NowMs() - start, 350u);
}

TEST_F(Progress, EveryCountedSixteenthTickRedraws) {
  SetProgressEnabled(1);
  SetProgressPercent(42);
  int redraws = 0;
  for (int i = 0; i < 64; ++i) {
    uint8_t before = TickCount();
    speaker.Clear();
    ProgressTick();
    EXPECT_EQ(TickCount(), static_cast<uint8_t>(before + 1));
    bool redrew = !speaker.Events().empty();
    EXPECT_EQ(redrew, (TickCount() & 0x0F) == 0) << int(TickCount());
    redraws += redrew;
  }
  EXPECT_EQ(redraws, 4);
  EXPECT_EQ(ScreenText(14, 37, 4), "42 %");
}

TEST_F(Progress, NothingHappensWhileDisabled) {
  Cells before = ScreenCells();
  for (uint8_t off : {uint8_t{0}, uint8_t{2}, uint8_t{255}}) {
    SetProgressEnabled(off);
    uint8_t ticks = TickCount();
    for (int i = 0; i < 40; ++i) ProgressTick();
    EXPECT_EQ(TickCount(), ticks);
  }
  EXPECT_EQ(ScreenCells(), before);
  EXPECT_TRUE(speaker.Events().empty());
  EXPECT_EQ(clock.NowMs(), 0u);
}

// The real tick on its own thread, at a short period so that its sixteen
// ticks to a redraw take little time.  Everything the tick draws and plays
// happens under the screen lock, so the test reads the screen and the speaker
// under it too.
TEST_F(Progress, TheRealTickCountsAndRedrawsOnlyWhileOn) {
  using namespace std::chrono_literals;
  Cells before = ScreenCells();
  auto locked = [](auto fn) {
    std::lock_guard<std::recursive_mutex> guard(ScreenLock());
    return fn();
  };
  auto tonesSoFar = [&] {
    return locked([&] {
      int n = 0;
      for (const auto& e : speaker.Events()) n += e.kind == RecordingSpeaker::Event::ToneOn;
      return n;
    });
  };
  auto waitUntil = [](auto cond) {
    auto end = std::chrono::steady_clock::now() + 30s;
    while (!cond()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  };

  InstallTimerHook(1ms);
  InstallTimerHook(1ms);  // a second install keeps the one tick
  uint8_t start = TickCount();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(TickCount(), start) << "ticks counted while the window is off";
  EXPECT_EQ(tonesSoFar(), 0);
  EXPECT_EQ(locked([] { return ScreenCells(); }), before);

  SetProgressPercent(37);
  SetProgressEnabled(1);
  // The first redraw: the window and its whole chirp, after sixteen ticks.
  ASSERT_TRUE(waitUntil([&] { return tonesSoFar() >= 7; })) << "the tick never redrew";
  EXPECT_GE(static_cast<uint8_t>(TickCount() - start), 16);
  EXPECT_EQ(locked([] { return ScreenText(14, 37, 4); }), "37 %");
  EXPECT_EQ(locked([] { return ScreenText(12, 22, 32); }), "Формируется отчетный документ...");
  SetProgressPercent(81);
  ASSERT_TRUE(waitUntil([&] { return locked([] { return ScreenText(14, 37, 4); }) == "81 %"; }));

  // Off: once the switch has returned, no tick counts and nothing is drawn.
  SetProgressEnabled(0);
  uint8_t stopped = TickCount();
  int tones = tonesSoFar();
  ClearScreen(0x1720);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(TickCount(), stopped);
  EXPECT_EQ(tonesSoFar(), tones);
  EXPECT_EQ(locked([] { return ScreenCells(); }), before);

  // On again: it ticks again; removing the hook stops it for good.
  SetProgressEnabled(1);
  ASSERT_TRUE(waitUntil([&] { return tonesSoFar() >= tones + 7; }));
  RemoveTimerHook();
  RemoveTimerHook();
  uint8_t removed = TickCount();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(TickCount(), removed);
  SetProgressEnabled(0);
}

// What the tick's thread is like, seen from the speaker it chirps on: the
// process's signals are blocked there (they are the main thread's, which owns
// the terminal), its own faults are not, and it has an alternate signal stack
// for the handler that restores the terminal after a stack overflow.
TEST_F(Progress, TheTickThreadLeavesSignalsToTheMainThreadAndHasItsOwnSignalStack) {
  struct ThreadLook : Speaker {
    std::mutex lock;
    bool looked = false;
    sigset_t mask{};
    stack_t altStack{};
    std::thread::id thread;
    void Tone(uint16_t, ToneUse) override {
      std::lock_guard<std::mutex> guard(lock);
      if (looked) return;
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      sigaltstack(nullptr, &altStack);
      thread = std::this_thread::get_id();
      looked = true;
    }
    void Silence() override {}
    void Beep() override {}
  } look;
  Platform saved = Plat();
  Platform withLook = saved;
  withLook.speaker = &look;
  SetPlatform(withLook);

  InstallTimerHook(std::chrono::milliseconds(1));
  SetProgressEnabled(1);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto looked = [&] {
    std::lock_guard<std::mutex> guard(look.lock);
    return look.looked;
  };
  while (!looked() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  SetProgressEnabled(0);
  RemoveTimerHook();
  SetPlatform(saved);

  ASSERT_TRUE(looked()) << "the tick never chirped";
  EXPECT_NE(look.thread, std::this_thread::get_id());
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT, SIGUSR1, SIGALRM})
    EXPECT_EQ(sigismember(&look.mask, sig), 1) << "signal " << sig << " may land on the tick's thread";
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    EXPECT_EQ(sigismember(&look.mask, sig), 0) << "fault signal " << sig << " blocked on the tick's thread";
  EXPECT_EQ(look.altStack.ss_flags & SS_DISABLE, 0) << "the tick's thread has no alternate signal stack";
  EXPECT_GE(look.altStack.ss_size, static_cast<size_t>(MINSIGSTKSZ));
  // This thread's mask is as it was.
  sigset_t mine;
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGTERM), 0);
}

}  // namespace
}  // namespace debitor::test
