// The viewer's export of the reports, headless: each report made through its
// real dialog, exported with F2, writes the report's table, the same bytes
// as the command line's answer for the same choice; a spreadsheet holds
// numbers; a PDF is the report's text; a book gone before the export is
// said, nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "console/screen.h"
#include "dialogs/form.h"
#include "report_fixture.h"
#include "reports/aging_report.h"
#include "reports/all_customers.h"
#include "reports/customer_report.h"
#include "reports/report_forms.h"
#include "support/machine.h"
#include "support/poppler.h"
#include "support/readback.h"

namespace debitor::test {
namespace {

using namespace debitor::keys;

// A name with a quote and a comma, as a spreadsheet's cell must keep it.
constexpr const char* kLuch = "ООО \"Луч\", Тула";

std::string Movement(std::string_view date, std::string_view document, std::string_view customer,
                     std::string_view item, std::string_view amount) {
  return Field(date, 8) + Field(document, 15) + Field(customer, 15) + Field(item, 15) + Field(amount, 17);
}

// The files of the directory that are neither books nor report files.
std::vector<std::string> Exports() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    if (name.find(".TXT") == std::string::npos && name.find(".BAS") == std::string::npos &&
        name.find(".dic") == std::string::npos && name.find(".DAT") == std::string::npos && name != "FIRM.CFG")
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Screen() {
  std::string all;
  for (int row = 0; row < 25; ++row) all += ScreenText(row) + "\n";
  return all;
}

// One report through its dialog: the form's values, the keys that make the
// report from the form (the viewer then shows it), the dialog, the file the
// viewer shows and the command line of the same report.
struct ReportCase {
  const char* what;
  std::function<void()> fill;
  std::vector<KeyStroke> make;
  void (*run)();
  const char* shown;
  std::vector<std::string> cli;
  // What the CSV must hold: a field with a quote and a comma, quoted.
  const char* quoted = "\"ООО \"\"Луч\"\", Тула\"";
};

void FillPeriod() { std::memcpy(FieldData(AllCustomersForm(), 1), "01.06.9830.06.98", kAllCustomersDataSize); }

void FillCustomer(std::string_view name) {
  std::string data = "01.06.9830.06.98" + Field(name, 15);
  std::memcpy(FieldData(CustomerReportForm(), 1), data.data(), kCustomerReportDataSize);
}

void FillAging(std::string_view bounds, std::string_view over) {
  uint8_t* data = FieldData(AgingForm(), 1);
  std::memset(data, ' ', kAgingDataSize);
  std::memcpy(data, "30.06.98", kAgingDateWidth);
  std::memcpy(data + kAgingDateWidth, bounds.data(), bounds.size());
  std::memcpy(data + kAgingDateWidth + kAgingBoundsWidth, over.data(), over.size());
}

const std::vector<std::string> kPeriod = {"--from", "01.06.1998", "--to", "30.06.1998"};

std::vector<std::string> Cli(std::vector<std::string> command, const std::vector<std::string>& more) {
  command.insert(command.begin(), {"--data", "."});
  command.insert(command.end(), more.begin(), more.end());
  return command;
}

std::vector<ReportCase> Cases() {
  return {
      {"all customers", FillPeriod, {kEsc, kEnter}, RunAllCustomersReport, "ALL_SELL",
       Cli({"report", "all-customers"}, kPeriod)},
      {"one customer", [] { FillCustomer(kLuch); }, {kEsc, kEnter}, RunCustomerReport, "SELL_REP",
       Cli({"report", "customer", kLuch}, kPeriod)},
      {"one customer outside the dictionary", [] { FillCustomer("Чужой"); }, {kEsc, kRight, kEnter},
       RunCustomerReport, "SELL_REP", Cli({"report", "customer", "Чужой", "--full"}, kPeriod), "Чужой,0,"},
      {"the statement", [] { FillCustomer(kLuch); }, {kEsc, kRight, kRight, kEnter, kEsc, kEnter}, RunCustomerReport, "AKT",
       Cli({"report", "statement", kLuch}, kPeriod), "\"Мука, в/с\",250.50,0.00,250.50\nsale,1998-06-20,Н-4,\"\"\"Крупа\"\"\""},
      {"aging", [] { FillAging("10,45", ""); }, {kEsc, kEnter}, RunAgingReport, "AGING",
       Cli({"report", "aging"}, {"--as-of", "30.06.1998", "--buckets", "10,45"})},
  };
}

class ReportExport : public MachineTest {
 protected:
  ReportExport() {
    WriteDictionary({"Иванов", kLuch, "Сидоров"});
    WriteFileBytes("SELL1.BAS", Records({Movement("10.05.98", "Н-1", "Иванов", "Сахар", "100.00"),
                                         Movement("05.06.98", "Н-2", kLuch, "Мука, в/с", "250.50"),
                                         Movement("12.06.98", "Н-3", "Чужой", "Соль", "40.00"),
                                         Movement("20.06.98", "Н-4", kLuch, "\"Крупа\"", "10.25"),
                                         Movement("15.07.98", "Н-5", "Иванов", "Сахар", "5.00")}));
    WriteFileBytes("SELL2.BAS", Records({Movement("01.06.98", "П-1", "Иванов", "Наличные", "30.00"),
                                         Movement("25.06.98", "П-2", kLuch, "Банк", "100.00"),
                                         Movement("28.06.98", "П-3", "Чужой", "Банк", "50.00")}));
    WriteFileBytes("FIRM.CFG", Cp("ООО Вектор\r\n"));
    std::memset(FieldData(AllCustomersForm(), 1), ' ', kAllCustomersDataSize);
    std::memset(FieldData(CustomerReportForm(), 1), ' ', kCustomerReportDataSize);
  }

