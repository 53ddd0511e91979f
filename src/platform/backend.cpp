/*
 * Keeps the one set of backends in use and fills its gaps with do-nothing objects. SetPlatform
 * passes its argument through WithNullBackends before storing it, so code calling Plat can use the
 * pointers without testing them. The backends are held by plain pointer and not owned: an
 * installed one must live as long as it may be used.
 */
#include "platform/backend.h"

#include <unistd.h>

#include "platform/printer.h"

namespace debitor {

namespace {

// No screen and no operator: nothing is shown and no input ever comes, so a
// wait for input blocks for good (it never spins).
class NullTerminal : public Terminal {
 public:
  void Present(const FrameView&) override {}
  bool MouseAvailable() override { return false; }
  bool NumLockOn() override { return false; }
  bool TakeInput(std::vector<InputItem>&) override { return false; }
  void WaitForInput() override {
    // pause() returns once a signal has been handled, so the loop goes back to waiting.
    for (;;) pause();
  }
  bool ShutdownRequested() override { return false; }
};

class NullClock : public Clock {
 public:
  uint64_t NowMs() override { return 0; }
  void SleepMs(uint32_t) override {}
  void Today(int& year, int& month, int& day) override { year = month = day = 0; }
};

class NullSpeaker : public Speaker {
 public:
  void Tone(uint16_t, ToneUse) override {}
  void Silence() override {}
  void Beep() override {}
};

class NullPrinter : public Printer {
 public:
  bool FindNetworkPrinter(std::string&) override { return false; }
  PrintStatus ListDestinations(std::vector<PrinterDestination>& destinations) override {
    // Emptied so that a caller's earlier list cannot pass for an answer.
    destinations.clear();
    return PrintStatus::Unreachable;
  }
  PrintStatus Describe(std::string_view, DestinationInfo& info) override {
    info = DestinationInfo{};
    return PrintStatus::Unreachable;
  }
  PrintStatus Open(const PrintJob&) override { return PrintStatus::Unreachable; }
  bool Write(const void*, size_t) override { return false; }
  bool Close() override { return false; }
  void Abort() override {}
};

NullTerminal g_nullTerminal;
NullClock g_nullClock;
NullSpeaker g_nullSpeaker;
NullPrinter g_nullPrinter;

Platform WithNullBackends(const Platform& platform) {
  // Each member is chosen by itself; a platform with only a clock gets the other three from here.
  return Platform{platform.terminal ? platform.terminal : &g_nullTerminal,
                  platform.clock ? platform.clock : &g_nullClock,
                  platform.speaker ? platform.speaker : &g_nullSpeaker,
                  platform.printer ? platform.printer : &g_nullPrinter};
}

// Built on first use, so that it is there for any caller, however early.
Platform& Current() {
  static Platform platform = WithNullBackends({});
  return platform;
}

}  // namespace

const Platform& Plat() { return Current(); }
// Replaces the whole set: a member left null goes back to the do-nothing backend, and references
// obtained earlier from Plat see the change.
void SetPlatform(const Platform& platform) { Current() = WithNullBackends(platform); }

}  // namespace debitor
