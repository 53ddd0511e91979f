#include "cli/quiet_platform.h"

#include "platform/keys.h"

namespace debitor {

bool QuietTerminal::TakeInput(std::vector<InputItem>& into) {
  asked_ = true;
  InputItem enter;
  enter.kind = InputItem::Key;
  enter.key = keys::kEnter;
  into.push_back(enter);
  return true;
}

QuietPlatform::QuietPlatform() : previous_(Plat()) { SetPlatform({&terminal_, nullptr, nullptr, nullptr}); }

QuietPlatform::~QuietPlatform() { SetPlatform(previous_); }

}  // namespace debitor
