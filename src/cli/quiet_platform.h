// The machine the interactive code runs on when a command borrows it to
// write a text file (a report): no screen, no sound, no printer, and a
// terminal that answers every wait for input with Enter, so that a message
// box the code shows closes at once instead of waiting for an operator.
// Whether anything waited for input (a message was shown) is kept.
#pragma once

#include "platform/backend.h"

namespace debitor {

class QuietTerminal : public Terminal {
 public:
  void Present(const FrameView&) override {}
  bool MouseAvailable() override { return false; }
  bool NumLockOn() override { return false; }
  bool TakeInput(std::vector<InputItem>& into) override;
  void WaitForInput() override {}
  bool ShutdownRequested() override { return false; }

  // Whether the code asked for input since the last Reset.
  bool Asked() const { return asked_; }
  void Reset() { asked_ = false; }

 private:
  bool asked_ = false;
};

// A clock that stands at 0 and does not sleep, as the do-nothing one, but
// tells today's date by the machine's clock: a report the code makes is
// dated today.
class QuietClock : public Clock {
 public:
  uint64_t NowMs() override { return 0; }
  void SleepMs(uint32_t) override {}
  void Today(int& year, int& month, int& day) override;
};

// Installs a QuietTerminal and a QuietClock (with the do-nothing speaker and printer)
// for its life, and puts back the machine that was installed before.
class QuietPlatform {
 public:
  QuietPlatform();
  ~QuietPlatform();
  QuietPlatform(const QuietPlatform&) = delete;
  QuietPlatform& operator=(const QuietPlatform&) = delete;

  QuietTerminal& terminal() { return terminal_; }

 private:
  QuietTerminal terminal_;
  QuietClock clock_;
  Platform previous_;
};

}  // namespace debitor
