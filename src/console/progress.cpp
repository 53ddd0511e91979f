#include "console/progress.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/cp866.h"
#include "console/screen.h"
#include "console/sound.h"
#include "platform/thread_signals.h"

namespace debitor {

namespace {

// The switch: one store wakes the tick; switching off waits for a redraw
// under way.
class ProgressSwitch {
 public:
  uint8_t load() const { return value_.load(); }
  void store(uint8_t value);

 private:
  std::atomic<uint8_t> value_{0};
};

ProgressSwitch enabled;
std::atomic<uint8_t> percentShown{0};
std::atomic<uint8_t> ticks{0};

struct TickThread {
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
  std::chrono::nanoseconds period = kTickPeriod;
  std::thread thread;
};

TickThread& Tick() {
  static TickThread t;
  return t;
}

// True on the tick's own thread: its redraws give way once the window is off.
thread_local bool t_onTickThread = false;

void TickLoop() {
  t_onTickThread = true;
  // A fault on this thread still finds a stack for the handler that puts the
  // terminal back.
  AlternateSignalStack altStack;
  TickThread& t = Tick();
  std::unique_lock<std::mutex> guard(t.lock);
  while (!t.stop) {
    if (enabled.load() != 1) {
      // Nothing to count while the window is off: sleep until switched on.
      t.wake.wait(guard, [&] { return t.stop || enabled.load() == 1; });
      continue;
    }
    const auto period = t.period;
    auto next = std::chrono::steady_clock::now() + period;
    while (!t.stop && enabled.load() == 1) {
      if (t.wake.wait_until(guard, next, [&] { return t.stop; })) break;
      guard.unlock();
      ProgressTick();
      guard.lock();
      // Ticks that fell due during a chirp are counted at once, so that the
      // redraws keep their 16-tick cadence; after a longer stall (a suspended
      // machine) the count starts afresh.
      next += period;
      auto now = std::chrono::steady_clock::now();
      if (next + 16 * period < now) next = now + period;
    }
  }
}

}  // namespace

void InstallTimerHook(std::chrono::nanoseconds period) {
  TickThread& t = Tick();
  if (t.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    t.stop = false;
    t.period = period;
  }
  // The process's signals are the main thread's: the tick starts with them blocked.
  HelperThreadStart start;
  t.thread = std::thread(TickLoop);
}

void RemoveTimerHook() {
  TickThread& t = Tick();
  if (!t.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    t.stop = true;
  }
  t.wake.notify_all();
  t.thread.join();
}

void ProgressSwitch::store(uint8_t value) {
  value_.store(value);
  {
    // Taken so that the tick cannot miss the change between its look and its wait.
    std::lock_guard<std::mutex> guard(Tick().lock);
  }
  Tick().wake.notify_all();
  if (value != 1) {
    // A redraw holds the screen lock from its first cell to the end of its
    // chirp; once we have held it, no further redraw starts.
    std::lock_guard<std::recursive_mutex> guard(ScreenLock());
  }
}

void SetProgressEnabled(uint8_t value) { enabled.store(value); }
uint8_t ProgressEnabled() { return enabled.load(); }
void SetProgressPercent(uint8_t percent) { percentShown.store(percent); }
uint8_t ProgressPercent() { return percentShown.load(); }
uint8_t TickCount() { return ticks.load(); }

void ProgressTick() {
  if (enabled.load() != 1) return;
  uint8_t counted = ++ticks;
  if ((counted & 0x0F) == 0) ShowProgress();
}

void ShowProgress() {
  std::lock_guard<std::recursive_mutex> guard(ScreenLock());
  // The window may have been switched off since the tick looked.
  if (t_onTickThread && enabled.load() != 1) return;
  static const std::string caption = Cp("Формируется отчетный документ...");
  FillBox(0x0D, 20, 11, 58, 16);
  WriteText(0xDF, 22, 12, caption);

  uint8_t percent = percentShown.load();
  char text[5];
  int n = 0;
  if (percent >= 100) text[n++] = static_cast<char>('0' + percent / 100);
  if (percent >= 10) text[n++] = static_cast<char>('0' + percent / 10 % 10);
  text[n++] = static_cast<char>('0' + percent % 10);
  text[n++] = ' ';
  text[n++] = '%';
  WriteText(0xDF, 37, 14, std::string_view(text, static_cast<size_t>(n)));
  Present();

  for (int i = 1; i <= 7; ++i) {
    // Off in the middle of the chirp: stop it, the report wants its screen back.
    if (t_onTickThread && enabled.load() != 1) break;
    Sound(static_cast<uint16_t>(40 * i + 150));
    Delay(50);
    NoSound();
  }
}

}  // namespace debitor
