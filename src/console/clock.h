// The calendar as the console gives it: today's date from the machine's clock.
#pragma once

namespace debitor {

struct CalendarDate {
  int Year = 0;   // e.g. 2026
  int Month = 0;  // 1-12
  int Day = 0;    // 1-31
};

CalendarDate Today();

}  // namespace debitor
