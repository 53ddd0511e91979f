// AKT.TXT byte for byte on a small fixture, the closing sentence for a
// debt, an advance and a settled account, and FIRM.CFG.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp866.h"
#include "reports/firm_name.h"
#include "reports/statement_report.h"
#include "report_fixture.h"

namespace debitor::test {
namespace {

using StatementReport = ReportTest;

std::string Line() { return std::string(78, ' '); }
std::string Rule() { return std::string(78, '\xC4'); }
void PutRight(std::string& line, int end, std::string_view utf8) {
  Put(line, end - static_cast<int>(Cp(utf8).size()), utf8);
}
std::string Movement(std::string_view date, std::string_view doc, std::string_view customer, std::string_view item,
                     std::string_view amount) {
  return Field(date, 8) + Field(doc, 15) + Field(customer, 15) + Field(item, 15) + Field(amount, 17);
}

TEST_F(StatementReport, TheFileByteForByte) {
  WriteDictionary({"Лютик", "Ромашка"});
  // Out of date order in the journals; one sale of another customer; one
  // payment before the period.
  WriteFileBytes("SELL1.BAS", Movement("05.02.98", "Н-2", "Ромашка", "Болты", "1000") +
                                  Movement("10.01.98", "Н-1", "Ромашка", "Гайки", "250.50") +
                                  Movement("06.01.98", "Н-9", "Лютик", "Гайки", "7.00") +
                                  Movement("01.04.98", "Н-3", "Ромашка", "Винты", "1.00"));
  WriteFileBytes("SELL2.BAS", Movement("05.02.98", "П-1", "Ромашка", "Банк", "300") +
                                  Movement("15.12.97", "П-0", "Ромашка", "Банк", "50.00"));
  SetPeriod("01.01.98", "31.03.98");
  const std::string customer = Field("Ромашка", 15);
  ASSERT_TRUE(MakeStatementReport(run, reinterpret_cast<const uint8_t*>(customer.data()), Cp("ООО Вектор")));

  std::vector<std::string> want(27, Line());
  Put(want[0], 25, "Акт сверки взаимных расчетов");
  Put(want[1], 20, "за период с 01.01.1998 по 31.03.1998");
  Put(want[3], 0, "между ООО Вектор");
  Put(want[4], 0, "и Ромашка");
  want[6] = want[8] = want[13] = want[16] = Rule();
  Put(want[7], 0, "Дата");
  Put(want[7], 9, "Документ");
  Put(want[7], 25, "Содержание");
  PutRight(want[7], 53, "Дебет");
  PutRight(want[7], 65, "Кредит");
  PutRight(want[7], 78, "Сальдо");
  Put(want[9], 0, "Сальдо на 01.01.1998");
  PutRight(want[9], 78, "-50.00");
  const struct {
    const char *date, *doc, *item, *debit, *credit, *balance;
  } rows[] = {{"10.01.98", "Н-1", "Гайки", "250.50", nullptr, "200.50"},
              {"05.02.98", "Н-2", "Болты", "1000.00", nullptr, "1200.50"},
              {"05.02.98", "П-1", "Банк", nullptr, "300.00", "900.50"}};
  for (int i = 0; i < 3; ++i) {
    std::string& l = want[10 + i];
    Put(l, 0, rows[i].date);
    Put(l, 9, rows[i].doc);
    Put(l, 25, rows[i].item);
    if (rows[i].debit) PutRight(l, 53, rows[i].debit);
    if (rows[i].credit) PutRight(l, 65, rows[i].credit);
    PutRight(l, 78, rows[i].balance);
  }
  Put(want[14], 0, "Обороты за период");
  PutRight(want[14], 53, "1250.50");
  PutRight(want[14], 65, "300.00");
  PutRight(want[14], 78, "900.50");
  Put(want[15], 0, "Сальдо на 31.03.1998");
  PutRight(want[15], 78, "900.50");
  Put(want[18], 0, "По данным на 31.03.1998 задолженность в пользу ООО Вектор составляет 900.50");
  Put(want[19], 0, "(девятьсот рублей 50 копеек).");
  Put(want[22], 0, "От нашей фирмы:");
  Put(want[22], 40, "От покупателя:");
  Put(want[23], 0, "ООО Вектор");
  Put(want[23], 40, "Ромашка");
  Put(want[25], 0, "________________ /________________/");
  Put(want[25], 40, "________________ /________________/");
  Put(want[26], 0, "М.П.");
  Put(want[26], 40, "М.П.");

  std::vector<std::string> got = ReportLines(kStatementFile);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(U(got[i]), U(want[i])) << "line " << i;
}

TEST(StatementVerdict, InWhoseFavour) {
  const struct {
    Kopecks closing;
    const char* words;
  } cases[] = {
      {150000, "задолженность в пользу Фирма составляет 1500.00 (одна тысяча пятьсот рублей 00 копеек)."},
      {-201, "задолженность в пользу Ромашка составляет 2.01 (два рубля 01 копейка)."},
      {0, "задолженность отсутствует."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closing);
    EXPECT_EQ(Cp866ToUtf8(StatementVerdict(c.closing, Cp("Фирма"), Cp("Ромашка"))), c.words);
  }
}

using FirmName = MachineTest;

TEST_F(FirmName, KeptInItsFileAndReadBack) {
  EXPECT_FALSE(ReadFirmName().has_value());
  EXPECT_FALSE(WriteFirmName("   "));
  EXPECT_FALSE(FileExists(kFirmFile));
  ASSERT_TRUE(WriteFirmName(Cp("  ООО \"Вектор\"  ")));
  EXPECT_EQ(ReadFileBytes(kFirmFile), Cp("ООО \"Вектор\"") + "\r\n");
  EXPECT_EQ(ReadFirmName(), Cp("ООО \"Вектор\""));
  EXPECT_FALSE(FileExists("FIRM.NEW"));
  // A name too long is cut; a file of blanks holds none.
  ASSERT_TRUE(WriteFirmName(std::string(60, 'x')));
  EXPECT_EQ(ReadFirmName(), std::string(kFirmNameWidth, 'x'));
  WriteFileBytes(kFirmFile, "   \r\n");
  EXPECT_FALSE(ReadFirmName().has_value());
}

}  // namespace
}  // namespace debitor::test
