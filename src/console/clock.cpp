/*
 * Asks the platform backend's clock to fill in today's date.
 */
#include "console/clock.h"

#include "platform/backend.h"

namespace debitor {

CalendarDate Today() {
  CalendarDate today;
  Plat().clock->Today(today.Year, today.Month, today.Day);
  return today;
}

}  // namespace debitor
