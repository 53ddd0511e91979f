// A cell position on the 80 x 25 screen, as the descriptors write it.
#pragma once

#include <cstdint>

namespace debitor {

struct ScreenPos {
  uint8_t col = 0;
  uint8_t row = 0;
};

}  // namespace debitor
