// The real clock and the speaker away from a Linux console.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "platform/linux_speaker.h"
#include "platform/real_clock.h"

namespace debitor {
namespace {

// Runs RealClock against the system's own timers and calendar, and LinuxSpeaker with no console
// behind it. A 10 ms alarm fires throughout the 80 ms sleep, so a sleep that gave up at its first
// interruption would measure about 10 ms. Bells are counted through g_bells, which CountBell
// raises and the speaker test resets first.
TEST(RealClock, SleepsTheWholeTimeThroughSignals) {
  struct sigaction sa{}, old{};
  // The handler does nothing but must be there: SIGALRM's default action ends the process.
  sa.sa_handler = [](int) {};
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);
  // Interrupt the sleep every 10 ms.
  itimerval every10{{0, 10000}, {0, 10000}}, off{};
  setitimer(ITIMER_REAL, &every10, nullptr);
  RealClock clock;
  uint64_t start = clock.NowMs();
  auto wallStart = std::chrono::steady_clock::now();
  clock.SleepMs(80);
  uint64_t elapsed = clock.NowMs() - start;
  // The timer stops before the old handler returns, or a late alarm would meet that handler.
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &old, nullptr);
  auto wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wallStart).count();
  EXPECT_GE(elapsed, 79u);
  EXPECT_LT(elapsed, 500u);
  EXPECT_GE(wallMs, 79);
}

TEST(RealClock, TodayIsTheLocalDate) {
  RealClock clock;
  int y = 0, m = 0, d = 0;
  clock.Today(y, m, d);
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(y, local.tm_year + 1900);
  EXPECT_EQ(m, local.tm_mon + 1);
  EXPECT_EQ(d, local.tm_mday);
}

int g_bells = 0;
void CountBell() { ++g_bells; }

TEST(LinuxSpeaker, AwayFromAConsoleOnlyTheBeepAndTheAlertRingTheBell) {
  int pty = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(pty, 0);
  EXPECT_FALSE(IsLinuxConsole(pty));
  EXPECT_FALSE(IsLinuxConsole(-1));
  close(pty);

  g_bells = 0;
  LinuxSpeaker speaker(-1, CountBell);
  EXPECT_FALSE(speaker.RealTones());
  speaker.Tone(1000, ToneUse::Plain);
  speaker.Silence();
  EXPECT_EQ(g_bells, 0);
  speaker.Tone(880, ToneUse::Alert);
  EXPECT_EQ(g_bells, 1);
  speaker.Silence();
  speaker.Beep();
  EXPECT_EQ(g_bells, 2);
  LinuxSpeaker::SilenceNow();  // nothing sounding, nothing to do
  // With no bell callback, Beep and an alert tone must pass quietly, so the count stays at 2.
  LinuxSpeaker quiet(-1, nullptr);
  quiet.Beep();
  quiet.Tone(880, ToneUse::Alert);
  EXPECT_EQ(g_bells, 2);
}

}  // namespace
}  // namespace debitor