  // The report made from its form and exported as choice k of the export
  // form (0 CSV for Excel, 1 CSV, 2 XLSX, ...) under the name it offers;
  // then the viewer and the form left.  between runs while the viewer shows
  // the report, before the export; when failing, the export form comes back
  // after the message and is left too.  What the message said.
  std::string MakeAndExport(const ReportCase& c, size_t k, const std::function<void()>& between = {},
                            bool failing = false) {
    c.fill();
    std::string message;
    for (KeyStroke key : c.make) term.Key(key);
    if (between) term.Action(between);
    term.Key(kF2);
    term.Key(kEnter);  // the name as offered: to the buttons
    for (size_t i = 0; i < k; ++i) term.Key(kRight);
    term.Key(kEnter);
    term.Action([&] { message = Screen(); });
    term.Key(kEnter);  // the message closed
    if (failing) term.Keys({kEsc, kEsc});  // the export form: to its buttons, and out
    term.Keys({kEsc, kEsc, kEsc});         // the viewer; the report's form to its buttons, and out
    c.run();
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_EQ(ScreenSaveDepth(), 1);
    return message;
  }
};

TEST_F(ReportExport, EachReportExportsTheCommandLinesTableByteForByte) {
  struct Format {
    size_t choice;  // of the export form
    const char* name;
  };
  const Format formats[] = {{1, "csv"}, {0, "csv-excel"}};
  for (const ReportCase& c : Cases()) {
    for (const Format& f : formats) {
      SCOPED_TRACE(std::string(c.what) + ", " + f.name);
      for (const std::string& name : Exports()) std::filesystem::remove(name);
      const std::string file = std::string(c.shown) + ".CSV";
      std::string message = MakeAndExport(c, f.choice);
      EXPECT_NE(message.find("Файл записан: " + file), std::string::npos) << message;
      EXPECT_EQ(Exports(), std::vector<std::string>{file}) << "nothing left aside";

      std::vector<std::string> args = c.cli;
      args.insert(args.end(), {"--format", f.name});
      CliResult cli = RunCli(args);
      ASSERT_EQ(cli.code, 0) << cli.err;
      if (std::string_view(f.name) == "csv") {
        ASSERT_NE(cli.out.find(c.quoted), std::string::npos) << "the fixture's quoting:\n" << cli.out;
      }
      EXPECT_EQ(ReadFileBytes(file), cli.out);
    }
  }
}

TEST_F(ReportExport, TheAllCustomersTableHoldsEveryShownCustomerInTheReportsOrder) {
  // The command line and the export agree above; here the rows themselves,
  // read as a program reads them: Сидоров has nothing, Чужой is outside the
  // dictionary and last.
  std::string message = MakeAndExport(Cases()[0], 1);
  EXPECT_NE(message.find("Файл записан: ALL_SELL.CSV"), std::string::npos) << message;
  EXPECT_EQ(ReadCsvWithPython("ALL_SELL.CSV", "utf-8", ','),
            (Rows{{"customer", "in_dictionary", "opening", "debit", "credit", "closing"},
                  {"Иванов", "1", "100.00", "0.00", "30.00", "70.00"},
                  {kLuch, "1", "0.00", "260.75", "100.00", "160.75"},
                  {"Чужой", "0", "0.00", "40.00", "50.00", "-10.00"}}));
}

TEST_F(ReportExport, TheSecondViewOfTheAgingExportsItsList) {
  // Older than 10 days on 30.06.98: 250.50 of Луч's sale of 05.06 less his
  // 100.00 paid (applied oldest first), and Иванов's 70.00 from May;
  // Чужой's sale of 12.06 is paid over.
  ReportCase c = {"aging, second view", [] { FillAging("10,45", "10"); }, {kEsc, kEnter}, RunAgingReport,
                  "AGING", {}};
  std::string message = MakeAndExport(c, 1);
  EXPECT_NE(message.find("Файл записан: AGING.CSV"), std::string::npos) << message;
  EXPECT_EQ(ReadCsvWithPython("AGING.CSV", "utf-8", ','),
            (Rows{{"customer", "days_over_10"}, {kLuch, "150.50"}, {"Иванов", "70.00"}}));
}

TEST_F(ReportExport, AnXlsxExportHoldsTheFiguresAsNumbers) {
  std::string message = MakeAndExport(Cases()[0], 2);  // XLSX
  EXPECT_NE(message.find("Файл записан: ALL_SELL.XLSX"), std::string::npos) << message;
  std::vector<Rows> sheets = ReadXlsxWithOpenpyxl("ALL_SELL.XLSX");
  ASSERT_EQ(sheets.size(), 1u);
  const Rows& rows = sheets[0];
  // The sheet's facts, the header, three customers, the totals.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0][0], "Все покупатели");
  ASSERT_EQ(rows[3].size(), 6u);
  EXPECT_EQ(rows[3][0], std::string("s:") + kLuch);
  const char* figures[] = {"n:0", "n:260.75", "n:100", "n:160.75"};
  for (size_t i = 0; i < std::size(figures); ++i)
    EXPECT_EQ(rows[3][2 + i].substr(0, rows[3][2 + i].find('|')), figures[i]) << rows[3][2 + i];
  EXPECT_EQ(rows[4][5].substr(0, rows[4][5].find('|')), "n:-10") << "Чужой's advance, signed";
  EXPECT_EQ(rows[5][0], "s:Итого*");

  // The same sheet as the command line's.
  CliResult cli = RunCli(Cli({"report", "all-customers", "--format", "xlsx", "--output", "cli.xlsx"}, kPeriod));
  ASSERT_EQ(cli.code, 0) << cli.err;
  EXPECT_EQ(ReadXlsxWithOpenpyxl("cli.xlsx"), sheets);
}

TEST_F(ReportExport, APdfExportIsTheReportsTextNotItsTable) {
  if (!PopplerInstalled()) GTEST_SKIP() << "poppler-utils are not installed";
  std::string message = MakeAndExport(Cases()[0], 4);  // PDF
  EXPECT_NE(message.find("Файл записан: ALL_SELL.PDF"), std::string::npos) << message;
  std::string text;
  for (const std::vector<std::string>& page : PdfTextPages("ALL_SELL.PDF"))
    for (const std::string& line : page) text += line + "\n";
  EXPECT_NE(text.find("Полный отчет по покупателям"), std::string::npos) << text;
  EXPECT_NE(text.find("Покупатель: Чужой"), std::string::npos) << text;
  EXPECT_EQ(text.find("in_dictionary"), std::string::npos) << text;
}

TEST_F(ReportExport, ABookGoneBeforeTheExportIsSaidAndNothingIsWritten) {
  for (const ReportCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(std::string(c.shown) + ".CSV", "the older export");
    // The report is shown; then its books are taken away.
    std::string message = MakeAndExport(
        c, 1,
        [] {
          std::filesystem::rename("salesmen.dic", "salesmen.away");
          std::filesystem::rename("SELL1.BAS", "SELL1.away");
          std::filesystem::rename("SELL2.BAS", "SELL2.away");
        },
        true);
    EXPECT_NE(message.find("Не записан: ошибка ввода-вывода"), std::string::npos) << message;
    EXPECT_EQ(ReadFileBytes(std::string(c.shown) + ".CSV"), "the older export");
    std::vector<std::string> expected = {std::string(c.shown) + ".CSV", "SELL1.away", "SELL2.away", "salesmen.away"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Exports(), expected) << "nothing left aside";
    std::filesystem::rename("salesmen.away", "salesmen.dic");
    std::filesystem::rename("SELL1.away", "SELL1.BAS");
    std::filesystem::rename("SELL2.away", "SELL2.BAS");
    std::filesystem::remove(std::string(c.shown) + ".CSV");
  }
}

}  // namespace
}  // namespace debitor::test
