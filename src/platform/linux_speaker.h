// The speaker.  On a Linux virtual console the console's own tone generator
// plays real tones; elsewhere the beep and the alert tone ring the terminal's
// bell and other tones stay silent.
#pragma once

#include "platform/backend.h"

namespace debitor {

// True when fd is a Linux virtual console that takes tone requests.
bool IsLinuxConsole(int fd);

class LinuxSpeaker : public Speaker {
 public:
  // consoleFd: the console for tones, or -1 where there is none.  bell rings
  // the terminal's bell; it may be empty.
  LinuxSpeaker(int consoleFd, void (*bell)());
  ~LinuxSpeaker() override;

  void Tone(uint16_t hertz, ToneUse use) override;
  void Silence() override;
  void Beep() override;
  bool RealTones() const { return consoleFd_ >= 0; }

  // Stops a sounding tone; safe to call from a signal handler.
  static void SilenceNow();

 private:
  int consoleFd_;
  void (*bell_)();
};

}  // namespace debitor
