// The dialog loop around the customer report.
#include "reports/customer_report.h"

#include <cstring>
#include <optional>
#include <string>

#include "common/cp866.h"
#include "dialogs/message_box.h"
#include "output/viewer.h"
#include "reports/report_forms.h"
#include "reports/report_frame.h"
#include "reports/report_tables.h"
#include "reports/firm_name.h"
#include "reports/statement_report.h"

namespace debitor {

namespace {

constexpr const char* kReportFile = "SELL_REP.TXT";

// Our firm's name for the statement: the form, filled with the name kept
// in FIRM.CFG (blank the first time), so that the operator confirms it or
// puts it right; what the first button leaves is kept.  Nothing when the
// form is left otherwise or blank, or the name cannot be kept.
std::optional<std::string> AskFirmName() {
  FormDescriptor& form = FirmForm();
  std::string now = ReadFirmName().value_or(std::string());
  now.resize(kFirmNameWidth, ' ');
  std::memcpy(form.DataBuffer, now.data(), kFirmNameWidth);
  RunForm(form);
  if (form.Result != 1) return std::nullopt;
  std::string name = CleanFirmName(std::string_view(reinterpret_cast<const char*>(form.DataBuffer), kFirmNameWidth));
  if (name.empty()) return std::nullopt;
  if (!WriteFirmName(name)) {
    ShowMessage(Cp("Ошибка чтения/записи на диск !"));
    return std::nullopt;
  }
  return name;
}

}  // namespace

void RunCustomerReport() {
  FormDescriptor& form = CustomerReportForm();
  // Each report made and shown brings the form back with its values.
  form.Check = [](FormDescriptor& f) -> FormVerdict {
    if (f.Result != static_cast<uint8_t>(CustomerReportKind::Short) &&
        f.Result != static_cast<uint8_t>(CustomerReportKind::Full) && f.Result != kStatementButton)
      return {};
    ReportRun run;
    if (!CheckPeriod(FieldData(f, 1), FieldData(f, 2), run.Period)) return {.Reopen = true};
    const uint8_t* customer = FieldData(f, kCustomerReportCustomerField);
    if (customer[0] == ' ') {
      ShowMessage(Cp("Не указан покупатель !"));
      return {.Reopen = true, .StartField = kCustomerReportCustomerField};
    }
    const bool full = f.Result == static_cast<uint8_t>(CustomerReportKind::Full);
    if (f.Result == kStatementButton) {
      std::optional<std::string> firm = AskFirmName();
      if (firm && MakeStatementReport(run, customer, *firm)) {
        const ViewerTable table = StatementViewerTable(run.Period, customer);
        ViewTextFile(kStatementFile, kStatementFile, &table);
      }
      return {.Reopen = true};
    }
    if (MakeCustomerReport(run, customer, static_cast<CustomerReportKind>(f.Result))) {
      const ViewerTable table = CustomerViewerTable(run.Period, customer);
      ViewTextFile(kReportFile, kReportFile, &table,
                   ReportDocumentTitle(full ? "Полный отчет по покупателю" : "Краткий отчет по покупателю",
                                       run.Period, customer));
    }
    return {.Reopen = true};
  };
  RunForm(form);
}

}  // namespace debitor
