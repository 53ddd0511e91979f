// The aged-receivables dialog, headless: the form's values made into the
// report, AGING.TXT the same bytes as the command line's text for the same
// choices, the second view, and the values the form refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>
#include <string>

#include "cli/cli_run.h"
#include "common/cp866.h"
#include "console/screen.h"
#include "dialogs/form.h"
#include "files/file_services.h"
#include "report_fixture.h"
#include "reports/aging_report.h"
#include "reports/report_forms.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

class AgingDialog : public MachineTest {
 protected:
  AgingDialog() {
    WriteDictionary({"Иванов", "Петров", "Сидоров"});
    WriteFileBytes("SELL1.BAS", Records({Record("01.01.98", "Иванов", "50.00"), Record("01.06.98", "Иванов", "100.00"),
                                         Record("15.03.98", "Сидоров", "300.00"), Record("15.06.98", "Чужой", "10.00"),
                                         Record("01.07.98", "Петров", "99.00")}));
    WriteFileBytes("SELL2.BAS", Records({Record("01.06.98", "Петров", "5.00"), Record("10.06.98", "Иванов", "30.00")}));
    clock.SetToday(1998, 6, 30);
  }

  // The form's three fields as the operator left them last.
  static void SetFields(std::string_view date, std::string_view bounds, std::string_view over) {
    uint8_t* data = FieldData(AgingForm(), 1);
    std::memset(data, ' ', kAgingDataSize);
    std::memcpy(data, date.data(), date.size());
    std::memcpy(data + kAgingDateWidth, bounds.data(), bounds.size());
    std::memcpy(data + kAgingDateWidth + kAgingBoundsWidth, over.data(), over.size());
  }

  static std::string Screen() {
    std::string all;
    for (int row = 0; row < 25; ++row) all += ScreenText(row) + "\n";
    return all;
  }

  // Esc to the buttons, the first button; what then shows; out of the viewer
  // or the message, then out of the form.
  std::string MakeFromTheForm(KeyStroke close) {
    std::string shown;
    term.Key(keys::kEsc);
    term.Key(keys::kEnter);
    term.Action([&] { shown = Screen(); });
    term.Key(close);
    term.Key(keys::kEsc);
    term.Key(keys::kEsc);
    RunAgingReport();
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_EQ(ScreenSaveDepth(), 1);
    return shown;
  }
};

TEST_F(AgingDialog, TheFileIsWhatTheCommandLineWritesForTheSameChoices) {
  struct Case {
    const char* date;
    const char* bounds;
    std::vector<std::string> args;
  } cases[] = {
      {"", "30,60,90,180", {}},  // the date left blank: today, from the console's clock
      {"15.06.98", "10,45", {"--buckets", "10,45"}},
      {"30.06.98", "7,14,21,28,35,42,49,56", {"--buckets", "7,14,21,28,35,42,49,56"}},
  };
  for (const Case& c : cases) {
    SetFields(c.date, c.bounds, "");
    std::filesystem::remove("AGING.TXT");
    std::string viewer = MakeFromTheForm(keys::kEsc);
    EXPECT_NE(viewer.find("AGING.TXT"), std::string::npos) << viewer;
    EXPECT_NE(viewer.find("Анализ задолженности по срокам"), std::string::npos) << viewer;
    std::string ui = ReadFileBytes("AGING.TXT");
    ASSERT_FALSE(ui.empty()) << c.date;

    std::string asOf = *c.date ? std::string(c.date, 6) + "19" + std::string(c.date + 6) : "30.06.1998";
    std::vector<std::string> args = {"--data", ".", "report", "aging", "--as-of", asOf, "--format", "txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliResult cli = RunCli(args);
    ASSERT_EQ(cli.code, 0) << cli.err;
    EXPECT_EQ(ui, cli.out) << c.date << " " << c.bounds;
  }
  EXPECT_EQ(ReadFileBytes("MAS.DAT").size(), 0u);
}

TEST_F(AgingDialog, TheSecondViewListsTheOldDebtsLargestFirst) {
  SetFields("30.06.98", "30,60,90,180", "30");
  std::string viewer = MakeFromTheForm(keys::kEsc);
  EXPECT_NE(viewer.find("Задолженность старше 30 дней"), std::string::npos) << viewer;
  std::vector<std::string> lines = ReportLines("AGING.TXT");
  std::string names;
  for (const std::string& line : lines)
    for (const char* name : {"Иванов", "Петров", "Сидоров", "Чужой"})
      if (line.find(Cp(name)) != std::string::npos) names += std::string(name) + " ";
  // Сидоров's 300.00 from March, then what is left of Иванов's January sale;
  // nobody else has anything older than 30 days.
  EXPECT_EQ(names, "Сидоров Иванов ");
  bool total = false;
  for (const std::string& line : lines)
    if (line.find(Cp("Всего:")) != std::string::npos) total = line.find("320.00") != std::string::npos;
  EXPECT_TRUE(total);
}

TEST_F(AgingDialog, WrongValuesAreRefusedWithAMessageAndNoReport) {
  struct Case {
    const char* date;
    const char* bounds;
    const char* over;
    const char* message;
  } cases[] = {
      {"31.02.98", "30,60", "", "Неверная дата !"},
      {"", "60,30", "", "Сроки: растущие числа дней !"},
      {"", "0,30", "", "Сроки: растущие числа дней !"},
      {"", "30,,60", "", "Сроки: растущие числа дней !"},
      {"", "", "", "Сроки: растущие числа дней !"},
      {"", "30,60", "3x", "Неверное число дней !"},
      {"", "30,60", "0", "Неверное число дней !"},
  };
  for (const Case& c : cases) {
    SetFields(c.date, c.bounds, c.over);
    std::string message = MakeFromTheForm(keys::kEnter);
    EXPECT_NE(message.find(c.message), std::string::npos) << c.bounds << "\n" << message;
    EXPECT_FALSE(FileExists("AGING.TXT")) << c.bounds;
  }
}

}  // namespace
}  // namespace debitor::test
