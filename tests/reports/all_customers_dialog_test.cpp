// The whole dialog loop of the all-customers report, headless: the period
// typed, the report made and shown, the dialog back with the period kept.
#include <gtest/gtest.h>

#include <cstring>

#include "console/screen.h"
#include "dialogs/form.h"
#include "files/file_services.h"
#include "reports/report_forms.h"
#include "report_fixture.h"
#include "reports/all_customers.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

class AllCustomersDialog : public MachineTest {
 protected:
  // The form keeps its dates after a run, so without this blanking a test could start with the
  // period typed in another one.
  AllCustomersDialog() { std::memset(FieldData(AllCustomersForm(), 1), ' ', kAllCustomersDataSize); }

  // Each of the 25 rows ends with a newline, which lets a test cut the text back into rows.
  std::string Screen() {
    std::string all;
    for (int row = 0; row < 25; ++row) all += ScreenText(row) + "\n";
    return all;
  }
};

TEST_F(AllCustomersDialog, MakesShowsAndComesBackWithThePeriod) {
  WriteDictionary({"Иванов", "Петров"});
  WriteFileBytes("SELL1.BAS", Records({Record("01.05.98", "Иванов", "10.00"), Record("15.06.98", "Петров", "25.50")}));
  WriteFileBytes("SELL2.BAS", Records({Record("20.06.98", "Петров", "5.50")}));
  ClearScreen(0x1720);
  Cells before = ScreenCells();

  std::string dialog, viewer, again;
  // The steps are queued before the run and used up while it waits for input, so their order is
  // the course of the dialog; an Action captures the screen reached at that point.
  term.Action([&] { dialog = Screen(); });
  term.Type("010698");
  term.Key(keys::kEnter);
  term.Type("300698");
  term.Key(keys::kEnter);
  term.Key(keys::kEnter);  // " Сформировать "
  term.Action([&] { viewer = Screen(); });
  term.Key(keys::kEsc);
  term.Action([&] { again = Screen(); });
  term.Key(keys::kEsc);
  term.Key(keys::kEsc);

  RunAllCustomersReport();

  // A step left over would mean that the loop ended before the script did.
  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_NE(dialog.find("Выберите параметры отчета по Покупателям"), std::string::npos) << dialog;
  EXPECT_NE(viewer.find("ALL_SELL.TXT"), std::string::npos) << viewer;
  EXPECT_NE(viewer.find("Полный отчет по покупателям"), std::string::npos) << viewer;
  EXPECT_NE(viewer.find("Покупатель: Петров"), std::string::npos) << viewer;
  EXPECT_NE(viewer.find("Даты от 01.06.1998 до 30.06.1998"), std::string::npos) << viewer;
  // The dialog again, the period of the last run in its fields.
  std::vector<std::string> againRows;
  // The loop ends at the last newline and adds no empty row after it, so 25 rows give exactly 25
  // strings.
  for (size_t at = 0, next; (next = again.find('\n', at)) != std::string::npos; at = next + 1)
    againRows.push_back(again.substr(at, next - at));
  ASSERT_EQ(againRows.size(), 25u);
  EXPECT_NE(againRows[8].find("Выберите параметры отчета по Покупателям"), std::string::npos);
  EXPECT_NE(againRows[11].find("01.06.98"), std::string::npos) << againRows[11];
  EXPECT_NE(againRows[13].find("30.06.98"), std::string::npos) << againRows[13];
  // The two dates lie side by side in the form's data, eight characters each with no separator,
  // starting at field 1.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(FieldData(AllCustomersForm(), 1)), 16), "01.06.9830.06.98");

  // Two title lines, two blocks of eight and twelve lines of totals. The sale to Иванов in May
  // precedes the period, yet its 10.00 carried in earns him a block.
  EXPECT_EQ(ReportLines().size(), 2u + 16u + 12u);  // Иванов by his opening balance, Петров
  EXPECT_EQ(ReadFileBytes("MAS.DAT").size(), 0u);
  EXPECT_EQ(ScreenSaveDepth(), 1);
  EXPECT_EQ(ScreenCells(), before);
}

// The period runs from 31.12.98 back to 01.01.98. Both dates are accepted as typed; the message
// comes only after the third Enter, on the button.
TEST_F(AllCustomersDialog, ABackwardPeriodBringsTheDialogBackWithoutAReport) {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Record("01.05.98", "Иванов", "10.00"));
  std::string message;
  term.Type("311298");
  term.Key(keys::kEnter);
  term.Type("010198");
  term.Key(keys::kEnter);
  term.Key(keys::kEnter);
  term.Action([&] { message = Screen(); });
  term.Key(keys::kEnter);  // closes the message
  term.Key(keys::kEsc);
  term.Key(keys::kEsc);

  RunAllCustomersReport();

  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_NE(message.find("Неверный диапазон дат !"), std::string::npos) << message;
  // The period has to be refused before the report file is created.
  EXPECT_FALSE(FileExists("ALL_SELL.TXT"));
  EXPECT_EQ(ScreenSaveDepth(), 1);
}

}  // namespace
}  // namespace debitor::test
