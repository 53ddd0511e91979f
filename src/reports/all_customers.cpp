// The dialog loop around the all-customers report.
#include "reports/all_customers.h"

#include "dialogs/form.h"
#include "output/viewer.h"
#include "reports/report_forms.h"
#include "reports/report_frame.h"

namespace debitor {

void RunAllCustomersReport() {
  FormDescriptor& form = AllCustomersForm();
  for (;;) {
    RunForm(form);
    if (form.Result != 1) return;
    ReportRun run;
    if (!CheckPeriod(FieldData(form, 1), FieldData(form, 2), run.Period)) continue;
    if (MakeAllCustomersReport(run)) ViewTextFile("ALL_SELL.TXT", "ALL_SELL.TXT");
  }
}

}  // namespace debitor
