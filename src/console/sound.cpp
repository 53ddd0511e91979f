/*
 * Passes tones, silence and beeps to the platform's speaker, and sleeps on its clock after
 * presenting the screen.
 */
#include "console/sound.h"

#include "console/screen.h"

namespace debitor {

void Sound(uint16_t hertz, ToneUse use) {
  Plat().speaker->Tone(hertz, use);
}

void NoSound() {
  Plat().speaker->Silence();
}

void Delay(uint16_t ms) {
  Present();
  Plat().clock->SleepMs(ms);
}

void Beep() {
  Plat().speaker->Beep();
}

}  // namespace debitor
