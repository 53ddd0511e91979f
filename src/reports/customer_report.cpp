// The dialog loop around the customer report.
#include "reports/customer_report.h"

#include "common/cp866.h"
#include "dialogs/message_box.h"
#include "output/viewer.h"
#include "reports/report_forms.h"
#include "reports/report_frame.h"

namespace debitor {

namespace {

constexpr const char* kReportFile = "SELL_REP.TXT";

}  // namespace

void RunCustomerReport() {
  FormDescriptor& form = CustomerReportForm();
  for (;;) {
    RunForm(form);
    if (form.Result != static_cast<uint8_t>(CustomerReportKind::Short) &&
        form.Result != static_cast<uint8_t>(CustomerReportKind::Full))
      return;
    ReportRun run;
    if (!CheckPeriod(FieldData(form, 1), FieldData(form, 2), run.Period)) continue;
    const uint8_t* customer = FieldData(form, kCustomerReportCustomerField);
    if (customer[0] == ' ') {
      ShowMessage(Cp("Не указан покупатель !"));
      form.StartField = kCustomerReportCustomerField;
      continue;
    }
    if (MakeCustomerReport(run, customer, static_cast<CustomerReportKind>(form.Result)))
      ViewTextFile(kReportFile, kReportFile);
  }
}

}  // namespace debitor
