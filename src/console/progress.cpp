// PLACEHOLDER until the progress window is built: the hook does nothing yet.
#include "console/progress.h"

namespace debitor {

std::atomic<uint8_t> ProgressEnabled{0};
std::atomic<uint8_t> ProgressPercent{0};
uint8_t TickCount = 0;

void InstallTimerHook() {}
void RemoveTimerHook() {}
void ProgressTick() {}
void ShowProgress() {}

}  // namespace debitor
