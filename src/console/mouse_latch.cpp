#include "console/mouse_latch.h"

namespace debitor {

void MouseLatch::Apply(const InputItem& in) {
  switch (in.kind) {
    case InputItem::Press:
      if (in.button == 0) return;
      held_ |= in.button;
      latched_ |= in.button;
      ++presses_;
      col_ = in.col;
      row_ = in.row;
      break;
    case InputItem::Release:
      held_ = in.button == 0 ? 0 : static_cast<uint16_t>(held_ & ~in.button);  // 0 lets go of all
      break;
    case InputItem::Motion:
      if (in.button == 0) {
        held_ = 0;  // the pointer moves with nothing held: a release was lost
      } else if (held_ != 0) {
        col_ = in.col;
        row_ = in.row;
      }
      break;
    case InputItem::Key:    // a key cannot come from a hand that holds a button
    case InputItem::LetGo:  // the release would go elsewhere
      held_ = 0;
      break;
    case InputItem::Drop:
      held_ = 0;
      latched_ = 0;
      break;
  }
}

MouseSample MouseLatch::Look() {
  MouseSample s{static_cast<uint16_t>(held_ | latched_), col_, row_};
  latched_ = 0;
  return s;
}

}  // namespace debitor
