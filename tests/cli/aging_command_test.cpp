// report aging on the command line: the CSV columns exactly as named, with
// other buckets too, txt byte for byte the report file of the program's own
// code, and a wrong bucket list refused.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "cli_fixture.h"
#include "reports/aging_report.h"
#include "reports/report_frame.h"

namespace debitor::test {
namespace {

using AgingCommand = CliTest;

// The as-of date of 30.06.98 sets each age. Иванов's payment of 30.00 goes against the oldest sale
// first, leaving 20.00 of the 50.00 aged 180 days, still inside days_91_180, while the 100.00 is
// 29 days old. Петров's sale of 01.07.98 lies after that date and does not count, so the payment
// of 5.00 stands as an advance with a balance of -5.00. Чужой is listed without being in the
// dictionary, and Пустой, with no records, gets no row.
TEST_F(AgingCommand, TheRowsTheTextAndTheRefusals) {
  Book("salesmen.dic", CliField("Иванов", 15) + CliField("Петров", 15) + CliField("Пустой", 15));
  Book("SELL1.BAS", CliRecord("01.01.98", "S", "Иванов", "x", "50.00") +
                        CliRecord("01.06.98", "S", "Иванов", "x", "100.00") +
                        CliRecord("15.06.98", "S", "Чужой", "x", "10.00") +
                        CliRecord("01.07.98", "S", "Петров", "x", "99.00"));
  Book("SELL2.BAS", CliRecord("01.06.98", "P", "Петров", "x", "5.00") + CliRecord("10.06.98", "P", "Иванов", "x", "30.00"));

  CliResult csv = Run({"report", "aging", "--as-of", "30.06.1998", "--format", "csv"});
  ASSERT_EQ(csv.code, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "customer,balance,advance,days_0_30,days_31_60,days_61_90,days_91_180,days_over_180\n"
            "Иванов,120.00,0.00,100.00,0.00,0.00,20.00,0.00\n"
            "Петров,-5.00,5.00,0.00,0.00,0.00,0.00,0.00\n"
            "Чужой,10.00,0.00,10.00,0.00,0.00,0.00,0.00\n");

  // The same books with limits 10 and 45: 29 days now falls in days_11_45 and 180 days in
  // days_over_45. The date is given year first here.
  CliResult other = Run({"report", "aging", "--as-of", "1998-06-30", "--buckets", "10,45", "--format", "csv"});
  ASSERT_EQ(other.code, 0) << other.err;
  EXPECT_EQ(other.out.substr(0, other.out.find('\n')), "customer,balance,advance,days_0_10,days_11_45,days_over_45");
  EXPECT_NE(other.out.find("Иванов,120.00,0.00,0.00,100.00,20.00\n"), std::string::npos) << other.out;

  CliResult txt = Run({"report", "aging", "--as-of", "30.06.98"});
  ASSERT_EQ(txt.code, 0) << txt.err;
  // MakeAgingReport leaves its files in the current directory, so the test steps into the books,
  // reads AGING.TXT before removing it, and steps back.
  std::filesystem::current_path(data);
  ReportRun run;
  AgingChoice choice;
  choice.AsOf = {98, 6, 30};
  ASSERT_TRUE(MakeAgingReport(run, choice));
  std::string ui = ReadFileBytes("AGING.TXT");
  for (const char* made : {"AGING.TXT", "MAS.DAT", "MASX.DAT"}) std::filesystem::remove(made);
  std::filesystem::current_path(dir);
  EXPECT_EQ(txt.out, ui);

  // A zero limit, descending limits, an empty item and a non-number must each end with code 2 and
  // an error that names the option.
  for (const char* bad : {"0", "60,30", "30,,60", "x"}) {
    SCOPED_TRACE(bad);
    CliResult refused = Run({"report", "aging", "--buckets", bad});
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find("--buckets"), std::string::npos) << refused.err;
  }
}

// Today's local date as DD.MM.YYYY, read here from the system's clock.
std::string TodayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  return text;
}

TEST_F(AgingCommand, WithoutAsOfTheReportIsOfToday) {
  Book("salesmen.dic", CliField("Иванов", 15));
  Book("SELL1.BAS", CliRecord("01.06.98", "S", "Иванов", "x", "100.00"));
  Book("SELL2.BAS", CliRecord("10.06.98", "P", "Иванов", "x", "30.00"));

  for (const char* format : {"csv", "txt"}) {
    SCOPED_TRACE(format);
    // The date is taken before both runs and compared after them, so a midnight in between skips
    // the test instead of failing it.
    std::string before = TodayText();
    CliResult plain = Run({"report", "aging", "--format", format});
    CliResult dated = Run({"report", "aging", "--as-of", before, "--format", format});
    if (TodayText() != before) GTEST_SKIP() << "the date changed during the test";
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_EQ(dated.code, 0) << dated.err;
    EXPECT_EQ(plain.out, dated.out);
    if (std::string(format) == "csv") {
      // 100.00 less 30.00; without this check two equally empty reports would pass as equal.
      EXPECT_NE(plain.out.find("Иванов,70.00,"), std::string::npos) << plain.out;
    }
  }
}

}  // namespace
}  // namespace debitor::test
