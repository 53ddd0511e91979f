// The clock of the real machine: a steady millisecond count, sleeps that
// really sleep, and today's date from the local time.
#pragma once

#include "platform/backend.h"

namespace debitor {

class RealClock : public Clock {
 public:
  uint64_t NowMs() override;
  // Sleeps the whole time even when signals arrive meanwhile.
  void SleepMs(uint32_t ms) override;
  void Today(int& year, int& month, int& day) override;
};

}  // namespace debitor
