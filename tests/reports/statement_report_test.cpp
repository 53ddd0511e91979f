// AKT.TXT byte for byte on a small fixture, the closing sentence for a
// debt, an advance and a settled account, and FIRM.CFG.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "console/input.h"
#include "console/progress.h"
#include "console/screen.h"
#include "reports/firm_name.h"
#include "reports/statement_report.h"
#include "report_fixture.h"
#include "support/sweep.h"

namespace debitor::test {
namespace {

using StatementReport = ReportTest;

std::string Line() { return std::string(78, ' '); }
std::string Rule() { return std::string(78, '\xC4'); }
// The end column is exclusive: 900.50 with end 78 starts at column 72 and its last digit stands in
// column 77. The length is taken after conversion, because a Cyrillic letter is two bytes in UTF-8
// and one in CP866.
void PutRight(std::string& line, int end, std::string_view utf8) {
  Put(line, end - static_cast<int>(Cp(utf8).size()), utf8);
}
// Like Record, 8 + 15 + 15 + 15 + 17 = 70 bytes, but the document and the item are given too,
// since the statement prints both.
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
  // Passed as a bare pointer, so it is padded to the 15 bytes of the name field and must stay
  // alive through the call.
  const std::string customer = Field("Ромашка", 15);
  ASSERT_TRUE(MakeStatementReport(run, reinterpret_cast<const uint8_t*>(customer.data()), Cp("ООО Вектор")));

  // Starting from blank lines means that those not filled below (2, 5, 17, 20, 21 and 24) are also
  // checked, as 78 blanks.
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
  // The opening balance is the 50.00 paid on 15.12.97, before the period, and a payment counts as
  // negative. From there -50.00 + 250.50 = 200.50, + 1000.00 = 1200.50, - 300.00 = 900.50. The
  // turnovers leave the opening balance out: 1250.50 debit and 300.00 credit.
  PutRight(want[9], 78, "-50.00");
  // Rows are in date order, and on the shared date of 05.02.98 the sale comes before the payment.
  // A null amount leaves its column blank.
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
  // The sentence breaks here because 75 of the 78 columns are taken and the next word does not
  // fit.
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
  // The count has to match before the loop below indexes both lists.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(U(got[i]), U(want[i])) << "line " << i;
}

// Every read and write of the statement failing, torn, the disk full from
// it on, a crash after it (its private file's writes among them): the books
// never touched, everything closed and the screen back, one message when it
// stopped, and the next statement whole.
TEST_F(StatementReport, TheFailureAndCrashSweepLeavesTheBooksAndTheNextStatementWhole) {
  run.WindowBytes = 160;
  const std::string dictionary = Field("Ромашка", 15);
  const std::string sales = Movement("05.02.98", "Н-2", "Ромашка", "Болты", "1000") +
                            Movement("10.01.98", "Н-1", "Ромашка", "Гайки", "250.50");
  const std::string payments = Movement("05.02.98", "П-1", "Ромашка", "Банк", "300") +
                               Movement("15.12.97", "П-0", "Ромашка", "Банк", "50.00");
  // Puts the books back and removes the statement, so a statement found after a run was made by
  // that run and is not a leftover.
  auto prepare = [&] {
    WriteFileBytes("salesmen.dic", dictionary);
    WriteFileBytes("SELL1.BAS", sales);
    WriteFileBytes("SELL2.BAS", payments);
    std::filesystem::remove(kStatementFile);
  };
  const std::string customer = Field("Ромашка", 15);
  auto make = [&] { return MakeStatementReport(run, reinterpret_cast<const uint8_t*>(customer.data()), Cp("Фирма")); };
  SetPeriod("01.01.98", "31.03.98");
  // The screen is copied before the first run, so that it can serve as the reference for what has
  // to be restored after each fault.
  ClearScreen(0x1720);
  const Cells before = ScreenCells();
  prepare();
  ASSERT_TRUE(make());
  // A run without faults gives the reference bytes. Its 27 lines come from the same three
  // movements inside the period as in the test above, the December payment again going into the
  // opening balance.
  const std::string clean = ReadFileBytes(kStatementFile);
  ASSERT_EQ(clean.size(), 80u * 27);

  std::string seen;
  SweepCounts counts = Sweep(
      prepare,
      [&] {
        // The text and the script are set anew for each run: if a message comes up, the action
        // copies the screen and Enter dismisses it; if none does, both steps stay queued.
        seen.clear();
        term.Action([&] {
          for (int row = 0; row < 25; ++row) seen += ScreenText(row) + "\n";
        });
        term.Key(keys::kEnter);
        return make();
      },
      [&](const SweepRun& sweep) {
        EXPECT_TRUE(this->run.Files().AllClosed());
        EXPECT_EQ(ProgressEnabled(), 0);
        EXPECT_EQ(ScreenSaveDepth(), 1);
        EXPECT_EQ(ScreenCells(), before);
        EXPECT_EQ(ReadFileBytes("salesmen.dic"), dictionary);
        EXPECT_EQ(ReadFileBytes("SELL1.BAS"), sales);
        EXPECT_EQ(ReadFileBytes("SELL2.BAS"), payments);
        if (sweep.succeeded) {
          // A run that reports success under a power loss is not held to the reference bytes; the
          // other successful runs are.
          if (!IsPowerLoss(sweep.fault)) {
            EXPECT_EQ(ReadFileBytes(kStatementFile), clean);
          }
          // Checked before the script is played out, because the leftover action itself fills this
          // text. Playing the steps and emptying the keyboard then keeps the unused Enter from
          // answering a message in a later run.
          EXPECT_TRUE(seen.empty());
          while (term.StepsLeft() > 0) term.WaitForInput();
          while (KeyWaiting()) ReadKey();
        } else {
          EXPECT_NE(seen.find("Ошибка чтения/записи на диск !"), std::string::npos) << seen;
          EXPECT_EQ(term.StepsLeft(), 0u) << "one message, once";
          // Made again without calling prepare, so whatever the failed run left on the disk is
          // still there and must not spoil the new statement.
          ASSERT_TRUE(make());
          EXPECT_EQ(ReadFileBytes(kStatementFile), clean);
        }
      });
  EXPECT_GT(counts.faulted, 6 * 10);
  // The statement is 27 * 80 = 2160 bytes, which is 13 full windows of 160 bytes and a half.
  EXPECT_GE(counts.writes, 13);
}

TEST(StatementVerdict, InWhoseFavour) {
  // The sign picks the party and is not printed: a positive closing balance is owed to the first
  // name, a negative one to the second, so -201 kopecks reads as 2.01 in the customer's favour.
  // Zero names nobody.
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
  // With no file there is no name, and a name of blanks is refused without creating the file.
  EXPECT_FALSE(ReadFirmName().has_value());
  EXPECT_FALSE(WriteFirmName("   "));
  EXPECT_FALSE(FileExists(kFirmFile));
  ASSERT_TRUE(WriteFirmName(Cp("  ООО \"Вектор\"  ")));
  // Outer blanks are trimmed before writing while the quotes and the inner blank stay; the CR LF
  // belongs to the file and is not part of the name read back.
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
