// report statement on the command line: the CSV rows exactly, txt byte for
// byte the report file of the program's own code, the firm's name from its
// file or --firm, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_fixture.h"
#include "reports/report_frame.h"
#include "reports/statement_report.h"

namespace debitor::test {
namespace {

using StatementCommand = CliTest;


TEST_F(StatementCommand, TheRowsTheTextAndTheRefusals) {
  Book("salesmen.dic", CliField("Ромашка", 15) + CliField("Лютик", 15));
  Book("SELL1.BAS", CliRecord("05.02.98", "Н-2", "Ромашка", "Болты", "1000") +
                        CliRecord("10.01.98", "Н-1", "Ромашка", "Гайки", "250.50") +
                        CliRecord("06.01.98", "Н-9", "Лютик", "Гайки", "7.00"));
  Book("SELL2.BAS", CliRecord("05.02.98", "П-1", "Ромашка", "Банк", "300") +
                        CliRecord("15.12.97", "П-0", "Ромашка", "Банк", "50.00"));

  // No name of our firm anywhere: refused, saying how to give it.
  CliResult none = Run({"report", "statement", "Ромашка"});
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("--firm"), std::string::npos) << none.err;
  EXPECT_NE(none.err.find("FIRM.CFG"), std::string::npos) << none.err;
  EXPECT_EQ(std::count(none.err.begin(), none.err.end(), '\n'), 1) << none.err;
  EXPECT_EQ(none.out, "");

  CliResult csv = Run({"report", "statement", "ромашка", "--from", "01.01.98", "--to", "31.03.98", "--firm", "ООО Вектор",
                       "--format", "csv"});
  ASSERT_EQ(csv.code, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "kind,date,document,item,debit,credit,balance\n"
            "opening,,,,0.00,0.00,-50.00\n"
            "sale,1998-01-10,Н-1,Гайки,250.50,0.00,200.50\n"
            "sale,1998-02-05,Н-2,Болты,1000.00,0.00,1200.50\n"
            "payment,1998-02-05,П-1,Банк,0.00,300.00,900.50\n"
            "closing,,,,1250.50,300.00,900.50\n");

  // A period with no movement: the opening and the closing rows alone.
  CliResult quiet = Run({"report", "statement", "Ромашка", "--from", "01.01.99", "--firm", "Ф", "--format", "csv"});
  ASSERT_EQ(quiet.code, 0) << quiet.err;
  EXPECT_EQ(quiet.out,
            "kind,date,document,item,debit,credit,balance\n"
            "opening,,,,0.00,0.00,900.50\n"
            "closing,,,,0.00,0.00,900.50\n");

  // The name from FIRM.CFG of the data directory; the text as the program makes it.
  WriteFileBytes((data / "FIRM.CFG").string(), CliField("ООО Вектор", 10) + "\r\n");
  CliResult txt = Run({"report", "statement", "Ромашка", "--from", "01.01.98", "--to", "31.03.98"});
  ASSERT_EQ(txt.code, 0) << txt.err;
  std::filesystem::current_path(data);
  ReportRun run;
  const std::string customer = CliField("Ромашка", 15);
  ASSERT_TRUE(CheckPeriod("01.01.98", "31.03.98", run.Period));
  ASSERT_TRUE(MakeStatementReport(run, reinterpret_cast<const uint8_t*>(customer.data()), Cp("ООО Вектор")));
  std::string ui = ReadFileBytes(kStatementFile);
  std::filesystem::remove(kStatementFile);
  std::filesystem::current_path(dir);
  EXPECT_EQ(txt.out, ui);

  const struct {
    std::vector<std::string> args;
    int code;
    const char* says;
  } refusals[] = {
      {{"report", "statement", "Никто"}, 1, "no customer"},
      {{"report", "statement", "Ромашка", "--from", "01.02.98", "--to", "01.01.98"}, 2, "backwards"},
      {{"report", "statement"}, 2, ""},
      {{"report", "statement", "Ромашка", "--firm", "  "}, 1, "--firm"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.args.size() > 2 ? r.args[2] : "no name");
    CliResult refused = Run(r.args);
    EXPECT_EQ(refused.code, r.code) << refused.err;
    EXPECT_NE(refused.err.find(r.says), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
}

}  // namespace
}  // namespace debitor::test
