#include "console/sound.h"

#include "console/screen.h"

namespace debitor {

void Sound(uint16_t hertz, ToneUse use) {
  if (Plat().speaker) Plat().speaker->Tone(hertz, use);
}

void NoSound() {
  if (Plat().speaker) Plat().speaker->Silence();
}

void Delay(uint16_t ms) {
  Present();
  if (Plat().clock) Plat().clock->SleepMs(ms);
}

void Beep() {
  if (Plat().speaker) Plat().speaker->Beep();
}

}  // namespace debitor
