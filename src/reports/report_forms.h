// The parameter form of the all-customers report.  The form and its data
// buffer live for the whole run, so the period typed once is offered again.
#pragma once

#include <cstdint>

#include "dialogs/form.h"

namespace debitor {

// The two 8-character date fields, one after the other; 16 blanks at start-up.
constexpr int kAllCustomersDataSize = 16;
extern uint8_t AllCustomersFormData[kAllCustomersDataSize];

FormDescriptor& AllCustomersForm();

}  // namespace debitor
