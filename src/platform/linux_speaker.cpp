#include "platform/linux_speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

namespace debitor {

namespace {

// The console whose tone may be sounding, for SilenceNow.
volatile int g_toneFd = -1;

// The PC divided 1,331,000 by the nominal frequency for the timer, whose real
// clock is 1,193,182 Hz; the console's generator runs on the same clock, so
// the same divisor gives the same pitch.
constexpr unsigned kToneDividend = 1331000;
// The error beep: divisor 2150 (about 555 Hz) for about 60 ms.
constexpr unsigned kBeepDivisor = 2150;
constexpr unsigned kBeepMs = 60;

}  // namespace

bool IsLinuxConsole(int fd) {
  if (fd < 0) return false;
  char type = 0;
  return ioctl(fd, KDGKBTYPE, &type) == 0;
}

LinuxSpeaker::LinuxSpeaker(int consoleFd, void (*bell)()) : consoleFd_(consoleFd), bell_(bell) {
  if (consoleFd_ >= 0) g_toneFd = consoleFd_;
}

LinuxSpeaker::~LinuxSpeaker() {
  if (consoleFd_ >= 0) {
    Silence();
    g_toneFd = -1;
  }
}

void LinuxSpeaker::Tone(uint16_t hertz, ToneUse use) {
  if (consoleFd_ >= 0) {
    if (hertz == 0) {
      Silence();
      return;
    }
    unsigned long divisor = kToneDividend / hertz;
    if (divisor > 0xFFFF) divisor = 0xFFFF;
    ioctl(consoleFd_, KIOCSOUND, divisor);
    return;
  }
  if (use == ToneUse::Alert && bell_) bell_();
}

void LinuxSpeaker::Silence() {
  if (consoleFd_ >= 0) ioctl(consoleFd_, KIOCSOUND, 0UL);
}

void LinuxSpeaker::Beep() {
  if (consoleFd_ >= 0) {
    ioctl(consoleFd_, KDMKTONE, static_cast<unsigned long>(kBeepMs << 16 | kBeepDivisor));
    return;
  }
  if (bell_) bell_();
}

void LinuxSpeaker::SilenceNow() {
  int fd = g_toneFd;
  if (fd >= 0) ioctl(fd, KIOCSOUND, 0UL);
}

}  // namespace debitor
