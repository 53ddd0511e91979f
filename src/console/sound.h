// The speaker: tones, the error beep, and Delay, which every timed pause uses.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace debitor {

void Sound(uint16_t hertz, ToneUse use = ToneUse::Plain);
void NoSound();
// Waits the given milliseconds on the clock; the screen is presented first,
// so that what is drawn shows during the pause.
void Delay(uint16_t ms);
void Beep();

}  // namespace debitor
