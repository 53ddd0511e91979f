// The mouse latch: the held buttons and the pointer's cell, kept from the
// terminal's mouse input.  A press stays latched until one look has reported
// it, so a click whose release has already come in is still seen once.
// Terminals lose releases (the pointer leaves the window): a hold also ends
// with a motion that names no button, with a key and with the loss of the
// focus.  The console keeps the one latch that every terminal feeds.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace debitor {

class MouseLatch {
 public:
  void Apply(const InputItem& in);
  // The buttons held now and those pressed since the last look, and the
  // pointer's cell; the presses count as seen afterwards.
  MouseSample Look();
  uint16_t Held() const { return held_; }
  bool Latched() const { return latched_ != 0; }
  // Counts the latched presses, so that a wait can tell a new one from one
  // it has already returned for.
  unsigned Presses() const { return presses_; }

 private:
  uint16_t held_ = 0;
  uint16_t latched_ = 0;
  unsigned presses_ = 0;
  uint16_t col_ = 0;
  uint16_t row_ = 0;
};

}  // namespace debitor
