// The headless machine, for tests only: a terminal that keeps nothing but a
// script of keys, mouse presses and actions, a virtual clock that advances
// only when the program waits, and a speaker that records what it was asked
// to play.
// Behaviour tests drive the real code through it and read the screen cells.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "support/recording_printer.h"

namespace debitor {

// Thrown by the headless terminal when the program waits for input and the
// script has nothing more to give: the test ends there instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the program waits for input beyond the end of the script") {}
};

// Thrown by the headless terminal when the program looks at the input after
// it was asked to end (RequestShutdown): the real terminal ends the program
// there.
struct ShutdownReached : std::runtime_error {
  ShutdownReached() : std::runtime_error("the program looked at the input after it was asked to end") {}
};

class VirtualClock : public Clock {
 public:
  uint64_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override {
    now_ += ms;
    slept_ += ms;
  }
  void Today(int& year, int& month, int& day) override {
    year = year_;
    month = month_;
    day = day_;
  }
  void SetToday(int year, int month, int day) {
    year_ = year;
    month_ = month;
    day_ = day;
  }
  void Advance(uint64_t ms) { now_ += ms; }
  uint64_t SleptMs() const { return slept_; }

 private:
  uint64_t now_ = 0;
  uint64_t slept_ = 0;
  int year_ = 2026, month_ = 12, day_ = 30;
};

class RecordingSpeaker : public Speaker {
 public:
  struct Event {
    enum Kind { ToneOn, ToneOff, BeepSound } kind;
    uint16_t hertz;
    ToneUse use;
    uint64_t atMs;
  };
  explicit RecordingSpeaker(Clock* clock) : clock_(clock) {}
  void Tone(uint16_t hertz, ToneUse use) override { events_.push_back({Event::ToneOn, hertz, use, Now()}); }
  void Silence() override { events_.push_back({Event::ToneOff, 0, ToneUse::Plain, Now()}); }
  void Beep() override { events_.push_back({Event::BeepSound, 0, ToneUse::Plain, Now()}); }
  const std::vector<Event>& Events() const { return events_; }
  int Beeps() const;
  void Clear() { events_.clear(); }

 private:
  uint64_t Now() { return clock_ ? clock_->NowMs() : 0; }
  Clock* clock_;
  std::vector<Event> events_;
};

class HeadlessTerminal : public Terminal {
 public:
  explicit HeadlessTerminal(Clock* clock) : clock_(clock) {}

  // --- the script, played one step each time the program waits ---
  void Key(KeyStroke key);
  void Keys(std::initializer_list<KeyStroke> keys);
  // Each UTF-8 character typed as a key (CP866 code, US-layout scan code).
  void Type(std::string_view utf8);
  // A press released at once: the console's latch keeps it for one look.
  void Click(uint16_t col, uint16_t row, uint16_t buttons = 1);
  // A press held down for ms of clock time from the moment the console takes
  // it in (a key typed meanwhile ends it, as on a real terminal).
  void Hold(uint16_t col, uint16_t row, uint32_t ms, uint16_t buttons = 1);
  // Runs fn when the program waits at this point of the script.
  void Action(std::function<void()> fn);
  // As an end signal does: ShutdownRequested() turns true, and the next look
  // at the input throws ShutdownReached.  Callable from a hook at any point;
  // false takes the request back (for the next case of a table).
  void RequestShutdown(bool asked = true) { shutdown_ = asked; }
  size_t StepsLeft() const { return script_.size(); }
  // What of the script the program has not used: steps never played, keys
  // played but never taken, a press never looked at (these two as the
  // console has them).  Empty when all was used.
  std::string Unused() const;
  // Forgets the rest of the script (a test that has checked what was left).
  void DropScript();

  void SetMouseAvailable(bool on) { mouseAvailable_ = on; }
  void SetNumLock(bool on) { numLock_ = on; }
  int Presents() const { return presents_; }
  // The last frame the screen handed over (its cells copied).
  const FrameView& LastFrame() const { return lastFrame_; }
  const Cells& LastCells() const { return lastCells_; }

  // --- Terminal ---
  void Present(const FrameView& frame) override;
  bool MouseAvailable() override { return mouseAvailable_; }
  bool TakeInput(std::vector<InputItem>& into) override;
  bool NumLockOn() override { return numLock_; }
  void WaitForInput() override;
  bool ShutdownRequested() override { return shutdown_; }

 private:
  struct Step {
    enum Kind { KeyStep, ClickStep, HoldStep, ActionStep } kind = KeyStep;
    KeyStroke key{};
    MouseSample mouse{};
    uint32_t holdMs = 0;
    std::function<void()> action;
  };
  Clock* clock_;
  std::deque<Step> script_;
  // Played and not yet taken in by the console.
  std::vector<InputItem> played_;
  // A timed hold: its button, and when it is let go (once taken in).
  uint16_t holdButton_ = 0;
  bool holdTakenIn_ = false;
  uint32_t holdMs_ = 0;
  uint64_t releaseAt_ = 0;
  bool mouseAvailable_ = true;
  bool numLock_ = true;
  int presents_ = 0;
  bool shutdown_ = false;
  FrameView lastFrame_{};
  Cells lastCells_{};
};

// The whole headless machine, installed as the platform while it lives.
class HeadlessMachine {
 public:
  HeadlessMachine();
  ~HeadlessMachine();
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;

  VirtualClock clock;
  RecordingSpeaker speaker{&clock};
  HeadlessTerminal terminal{&clock};
  RecordingPrinter printer;

 private:
  Platform previous_;
};

}  // namespace debitor
