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
  // Each report made and shown brings the form back with its values.
  form.Check = [](FormDescriptor& f) -> FormVerdict {
    if (f.Result != static_cast<uint8_t>(CustomerReportKind::Short) &&
        f.Result != static_cast<uint8_t>(CustomerReportKind::Full))
      return {};
    ReportRun run;
    if (!CheckPeriod(FieldData(f, 1), FieldData(f, 2), run.Period)) return {.Reopen = true};
    const uint8_t* customer = FieldData(f, kCustomerReportCustomerField);
    if (customer[0] == ' ') {
      ShowMessage(Cp("Не указан покупатель !"));
      return {.Reopen = true, .StartField = kCustomerReportCustomerField};
    }
    const bool full = f.Result == static_cast<uint8_t>(CustomerReportKind::Full);
    if (MakeCustomerReport(run, customer, static_cast<CustomerReportKind>(f.Result)))
      ViewTextFile(kReportFile, kReportFile, nullptr,
                   ReportDocumentTitle(full ? "Полный отчет по покупателю" : "Краткий отчет по покупателю",
                                       run.Period, customer));
    return {.Reopen = true};
  };
  RunForm(form);
}

}  // namespace debitor
