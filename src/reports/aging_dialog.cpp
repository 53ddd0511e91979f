// The dialog loop around the aged-receivables report: the form, then the
// report made and shown, then the form again with what was typed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/convert.h"
#include "common/cp866.h"
#include "console/clock.h"
#include "dialogs/form.h"
#include "dialogs/message_box.h"
#include "ledger/aging.h"
#include "output/viewer.h"
#include "reports/aging_report.h"
#include "reports/report_forms.h"
#include "reports/report_frame.h"
#include "reports/report_tables.h"

namespace debitor {

namespace {

// The field's text without the blanks around it.
std::string Trimmed(const uint8_t* text, size_t width) {
  std::string s(reinterpret_cast<const char*>(text), width);
  size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The form's values as a choice; false, the operator told why, when one is wrong.
bool ReadChoice(const FormDescriptor& f, AgingChoice& choice) {
  const uint8_t* date = FieldData(f, 1);
  // The date editor leaves its separators in an empty field: no digit is no date.
  bool blank = true;
  for (int i = 0; i < kAgingDateWidth; ++i) blank = blank && !(date[i] >= '0' && date[i] <= '9');
  if (blank) {
    CalendarDate today = Today();
    choice.AsOf = {static_cast<uint16_t>(today.Year < 1900 ? 0 : today.Year - 1900), static_cast<uint16_t>(today.Month),
                   static_cast<uint16_t>(today.Day)};
  } else if (std::optional<BookDate> d = ValidDate(date)) {
    choice.AsOf = *d;
  } else {
    ShowMessage(Cp("Неверная дата !"));
    return false;
  }
  if (!ParseAgingBounds(Trimmed(FieldData(f, 2), kAgingBoundsWidth), choice.Bounds)) {
    ShowMessage(Cp("Сроки: растущие числа дней !"));
    return false;
  }
  std::string over = Trimmed(FieldData(f, 3), kAgingOverWidth);
  choice.OverdueView = !over.empty();
  if (choice.OverdueView) {
    unsigned days = 0;
    for (char c : over) {
      if (c < '0' || c > '9') {
        days = 0;
        break;
      }
      days = days * 10 + static_cast<unsigned>(c - '0');
    }
    if (days == 0) {
      ShowMessage(Cp("Неверное число дней !"));
      return false;
    }
    choice.OverDays = static_cast<uint16_t>(days);
  }
  return true;
}

}  // namespace

void RunAgingReport() {
  FormDescriptor& form = AgingForm();
  form.Check = [](FormDescriptor& f) -> FormVerdict {
    if (f.Result != 1) return {};
    AgingChoice choice;
    if (!ReadChoice(f, choice)) return {.Reopen = true};
    ReportRun run;
    if (MakeAgingReport(run, choice)) {
      const AgingColumns columns(choice);
      const ViewerTable table = AgingViewerTable(choice, columns);
      ViewTextFile(kAgingFile, kAgingFile, &table, Cp("Анализ задолженности"));
    }
    return {.Reopen = true};
  };
  RunForm(form);
}

}  // namespace debitor
