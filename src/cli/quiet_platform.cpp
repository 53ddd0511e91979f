/*
 * Answers each request for input with one Enter and swaps the process-wide platform for a quiet
 * one until QuietPlatform is destroyed.
 */
#include "cli/quiet_platform.h"

#include "platform/keys.h"
#include "platform/real_clock.h"

namespace debitor {

bool QuietTerminal::TakeInput(std::vector<InputItem>& into) {
  // Stays true until Reset, however many inputs are taken.
  asked_ = true;
  InputItem enter;
  enter.kind = InputItem::Key;
  enter.key = keys::kEnter;
  into.push_back(enter);
  return true;
}

void QuietClock::Today(int& year, int& month, int& day) { RealClock().Today(year, month, day); }

QuietPlatform::QuietPlatform() : previous_(Plat()) { SetPlatform({&terminal_, &clock_, nullptr, nullptr}); }

QuietPlatform::~QuietPlatform() { SetPlatform(previous_); }

}  // namespace debitor
