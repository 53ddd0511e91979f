// The timer hook and the progress window shown while a report is built.
#pragma once

#include <atomic>
#include <cstdint>

namespace debitor {

// Written by the report code (one store each), read by the tick.
extern std::atomic<uint8_t> ProgressEnabled;
extern std::atomic<uint8_t> ProgressPercent;
// Ticks counted while the window is enabled; wraps at 256, never reset.
extern uint8_t TickCount;

void InstallTimerHook();
void RemoveTimerHook();
void ProgressTick();
void ShowProgress();

}  // namespace debitor
