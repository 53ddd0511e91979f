// report aging: the aged receivables as of a date, in buckets of days.
#pragma once

#include "cli/invocation.h"
#include "cli/outcome.h"

namespace debitor {

Outcome RunAgingCommand(const Invocation& inv);

}  // namespace debitor
