// With no backends installed (the benchmark, any batch use) every service
// still works: the do-nothing backends stand in, nothing crashes, the
// printer refuses and a wait for input blocks without spinning.
#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "console/clock.h"
#include "console/input.h"
#include "console/screen.h"
#include "console/sound.h"
#include "files/file_services.h"
#include "output/printing.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

class NoBackends : public MachineTest {
 protected:
  // The headless machine puts its own backends back when the test ends.
  NoBackends() { SetPlatform({}); }
};

TEST_F(NoBackends, EveryMemberIsThereAndDoesNothing) {
  ASSERT_NE(Plat().terminal, nullptr);
  ASSERT_NE(Plat().clock, nullptr);
  ASSERT_NE(Plat().speaker, nullptr);
  ASSERT_NE(Plat().printer, nullptr);
  WriteText(0x1F, 0, 0, "x");
  Present();
  Sound(440);
  NoSound();
  Beep();
  Delay(250);
  EXPECT_EQ(Plat().clock->NowMs(), 0u);
  CalendarDate today = Today();
  EXPECT_EQ(today.Year, 0);
  EXPECT_FALSE(KeyWaiting());
  InitMouse();
  EXPECT_FALSE(MousePresent());
  ReadMouse();
  EXPECT_EQ(LastEvent().MouseButtons, 0);
  EXPECT_EQ(speaker.Beeps(), 0) << "the headless speaker is not the one in use";
}

TEST_F(NoBackends, ThePrinterRefusesEveryJob) {
  WriteFileBytes("PRINTER.STP", "Net");
  SelectPrinter();
  EXPECT_STREQ(PrinterName().data(), "PRN") << "no network printer to be found";
  WriteFileBytes("R.TXT", "line\r\n");
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "R.TXT"));
  EXPECT_FALSE(PrintTextFile(h, 6));
  FileClose(h);
  EXPECT_TRUE(machine.printer.Jobs().empty());
}

// The CPU time a thread has used, in milliseconds.
long CpuMs(pthread_t thread) {
  clockid_t id;
  if (pthread_getcpuclockid(thread, &id) != 0) return -1;
  timespec t{};
  clock_gettime(id, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

TEST_F(NoBackends, AWaitForInputBlocksInsteadOfSpinning) {
  std::atomic<bool> started{false};
  std::thread waiter([&] {
    Terminal* terminal = Plat().terminal;
    started = true;
    terminal->WaitForInput();  // never returns: nobody is there
  });
  pthread_t handle = waiter.native_handle();
  waiter.detach();
  while (!started) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long used = CpuMs(handle);
  ASSERT_GE(used, 0);
  EXPECT_LT(used, 50) << "the wait spins";
}

}  // namespace
}  // namespace debitor::test
