// export sales|payments|customers|goods|payment-forms: a book as it stands,
// in file order.
#pragma once

#include "cli/invocation.h"
#include "cli/outcome.h"

namespace debitor {

Outcome RunExport(const Invocation& inv);

}  // namespace debitor
