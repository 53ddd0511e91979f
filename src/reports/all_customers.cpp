// The dialog loop around the all-customers report.
#include "reports/all_customers.h"

#include "dialogs/form.h"
#include "output/viewer.h"
#include "reports/report_forms.h"
#include "reports/report_frame.h"
#include "reports/report_tables.h"

namespace debitor {

void RunAllCustomersReport() {
  FormDescriptor& form = AllCustomersForm();
  // Each report made and shown brings the form back with its values.
  form.Check = [](FormDescriptor& f) -> FormVerdict {
    if (f.Result != 1) return {};
    ReportRun run;
    if (!CheckPeriod(FieldData(f, 1), FieldData(f, 2), run.Period)) return {.Reopen = true};
    if (MakeAllCustomersReport(run)) {
      const ViewerTable table = AllCustomersViewerTable(run.Period);
      ViewTextFile("ALL_SELL.TXT", "ALL_SELL.TXT", &table, ReportDocumentTitle("Полный отчет по покупателям", run.Period));
    }
    return {.Reopen = true};
  };
  RunForm(form);
}

}  // namespace debitor
