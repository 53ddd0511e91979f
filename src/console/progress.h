// The timer hook and the progress window shown while a report is built.
#pragma once

#include <chrono>
#include <cstdint>

namespace debitor {

// The progress window's switch: 1 shows it, any other value hides it.
// Written by the report code, read by the tick.  Every change wakes the tick,
// and a change that switches the window off returns only when no redraw is
// under way any more, so that the screen is the caller's again.
void SetProgressEnabled(uint8_t value);
uint8_t ProgressEnabled();
// The figure the window shows; written by the report code, read by the tick.
void SetProgressPercent(uint8_t percent);
uint8_t ProgressPercent();
// Ticks counted while the window is enabled; wraps at 256, never reset.
// Counted on the tick's thread, read anywhere.
uint8_t TickCount();

// The PC timer's period: 1193182 / 65536 ticks per second.
constexpr std::chrono::nanoseconds kTickPeriod{54925494};

// Starts the tick (every period, 18.2 per second for the PC's, on a thread of
// its own) / stops and joins it.  While the window is off the tick's thread
// sleeps until it is switched on.  Tests give a shorter period to see the real
// thread at work in little time.
void InstallTimerHook(std::chrono::nanoseconds period = kTickPeriod);
void RemoveTimerHook();
// One timer tick: counts it while the window is on, and every 16th counted
// tick redraws.  Tests call it directly to drive the tick on virtual time.
void ProgressTick();
// Draws the window once, then the chirp.
void ShowProgress();

}  // namespace debitor
