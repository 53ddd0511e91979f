// The parameter forms of the two reports.  The forms and their data buffers
// live for the whole run, so what was typed once is offered again.
#pragma once

#include <cstdint>

#include "dialogs/form.h"

namespace debitor {

// The two 8-character date fields, one after the other (FieldData of field
// 1); 16 blanks at start-up.
constexpr int kAllCustomersDataSize = 16;

FormDescriptor& AllCustomersForm();

// The customer report: the two 8-character dates and the 15-character
// customer, one after the other (FieldData of field 1); 31 blanks at
// start-up.
constexpr int kCustomerReportDataSize = 31;
constexpr int kCustomerReportCustomerField = 3;

// Its customer field is bound to the customers dictionary.
FormDescriptor& CustomerReportForm();
// Its buttons: the two reports, the reconciliation statement, the exit.
constexpr uint8_t kStatementButton = 3;

// Our firm's name (one text field of kFirmNameWidth characters); the first
// button keeps it.
FormDescriptor& FirmForm();

// The aged-receivables report: the 8-character as-of date (blank: today),
// the 28-character bucket bounds ("30,60,90,180" at start-up) and the
// 4-character age of the second view (blank: every customer), one after the
// other (FieldData of field 1).
constexpr int kAgingDateWidth = 8;
constexpr int kAgingBoundsWidth = 28;
constexpr int kAgingOverWidth = 4;
constexpr int kAgingDataSize = kAgingDateWidth + kAgingBoundsWidth + kAgingOverWidth;

FormDescriptor& AgingForm();

}  // namespace debitor
