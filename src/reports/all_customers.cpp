// PLACEHOLDER until the report is built.
#include "reports/all_customers.h"

namespace debitor {

void RunAllCustomersReport() {}

}  // namespace debitor
