// The all-customers report: the figures and the bytes of ALL_SELL.TXT, the
// missing-files cases, the progress, the failure paths and the customers that
// are not in the dictionary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/cp866.h"
#include "console/input.h"
#include "console/progress.h"
#include "console/screen.h"
#include "files/file_services.h"
#include "report_fixture.h"
#include "reports/all_customers.h"
#include "reports/report_frame.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

class AllCustomersReport : public ReportTest {
 protected:
  // Runs the report expecting it to end with that message (closed by Enter).
  void ExpectFailureWith(const char* message) {
    std::string seen;
    term.Action([&] {
      for (int row = 0; row < 25; ++row) seen += ScreenText(row) + "\n";
    });
    term.Key(keys::kEnter);
    EXPECT_FALSE(MakeAllCustomersReport(run));
    EXPECT_NE(seen.find(message), std::string::npos) << seen;
    EXPECT_EQ(term.StepsLeft(), 0u);
  }

  void ExpectCleanEnd() {
    EXPECT_EQ(ProgressEnabled(), 0);
    EXPECT_EQ(ScreenSaveDepth(), 1);
    EXPECT_TRUE(run.Files().AllClosed());
    EXPECT_FALSE(run.Files().ScreenSaved);
    EXPECT_EQ(ReadFileBytes("MAS.DAT").size(), 0u);
    EXPECT_EQ(ReadFileBytes("MASX.DAT").size(), 0u);
  }
};

// The lines of one customer's block, built from the layout.
std::vector<std::string> Block(std::string_view name, std::string_view dates, std::string_view openLabel,
                               std::string_view opening, std::string_view debit, std::string_view credit,
                               std::string_view closeLabel, std::string_view closing) {
  std::vector<std::string> b(8);
  b[0] = std::string(78, ' ');
  Put(b[0], 1, "Покупатель: ");
  b[0].replace(13, 15, Field(name, 15));
  Put(b[0], 42, dates);
  auto rule = [](char l, char j, char r) {
    std::string s = FramedRow();
    for (auto& ch : s) ch = (ch == static_cast<char>(0xB3)) ? j : static_cast<char>(0xC4);
    s[0] = l;
    s[77] = r;
    return s;
  };
  b[1] = rule('\xDA', '\xC2', '\xBF');
  b[2] = FramedRow();
  Put(b[2], 2, "Сальдо на        │ Обороты по       │ Обороты по       │ Сальдо  на");
  b[3] = FramedRow();
  Put(b[3], 2, "начало периода   │ дебету(отпущено) │ кредиту(оплачено)│ конец периода");
  b[4] = rule('\xC3', '\xC5', '\xB4');
  auto amount = [](std::string_view a) { return std::string(17 - a.size(), ' ') + std::string(a); };
  b[5] = FramedRow();
  Put(b[5], 3, openLabel);
  Put(b[5], 20, amount(debit));
  Put(b[5], 39, amount(credit));
  Put(b[5], 61, closeLabel);
  b[6] = FramedRow();
  Put(b[6], 1, amount(opening));
  Put(b[6], 58, amount(closing));
  b[7] = rule('\xC0', '\xC1', '\xD9');
  return b;
}

std::vector<std::string> TotalsBox(std::string_view openDebit, std::string_view openCredit, std::string_view debit,
                                   std::string_view credit, std::string_view closeDebit,
                                   std::string_view closeCredit) {
  std::vector<std::string> box(12, std::string(78, ' '));
  box[1] = "\xDA" + std::string(76, '\xC4') + "\xBF";
  box[11] = "\xC0" + std::string(76, '\xC4') + "\xD9";
  struct Row {
    const char* text;
    int col;
    std::string_view figure;
  } rows[] = {{"Всего:", 8, {}},
              {"Сальдо на начало периода", 16, {}},
              {"по дебету:", 28, openDebit},
              {"по кредиту:", 28, openCredit},
              {"Отпущено за период", 16, debit},
              {"Оплачено за период", 16, credit},
              {"Сальдо на конец периода", 16, {}},
              {"по дебету:", 28, closeDebit},
              {"по кредиту:", 28, closeCredit}};
  for (int i = 0; i < 9; ++i) {
    std::string& l = box[static_cast<size_t>(i + 2)];
    l[0] = l[77] = '\xB3';
    Put(l, rows[i].col, rows[i].text);
    if (!rows[i].figure.empty()) Put(l, 42, std::string(17 - rows[i].figure.size(), ' ') + std::string(rows[i].figure));
  }
  return box;
}

std::string Header() {
  std::string h(78, ' ');
  Put(h, 24, "Полный отчет по покупателям");
  return h;
}

void ExpectLines(const std::vector<std::string>& actual, size_t from, const std::vector<std::string>& expected) {
  ASSERT_GE(actual.size(), from + expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(U(actual[from + i]), U(expected[i])) << "line " << from + i;
}

TEST_F(AllCustomersReport, OneCustomerBeforeAndInThePeriodGivesTheExactFile) {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Records({Record("10.01.98", "Иванов", "1000.00"), Record("15.06.98", "Иванов", "500.00"),
                                       Record("01.07.98", "Иванов", "9999.00")}));  // after the period
  WriteFileBytes("SELL2.BAS", Records({Record("01.02.98", "Иванов", "300.00"), Record("30.06.98", "Иванов", "200.00")}));
  SetPeriod("01.06.98", "30.06.98");
  int fds = OpenDescriptors();

  ASSERT_TRUE(MakeAllCustomersReport(run));

  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[0], Header());
  EXPECT_EQ(lines[1], std::string(78, ' '));
  ExpectLines(lines, 2,
              Block("Иванов", "Даты от 01.06.1998 до 30.06.1998", "Дебет ", "700.00", "500.00", "200.00", "Дебет ",
                    "1000.00"));
  ExpectLines(lines, 10, TotalsBox("700.00", "0.00", "500.00", "200.00", "1000.00", "0.00"));
  ExpectCleanEnd();
  EXPECT_EQ(OpenDescriptors(), fds);
}

TEST_F(AllCustomersReport, PaymentsAheadBeforeThePeriodOpenOnTheCreditSide) {
  WriteDictionary({"Петров"});
  WriteFileBytes("SELL1.BAS", Records({Record("05.01.98", "Петров", "100.00"), Record("10.03.98", "Петров", "50.00")}));
  WriteFileBytes("SELL2.BAS", Records({Record("06.01.98", "Петров", "400.00")}));
  SetPeriod("01.03.98", "31.03.98");

  ASSERT_TRUE(MakeAllCustomersReport(run));

  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 22u);
  ExpectLines(lines, 2,
              Block("Петров", "Даты от 01.03.1998 до 31.03.1998", "Кредит", "300.00", "50.00", "0.00", "Кредит",
                    "250.00"));
  ExpectLines(lines, 10, TotalsBox("0.00", "300.00", "50.00", "0.00", "0.00", "250.00"));
}

TEST_F(AllCustomersReport, OnlyCustomersWithMovementOrBalanceArePrinted) {
  // Of three customers only the second has anything to show: the first is
  // settled before the period, the third has records after it only.
  WriteDictionary({"Алексеев", "Борисов", "Васильев"});
  WriteFileBytes("SELL1.BAS", Records({Record("01.01.98", "Алексеев", "80.00"), Record("05.05.98", "Борисов", "12.50"),
                                       Record("01.01.99", "Васильев", "70.00")}));
  WriteFileBytes("SELL2.BAS", Records({Record("02.01.98", "Алексеев", "80.00"), Record("02.01.99", "Васильев", "5.00")}));
  SetPeriod("01.05.98", "31.12.98");

  ASSERT_TRUE(MakeAllCustomersReport(run));

  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 22u);
  ExpectLines(lines, 2,
              Block("Борисов", "Даты от 01.05.1998 до 31.12.1998", "Дебет ", "0.00", "12.50", "0.00", "Дебет ",
                    "12.50"));
  ExpectLines(lines, 10, TotalsBox("0.00", "0.00", "12.50", "0.00", "12.50", "0.00"));
}

TEST_F(AllCustomersReport, EmptyDateFieldsCoverEveryRepresentableDay) {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Records({Record("01.01.90", "Иванов", "1.00"), Record("31.12.89", "Иванов", "2.00")}));
  std::string blank(8, ' ');
  ASSERT_TRUE(CheckPeriod(blank.data(), blank.data(), run.Period));

  ASSERT_TRUE(MakeAllCustomersReport(run));

  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(U(lines[2].substr(42, 32)), "Даты от 01.01.1990 до 31.12.2089");
  // 31.12.89 is 2089, inside the period like 1990: both count as debit.
  ExpectLines(lines, 10, TotalsBox("0.00", "0.00", "3.00", "0.00", "3.00", "0.00"));
}

TEST_F(AllCustomersReport, SalesAloneWhenOnlyTheSalesJournalExists) {
  WriteDictionary({"Иванов", "Петров"});
  WriteFileBytes("SELL1.BAS", Records({Record("01.02.98", "Петров", "10.00"), Record("01.03.98", "Иванов", "20.00")}));
  SetPeriod("", "");

  ASSERT_TRUE(MakeAllCustomersReport(run));

  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 2u + 16u + 12u);
  EXPECT_EQ(U(lines[2].substr(13, 15)), U(Field("Иванов", 15)));
  EXPECT_EQ(U(lines[10].substr(13, 15)), U(Field("Петров", 15)));
  ExpectLines(lines, 18, TotalsBox("0.00", "0.00", "30.00", "0.00", "30.00", "0.00"));
}

// The report is written over the last one in place, under ALL_SELL.NEW
// until it is complete: whatever was there before (a longer or a shorter
// report, a draft a crash left, with or without the report beside it), the
// file ends byte for byte as a fresh one, under its name, the draft gone.
TEST_F(AllCustomersReport, AnEarlierReportOrDraftIsWrittenOverExactly) {
  WriteDictionary({"Иванов", "Петров"});
  WriteFileBytes("SELL1.BAS", Records({Record("01.02.98", "Петров", "10.00"), Record("01.03.98", "Иванов", "20.00")}));
  SetPeriod("", "");
  ASSERT_TRUE(MakeAllCustomersReport(run));
  const std::string fresh = ReadFileBytes("ALL_SELL.TXT");
  ASSERT_EQ(fresh.size(), 80u * (2 + 16 + 12));
  const std::string longer(fresh.size() * 3 + 7, 'L'), shorter(81, 'S');
  struct Case {
    const char* what;
    const char* report;  // ALL_SELL.TXT before, nullptr for none
    const char* draft;   // ALL_SELL.NEW before
  } const cases[] = {
      {"a longer report", longer.c_str(), nullptr},
      {"a shorter report", shorter.c_str(), nullptr},
      {"a draft alone", nullptr, longer.c_str()},
      {"a draft beside the report", shorter.c_str(), longer.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("ALL_SELL.TXT");
    std::filesystem::remove("ALL_SELL.NEW");
    if (c.report) WriteFileBytes("ALL_SELL.TXT", c.report);
    if (c.draft) WriteFileBytes("ALL_SELL.NEW", c.draft);
    ASSERT_TRUE(MakeAllCustomersReport(run));
    EXPECT_EQ(ReadFileBytes("ALL_SELL.TXT"), fresh);
    EXPECT_FALSE(FileExists("ALL_SELL.NEW"));
    ExpectCleanEnd();
  }
  // A draft that is another name of a book is refused like the report file.
  std::filesystem::remove("ALL_SELL.TXT");
  std::filesystem::create_symlink("SELL1.BAS", "ALL_SELL.NEW");
  const std::string sales = ReadFileBytes("SELL1.BAS");
  ExpectFailureWith("Ошибка чтения/записи на диск !");
  EXPECT_EQ(ReadFileBytes("SELL1.BAS"), sales);
  ExpectCleanEnd();
}

TEST_F(AllCustomersReport, MissingFilesGiveNoDataAndCreateNothing) {
  struct Case {
    const char* what;
    bool dictionary, sales, payments;
  } cases[] = {{"no dictionary", false, true, true}, {"no journals", true, false, false}, {"nothing", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("salesmen.dic");
    std::filesystem::remove("SELL1.BAS");
    std::filesystem::remove("SELL2.BAS");
    if (c.dictionary) WriteDictionary({"Иванов"});
    if (c.sales) WriteFileBytes("SELL1.BAS", Record("01.01.98", "Иванов", "1.00"));
    if (c.payments) WriteFileBytes("SELL2.BAS", Record("01.01.98", "Иванов", "1.00"));
    int fds = OpenDescriptors();
    ExpectFailureWith("Отсутствуют данные !");
    EXPECT_FALSE(FileExists("ALL_SELL.TXT"));
    EXPECT_FALSE(FileExists("MAS.DAT"));
    EXPECT_EQ(OpenDescriptors(), fds);
    ExpectCleanEnd();
  }
}

TEST_F(AllCustomersReport, ProgressShowsFiftyAfterSalesAndHundredAfterPayments) {
  WriteDictionary({"Иванов"});
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += Record("01.01.98", "Иванов", "1.00");
  WriteFileBytes("SELL1.BAS", fifty);
  WriteFileBytes("SELL2.BAS", fifty);
  SetPeriod("", "");
  ClearScreen(0x1720);
  Cells before = ScreenCells();

  static std::vector<int> percents;
  static std::vector<std::string> shown;
  static std::vector<int> enabled;
  percents.clear();
  shown.clear();
  enabled.clear();
  run.PassHook = [](int) {
    percents.push_back(ProgressPercent());
    enabled.push_back(ProgressEnabled());
    // Sixteen ticks of the virtual timer always bring one redraw.
    for (int i = 0; i < 16; ++i) ProgressTick();
    shown.push_back(ScreenText(14, 37, 5));
  };

  ASSERT_TRUE(MakeAllCustomersReport(run));

  EXPECT_EQ(percents, (std::vector<int>{50, 100}));
  EXPECT_EQ(enabled, (std::vector<int>{1, 1}));
  // The shorter text leaves nothing behind: the fill follows it.
  EXPECT_EQ(shown, (std::vector<std::string>{"50 %█", "100 %"}));
  // The window went with the report: the screen is as it was.
  EXPECT_EQ(ScreenCells(), before);
  ExpectCleanEnd();
}

// Asked to end (a signal) while it runs, the report stops at its next record
// or customer through its abort path: every file closed, the work files
// emptied, the screen back and no message; the program then ends at its
// next look at the input.
TEST_F(AllCustomersReport, AnEndRequestStopsTheReportThroughItsAbortPath) {
  WriteDictionary({"Иванов", "Петров"});
  std::string sales, payments;
  for (int i = 0; i < 200; ++i) sales += Record("01.06.98", i % 3 ? "Иванов" : "Сидоров", "5.00");
  for (int i = 0; i < 200; ++i) payments += Record("02.06.98", "Петров", "1.00");
  WriteFileBytes("SELL1.BAS", sales);
  WriteFileBytes("SELL2.BAS", payments);
  SetPeriod("", "");
  ClearScreen(0x1720);
  Cells before = ScreenCells();
  int fds = OpenDescriptors();
  for (int pass : {1, 2}) {
    SCOPED_TRACE("asked after pass " + std::to_string(pass));
    std::filesystem::remove("ALL_SELL.TXT");
    term.RequestShutdown(false);
    run.PassHook = [&, pass](int done) {
      if (done == pass) term.RequestShutdown();
    };
    speaker.Clear();
    EXPECT_FALSE(MakeAllCustomersReport(run));
    ExpectCleanEnd();
    EXPECT_EQ(OpenDescriptors(), fds);
    EXPECT_EQ(ScreenCells(), before);
    EXPECT_TRUE(speaker.Events().empty()) << "a message box was shown";
    // Not one customer's block: at most the title lines written before the passes.
    EXPECT_LE(ReadFileBytes("ALL_SELL.TXT").size(), 2u * 80u);
  }
  term.RequestShutdown(false);
}

// Every read and every write of a report in turn fails (the zero fill of
// MAS.DAT, the name of an unknown customer, each line of ALL_SELL.TXT, its
// cut to length and renaming; the dictionary, the journals).
// Either the report stops with the one message, every file closed, the work
// files empty and the screen back, or the failure changed nothing at all.
TEST_F(AllCustomersReport, EveryFailedWriteOrReadEndsCleanly) {
  WriteDictionary({"Иванов", "Петров"});
  WriteFileBytes("SELL1.BAS", Records({Record("01.01.98", "Иванов", "5.00"), Record("01.06.98", "Сидоров", "7.00")}));
  WriteFileBytes("SELL2.BAS", Records({Record("01.06.98", "Петров", "3.00")}));
  SetPeriod("01.02.98", "");
  ClearScreen(0x1720);
  Cells before = ScreenCells();
  int fds = OpenDescriptors();
  // The report file through a window of one line: every line is a write of
  // its own, and every figure written into a line before is a read and a
  // write.
  run.WindowBytes = 80;

  ResetFileFaults();
  ASSERT_TRUE(MakeAllCustomersReport(run));
  const std::string clean = ReadFileBytes("ALL_SELL.TXT");
  ASSERT_EQ(clean.size(), 80u * (2 + 24 + 12));
  const long totalReads = FileFaults().reads, totalWrites = FileFaults().writes;

  for (bool reads : {false, true}) {
    int stopped = 0;
    for (long n = 1; n <= (reads ? totalReads : totalWrites); ++n) {
      SCOPED_TRACE((reads ? "read " : "write ") + std::to_string(n));
      std::filesystem::remove("ALL_SELL.TXT");
      ResetFileFaults();
      (reads ? FileFaults().failReadAt : FileFaults().failWriteAt) = n;
      std::string seen;
      bool offFirst = false;
      term.Action([&] {
        for (int row = 0; row < 25; ++row) seen += ScreenText(row) + "\n";
        // The message comes after the window is off and every file closed.
        offFirst = ProgressEnabled() == 0 && run.Files().AllClosed();
      });
      term.Key(keys::kEnter);
      bool made = MakeAllCustomersReport(run);
      ExpectCleanEnd();
      EXPECT_EQ(OpenDescriptors(), fds);
      EXPECT_EQ(ScreenCells(), before);
      if (made) {
        EXPECT_EQ(ReadFileBytes("ALL_SELL.TXT"), clean);
        // The message was not asked for: take back its script.
        ASSERT_EQ(term.StepsLeft(), 2u);
        while (term.StepsLeft() > 0) term.WaitForInput();
        while (KeyWaiting()) ReadKey();
        continue;
      }
      ++stopped;
      EXPECT_TRUE(offFirst);
      EXPECT_EQ(term.StepsLeft(), 0u);
      EXPECT_NE(seen.find("Ошибка чтения/записи на диск !"), std::string::npos);
      // Nothing of a report that stopped stays to take up the disk.
      EXPECT_EQ(ReadFileBytes("ALL_SELL.TXT"), "");
    }
    // Every write but the final cuts of the work files stops the report: the
    // three creates, the fill, the name of Сидоров, 38 lines, the report's cut
    // to its length and its renaming.
    EXPECT_GE(stopped, reads ? 4 : 3 + 1 + 1 + 38 + 2);
  }
}

TEST_F(AllCustomersReport, AFullDiskWhileWritingTheReport) {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Record("01.01.98", "Иванов", "5.00"));
  SetPeriod("", "");
  run.WindowBytes = 80;  // one line a write
  // The three creates, the fill, the two header lines and the block's first
  // line go through; then the disk is full and its second line gets only
  // half its bytes.  The report that stopped is cut to nothing (a
  // cut takes no room) and gets back its name (nor does that).
  FileFaults().failWriteAt = 8;
  FileFaults().sticky = true;
  FileFaults().shortTransfer = true;
  ExpectFailureWith("Ошибка чтения/записи на диск !");
  // Then the cuts of the two work files and the report, the report's
  // renaming, and no other write.
  EXPECT_EQ(FileFaults().writes, 8 + 4);
  EXPECT_FALSE(FileExists("ALL_SELL.NEW"));
  ExpectCleanEnd();
  EXPECT_EQ(ReadFileBytes("ALL_SELL.TXT").size(), 0u);
}

TEST_F(AllCustomersReport, AReportFileThatCannotBeCreatedStopsBeforeTheScreenIsSaved) {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Record("01.01.98", "Иванов", "5.00"));
  std::filesystem::create_directory("ALL_SELL.TXT");
  SetPeriod("", "");
  SaveScreen();  // the dialog's
  ExpectFailureWith("Ошибка чтения/записи на диск !");
  EXPECT_EQ(ScreenSaveDepth(), 2) << "the dialog's saved screen must stay saved";
  RestoreScreen();
  ExpectCleanEnd();
}

// Thousands of customers' blocks are made on helper threads, many batches
// of them, more than are out at once: the file is still every block in the
// dictionary's order, then the names in no entry as they first appear, the
// empty accounts left out, exactly as laid out one by one.  A write that
// fails among them stops the report like any other.
TEST_F(AllCustomersReport, ThousandsOfBlocksComeInOrder) {
  constexpr int kCustomers = 9000;
  auto name = [](const char* stem, int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %04d", stem, i);
    return std::string(text);
  };
  auto figure = [](long long kopecks) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", kopecks / 100, kopecks % 100);
    return std::string(text);
  };
  std::string dictionary, sales, payments;
  std::vector<int> strangers;  // names in no entry, as they first appear
  for (int i = 1; i <= kCustomers; ++i) dictionary += Field(name("Клиент", i), 15);
  WriteFileBytes("salesmen.dic", dictionary);
  // Customer i buys i roubles in the period unless i is a multiple of 3
  // (nothing at all: no block); every fifth has paid 1.50 before it.
  for (int i = 1; i <= kCustomers; ++i) {
    if (i % 3 == 0) continue;
    sales += Record("01.07.98", name("Клиент", i), figure(i * 100LL));
    if (i % 5 == 0) payments += Record("01.01.98", name("Клиент", i), "1.50");
    if (i % 200 == 1) {
      sales += Record("02.07.98", name("Чужой", i / 200), "2.00");
      strangers.push_back(i / 200);
    }
  }
  ASSERT_GT(strangers.size(), 20u);
  WriteFileBytes("SELL1.BAS", sales);
  WriteFileBytes("SELL2.BAS", payments);
  SetPeriod("01.06.98", "31.12.98");
  const char* dates = "Даты от 01.06.1998 до 31.12.1998";

  std::vector<std::string> want = {Header(), std::string(78, ' ')};
  auto add = [&](const std::vector<std::string>& block) { want.insert(want.end(), block.begin(), block.end()); };
  long long openingCredit = 0, debit = 0, closing = 0;
  for (int i = 1; i <= kCustomers; ++i) {
    if (i % 3 == 0) continue;
    const long long paid = i % 5 == 0 ? 150 : 0;
    add(Block(name("Клиент", i), dates, paid ? "Кредит" : "Дебет ", figure(paid), figure(i * 100LL), "0.00",
              "Дебет ", figure(i * 100LL - paid)));
    openingCredit += paid, debit += i * 100LL, closing += i * 100LL - paid;
  }
  for (int j : strangers) {
    auto block = Block(name("Чужой", j), dates, "Дебет ", "0.00", "2.00", "0.00", "Дебет ", "2.00");
    Put(block[0], 28, kNotInDictionaryMark);
    add(block);
    debit += 200, closing += 200;
  }
  add(TotalsBox("0.00", figure(openingCredit), figure(debit), "0.00", figure(closing), "0.00"));

  ResetFileFaults();
  ASSERT_TRUE(MakeAllCustomersReport(run));
  const long writes = FileFaults().writes;
  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), want.size());
  size_t wrong = 0;
  for (size_t i = 0; i < want.size() && wrong < 5; ++i) {
    if (lines[i] != want[i]) {
      ++wrong;
      ADD_FAILURE() << "line " << i << ": " << U(lines[i]) << "\n instead of " << U(want[i]);
    }
  }
  ExpectCleanEnd();

  for (long n : {writes / 3, writes / 2, writes - 8}) {
    SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes));
    ResetFileFaults();
    FileFaults().failWriteAt = n;
    ExpectFailureWith("Ошибка чтения/записи на диск !");
    EXPECT_EQ(ReadFileBytes("ALL_SELL.TXT"), "");
    EXPECT_FALSE(FileExists("ALL_SELL.NEW"));
    ExpectCleanEnd();
  }
}

TEST_F(AllCustomersReport, CustomersNotInTheDictionaryGetBlocksOfTheirOwn) {
  // "борисов" differs from the entry only in letter case; "Петров" has no
  // entry at all.  Neither may land on the last entry, Борисов.
  WriteDictionary({"Алексеев", "Борисов"});
  WriteFileBytes("SELL1.BAS", Records({Record("01.06.98", "Петров", "100.00"), Record("02.06.98", "борисов", "50.00"),
                                       Record("03.06.98", "Петров", "20.00"), Record("04.06.98", "Борисов", "10.00")}));
  WriteFileBytes("SELL2.BAS", Records({Record("05.06.98", "Петров", "30.00")}));
  SetPeriod("01.06.98", "30.06.98");

  ASSERT_TRUE(MakeAllCustomersReport(run));

  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 2u + 24u + 12u);
  const char* dates = "Даты от 01.06.1998 до 30.06.1998";
  ExpectLines(lines, 2, Block("Борисов", dates, "Дебет ", "0.00", "10.00", "0.00", "Дебет ", "10.00"));
  auto petrov = Block("Петров", dates, "Дебет ", "0.00", "120.00", "30.00", "Дебет ", "90.00");
  Put(petrov[0], 28, kNotInDictionaryMark);
  ExpectLines(lines, 10, petrov);
  auto borisov = Block("борисов", dates, "Дебет ", "0.00", "50.00", "0.00", "Дебет ", "50.00");
  Put(borisov[0], 28, kNotInDictionaryMark);
  ExpectLines(lines, 18, borisov);
  ExpectLines(lines, 26, TotalsBox("0.00", "0.00", "180.00", "30.00", "150.00", "0.00"));
  ExpectCleanEnd();
}

TEST_F(AllCustomersReport, AnEmptyDictionaryStillAccountsForEveryRecord) {
  WriteFileBytes("salesmen.dic", "");
  WriteFileBytes("SELL1.BAS", Records({Record("01.01.98", "Петров", "100.00")}));
  WriteFileBytes("SELL2.BAS", Records({Record("01.02.98", "Петров", "40.00"), Record("01.03.98", "Сидоров", "5.00")}));
  SetPeriod("01.02.98", "");

  ASSERT_TRUE(MakeAllCustomersReport(run));

  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 2u + 16u + 12u);
  EXPECT_EQ(U(lines[2].substr(13, 15)), U(Field("Петров", 15)));
  EXPECT_EQ(U(lines[10].substr(13, 15)), U(Field("Сидоров", 15)));
  EXPECT_EQ(U(lines[2].substr(28, 13)), kNotInDictionaryMark);
  // Петров: opening 100 debit, credit 40, closing 60; Сидоров: credit 5, closing 5 on credit.
  ExpectLines(lines, 18, TotalsBox("100.00", "0.00", "0.00", "45.00", "60.00", "5.00"));
  ExpectCleanEnd();
}

// A dictionary larger than the in-memory index: names beyond it are found by
// the sequential search, and the first equal entry wins everywhere.
TEST_F(AllCustomersReport, ALargeDictionaryKeepsFirstMatchWins) {
  const int n = 33000;
  std::string dict;
  dict.reserve(n * 15);
  auto name = [](int i) {
    char b[16];
    std::snprintf(b, sizeof b, "C%06d", i);
    return std::string(b);
  };
  for (int i = 1; i <= n; ++i) dict += Field(i == 32990 ? name(40) : i == 32995 ? name(32999) : name(i), 15);
  WriteFileBytes("salesmen.dic", dict);
  // C000040 is entry 40 and again 32990; C032999 is entry 32995 and again 32999.
  // The customers of entries 100 and 32997 lie between the two copies, so the
  // order of the blocks tells which copy each amount went to.
  WriteFileBytes("SELL1.BAS", Records({Record("01.01.98", name(40), "1.00"), Record("01.01.98", name(32999), "2.00"),
                                       Record("01.01.98", name(33000), "3.00"), Record("01.01.98", "C999999", "4.00"),
                                       Record("01.01.98", name(100), "5.00"), Record("01.01.98", name(32997), "6.00")}));
  SetPeriod("", "");

  ASSERT_TRUE(MakeAllCustomersReport(run));

  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 2u + 48u + 12u);
  std::vector<std::string> printed;
  for (size_t b = 2; b + 8 <= lines.size() - 12; b += 8) printed.push_back(lines[b].substr(13, 7) + lines[b + 5].substr(20, 17));
  EXPECT_EQ(printed, (std::vector<std::string>{"C000040             1.00", "C000100             5.00",
                                               "C032999             2.00", "C032997             6.00",
                                               "C033000             3.00", "C999999             4.00"}));
  EXPECT_EQ(U(lines[42].substr(28, 13)), kNotInDictionaryMark);
}

// Many customers and records in a scattered order, more slots than any cache
// of the accumulators would hold: every block and the totals agree with sums
// kept here in cents.
TEST_F(AllCustomersReport, ScatteredRecordsOverManyCustomersSumExactly) {
  const int n = 12000;
  std::string dict;
  auto name = [](int k) {
    char b[16];
    std::snprintf(b, sizeof b, "K%06d", k);
    return std::string(b);
  };
  for (int k = 1; k <= n; ++k) dict += Field(name(k), 15);
  WriteFileBytes("salesmen.dic", dict);
  struct Sums {
    long long opening = 0, debit = 0, credit = 0;
  };
  std::vector<Sums> want(n + 1);
  std::string sales, payments;
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  for (int i = 0; i < 6000; ++i) {
    int k = 1 + static_cast<int>(next() % n);
    long long cents = 1 + next() % 100000;
    int when = static_cast<int>(next() % 3);  // before, inside, after the period
    bool sale = next() % 2 == 0;
    const char* date = when == 0 ? "01.01.98" : when == 1 ? "01.07.98" : "01.01.99";
    char amount[24];
    std::snprintf(amount, sizeof amount, "%lld.%02lld", cents / 100, cents % 100);
    (sale ? sales : payments) += Record(date, name(k), amount);
    if (when == 0) want[k].opening += sale ? cents : -cents;
    if (when == 1) (sale ? want[k].debit : want[k].credit) += cents;
  }
  WriteFileBytes("SELL1.BAS", sales);
  WriteFileBytes("SELL2.BAS", payments);
  SetPeriod("01.06.98", "31.12.98");

  ASSERT_TRUE(MakeAllCustomersReport(run));

  auto text = [](long long cents) {
    char b[32];
    std::snprintf(b, sizeof b, "%17lld.%02lld", cents / 100, cents % 100);
    return std::string(b).substr(3);
  };
  auto lines = ReportLines();
  size_t at = 2;
  long long totals[6] = {};
  for (int k = 1; k <= n; ++k) {
    const Sums& w = want[static_cast<size_t>(k)];
    long long closing = w.opening + w.debit - w.credit;
    totals[w.opening >= 0 ? 0 : 1] += std::llabs(w.opening);
    totals[2] += w.debit;
    totals[3] += w.credit;
    totals[closing >= 0 ? 4 : 5] += std::llabs(closing);
    if (closing == 0 && w.debit == 0 && w.credit == 0) continue;
    ASSERT_LE(at + 8, lines.size());
    SCOPED_TRACE(name(k));
    EXPECT_EQ(lines[at].substr(13, 15), Field(name(k), 15));
    EXPECT_EQ(U(lines[at + 5].substr(3, 6)), w.opening >= 0 ? "Дебет " : "Кредит");
    EXPECT_EQ(lines[at + 5].substr(20, 17), text(w.debit));
    EXPECT_EQ(lines[at + 5].substr(39, 17), text(w.credit));
    EXPECT_EQ(U(lines[at + 5].substr(61, 6)), closing >= 0 ? "Дебет " : "Кредит");
    EXPECT_EQ(lines[at + 6].substr(1, 17), text(std::llabs(w.opening)));
    EXPECT_EQ(lines[at + 6].substr(58, 17), text(std::llabs(closing)));
    at += 8;
  }
  ASSERT_EQ(lines.size(), at + 12);
  const size_t figureLines[6] = {4, 5, 6, 7, 9, 10};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[at + figureLines[i]].substr(42, 17), text(totals[i])) << i;
}

// An input that is there but cannot be read as a regular file is not taken
// for a missing one: the report stops with the disk error and makes nothing.
TEST_F(AllCustomersReport, AnInputThatExistsButCannotBeReadIsADiskError) {
  enum Kind { kDirectory, kFifo, kDanglingLink };
  struct Case {
    const char* what;
    const char* name;
    Kind kind;
  } const cases[] = {
      {"the sales journal is a directory", "SELL1.BAS", kDirectory},
      {"the payments journal is a FIFO", "SELL2.BAS", kFifo},
      {"the sales journal is a link to nothing", "SELL1.BAS", kDanglingLink},
      {"the dictionary is a directory", "salesmen.dic", kDirectory},
  };
  SetPeriod("", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteDictionary({"Иванов"});
    WriteFileBytes("SELL1.BAS", Record("01.01.98", "Иванов", "5.00"));
    WriteFileBytes("SELL2.BAS", Record("01.01.98", "Иванов", "2.00"));
    std::filesystem::remove(c.name);
    if (c.kind == kDirectory) std::filesystem::create_directory(c.name);
    if (c.kind == kFifo) {
      ASSERT_EQ(mkfifo(c.name, 0644), 0);
    }
    if (c.kind == kDanglingLink) std::filesystem::create_symlink("gone/SELL1.BAS", c.name);
    int fds = OpenDescriptors();
    ExpectFailureWith("Ошибка чтения/записи на диск !");
    EXPECT_FALSE(FileExists("ALL_SELL.TXT"));
    EXPECT_EQ(OpenDescriptors(), fds);
    ExpectCleanEnd();
    std::filesystem::remove(c.name);
  }
}

// The report only reads its inputs: they are opened for reading, so a
// journal marked read-only is counted.  The run is made by an unprivileged
// user when the tests run as root (root opens read-only files for writing).
TEST_F(AllCustomersReport, ReadOnlyInputsAreReadAndNeverOpenedForWriting) {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Record("01.01.98", "Иванов", "21659.76"));
  WriteFileBytes("SELL2.BAS", Record("01.01.98", "Иванов", "100.00"));
  for (const char* name : {"SELL1.BAS", "SELL2.BAS", "salesmen.dic"}) ASSERT_EQ(chmod(name, 0444), 0);
  SetPeriod("", "");

  static int modes[3];
  run.PassHook = [this](int) {
    modes[0] = fcntl(run.Files().Sales, F_GETFL) & O_ACCMODE;
    modes[1] = fcntl(run.Files().Payments, F_GETFL) & O_ACCMODE;
    modes[2] = fcntl(run.Files().Dictionary, F_GETFL) & O_ACCMODE;
  };
  ASSERT_TRUE(MakeAllCustomersReport(run));
  EXPECT_EQ(modes[0], O_RDONLY);
  EXPECT_EQ(modes[1], O_RDONLY);
  EXPECT_EQ(modes[2], O_RDONLY);
  run.PassHook = nullptr;

  for (const char* made : {"ALL_SELL.TXT", "MAS.DAT", "MASX.DAT"}) std::filesystem::remove(made);
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  pid_t child = fork();
  if (child == 0) {
    alarm(20);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    try {
      _exit(MakeAllCustomersReport(run) ? 0 : 1);
    } catch (...) {  // a message asked for a key: the report failed
      _exit(2);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the report was not made: " << status;
  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 22u);
  ExpectLines(lines, 10, TotalsBox("0.00", "0.00", "21659.76", "100.00", "21559.76", "0.00"));
}

// A work or report file that is not a file of its own (a FIFO, or another
// name of a book or of the other work file) stops the report before anything
// is written; the books keep every byte.
TEST_F(AllCustomersReport, AWorkOrReportFileThatIsNotAFileOfItsOwnStopsTheReport) {
  enum Kind { kFifo, kSymlink, kHardLink };
  struct Case {
    const char* output;
    Kind kind;
    const char* target;
  } const cases[] = {
      {"ALL_SELL.TXT", kFifo, nullptr},         {"MAS.DAT", kSymlink, "SELL1.BAS"},
      {"ALL_SELL.TXT", kSymlink, "SELL2.BAS"},  {"MASX.DAT", kHardLink, "salesmen.dic"},
      {"ALL_SELL.TXT", kHardLink, "SELL1.BAS"}, {"ALL_SELL.TXT", kSymlink, "MAS.DAT"},
  };
  SetPeriod("", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " -> " + (c.target ? c.target : "FIFO"));
    WriteDictionary({"Иванов"});
    WriteFileBytes("SELL1.BAS", Record("01.01.98", "Иванов", "5.00"));
    WriteFileBytes("SELL2.BAS", Record("01.01.98", "Иванов", "2.00"));
    WriteFileBytes("MAS.DAT", "");
    const std::string books = ReadFileBytes("SELL1.BAS") + ReadFileBytes("SELL2.BAS") + ReadFileBytes("salesmen.dic");
    std::filesystem::remove(c.output);
    if (c.kind == kFifo) {
      ASSERT_EQ(mkfifo(c.output, 0644), 0);
    }
    if (c.kind == kSymlink) std::filesystem::create_symlink(c.target, c.output);
    if (c.kind == kHardLink) std::filesystem::create_hard_link(c.target, c.output);
    int fds = OpenDescriptors();
    ExpectFailureWith("Ошибка чтения/записи на диск !");
    EXPECT_EQ(ReadFileBytes("SELL1.BAS") + ReadFileBytes("SELL2.BAS") + ReadFileBytes("salesmen.dic"), books);
    EXPECT_EQ(OpenDescriptors(), fds);
    EXPECT_TRUE(run.Files().AllClosed());
    std::filesystem::remove(c.output);
  }
  // A link to a file of its own is written as any file.
  std::filesystem::create_directory("elsewhere");
  std::filesystem::create_symlink("elsewhere/all.txt", "ALL_SELL.TXT");
  ASSERT_TRUE(MakeAllCustomersReport(run));
  EXPECT_EQ(ReadFileBytes("elsewhere/all.txt").size(), 80u * 22);
}

// Amounts that parse but are huge: a figure longer than its 17 places, and a
// sum that is no longer finite, print as 17 stars inside their cell; the
// rules of the table stay where they are.
TEST_F(AllCustomersReport, FiguresThatDoNotFitPrintAsStarsWithinTheirCell) {
  WriteDictionary({"Иванов", "Петров"});
  WriteFileBytes("SELL1.BAS", Records({Record("01.06.98", "Иванов", "1e308"), Record("02.06.98", "Иванов", "1e308"),
                                       Record("03.06.98", "Петров", "99999999999999999"),
                                       Record("04.06.98", "Петров", "1e300")}));
  WriteFileBytes("SELL2.BAS", Records({Record("05.06.98", "Петров", "12.50")}));
  SetPeriod("01.06.98", "30.06.98");

  ASSERT_TRUE(MakeAllCustomersReport(run));

  const std::string stars(17, '*');
  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 2u + 16u + 12u);
  for (size_t block : {2u, 10u}) {
    SCOPED_TRACE(block);
    for (size_t row : {block + 5, block + 6})
      for (int col : {0, 19, 38, 57, 77}) EXPECT_EQ(lines[row][static_cast<size_t>(col)], '\xB3') << row << ":" << col;
    EXPECT_EQ(lines[block + 5].substr(20, 17), stars);                      // the debit
    EXPECT_EQ(lines[block + 6].substr(58, 17), stars);                      // the closing balance
    EXPECT_EQ(lines[block + 6].substr(1, 17), std::string(13, ' ') + "0.00");  // the opening fits
  }
  EXPECT_EQ(lines[15].substr(39, 17), std::string(12, ' ') + "12.50");
  // The totals: the turnover and the closing debit are not finite.
  EXPECT_EQ(lines[18 + 6].substr(42, 17), stars);
  EXPECT_EQ(lines[18 + 7].substr(42, 17), std::string(12, ' ') + "12.50");
  EXPECT_EQ(lines[18 + 9].substr(42, 17), stars);
  for (size_t row = 18 + 2; row <= 18 + 10; ++row) EXPECT_EQ(lines[row][77], '\xB3') << row;

  // Four groups of nineteen customers, one group each for sales and
  // payments before and in the period: eighteen of a group owe or are owed
  // the largest sum that fits, the nineteenth what makes the group's sum
  // 2^64 kopecks.  Every total is out of range and stays so, however many
  // add to it: a sum kept plainly would wrap round to 0.00.
  const char* top = "9999999999999999.99";  // 10^18 - 1 kopecks
  const char* rest = "4467440737095516.34";  // 2^64 - 18 (10^18 - 1) kopecks
  std::string dictionary, sales, payments;
  for (int group = 0; group < 4; ++group) {
    for (int i = 0; i < 19; ++i) {
      const std::string name = "Клиент " + std::to_string(group) + "-" + std::to_string(i);
      dictionary += Field(name, 15);
      (group % 2 == 0 ? sales : payments) += Record(group < 2 ? "01.06.98" : "01.01.98", name, i < 18 ? top : rest);
    }
  }
  WriteFileBytes("salesmen.dic", dictionary);
  WriteFileBytes("SELL1.BAS", sales);
  WriteFileBytes("SELL2.BAS", payments);
  ASSERT_TRUE(MakeAllCustomersReport(run));
  lines = ReportLines();
  ASSERT_EQ(lines.size(), 2u + 76u * 8 + 12u);
  const size_t box = 2 + 76 * 8;
  for (size_t row : {box + 4, box + 5, box + 6, box + 7, box + 9, box + 10})
    EXPECT_EQ(lines[row].substr(42, 17), stars) << "totals line " << row - box;
}

// Customers missing from the dictionary cost about what known ones cost:
// the same records are reported once with every name in the dictionary and
// once with most of them absent from it.  Every sale is paid before the
// period, so that no block is printed and the time is the passes'.
TEST_F(AllCustomersReport, CustomersMissingFromTheDictionaryAreFoundAsFastAsKnownOnes) {
  const int known = 1000, absent = 20000, records = 40000;
  auto name = [](int i) {
    char b[16];
    std::snprintf(b, sizeof b, "N%06d", i);
    return std::string(b);
  };
  std::string all, few, sales;
  for (int i = 1; i <= known + absent; ++i) (i <= known ? few : all) += Field(name(i), 15);
  all = few + all;
  uint32_t seed = 99;
  for (int r = 0; r < records; ++r) {
    seed = seed * 1103515245u + 12345u;
    sales += Record("01.01.98", name(1 + static_cast<int>((seed >> 8) % (known + absent))), "1.25");
  }
  WriteFileBytes("SELL1.BAS", sales);
  WriteFileBytes("SELL2.BAS", sales);
  SetPeriod("01.01.99", "");
  auto timed = [&](const std::string& dictionary, std::string& report) {
    WriteFileBytes("salesmen.dic", dictionary);
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(MakeAllCustomersReport(run));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report = ReadFileBytes("ALL_SELL.TXT");
    return seconds;
  };
  // The best of three runs each, taken in turn, so that a busy machine
  // (sanitizers, parallel tests) slowing one run does not decide.
  std::string withAll, withFew;
  double allKnown = 1e9, mostAbsent = 1e9;
  for (int round = 0; round < 3; ++round) {
    allKnown = std::min(allKnown, timed(all, withAll));
    mostAbsent = std::min(mostAbsent, timed(few, withFew));
  }
  EXPECT_LE(mostAbsent, 3 * allKnown + 0.05) << "all known " << allKnown << " s, most absent " << mostAbsent << " s";
  EXPECT_EQ(withAll.size(), 14u * 80);
  EXPECT_EQ(withFew, withAll);
}

// More names missing from the dictionary than the in-memory index holds:
// each name, met again later, is found in its chain in MASX.DAT and its
// amounts are summed in its own block, in the order names first appear.
TEST_F(AllCustomersReport, MissingNamesBeyondTheIndexAreFoundAgain) {
  const int absent = 33000;
  auto name = [](int i) {
    char b[16];
    std::snprintf(b, sizeof b, "M%06d", i);
    return std::string(b);
  };
  WriteDictionary({"Иванов"});
  std::string sales, payments;
  for (int i = 1; i <= absent; ++i) sales += Record("01.01.98", name(i), "2.00");
  for (int i = absent; i >= 1; --i) payments += Record("01.01.98", name(i), i % 2 ? "0.50" : "0.25");
  WriteFileBytes("SELL1.BAS", sales);
  WriteFileBytes("SELL2.BAS", payments);
  SetPeriod("", "");

  ASSERT_TRUE(MakeAllCustomersReport(run));

  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 2u + 8u * absent + 12u);
  for (int i : {1, 2, 4096, 32767, 32768, 32769, 32999, 33000}) {
    SCOPED_TRACE(i);
    size_t at = 2 + 8 * static_cast<size_t>(i - 1);
    EXPECT_EQ(lines[at].substr(13, 15), Field(name(i), 15));
    EXPECT_EQ(lines[at + 5].substr(20, 17), std::string(13, ' ') + "2.00");
    EXPECT_EQ(lines[at + 5].substr(39, 17), std::string(13, ' ') + (i % 2 ? "0.50" : "0.25"));
  }
  ExpectLines(lines, lines.size() - 12, TotalsBox("0.00", "0.00", "66000.00", "12375.00", "53625.00", "0.00"));
  ExpectCleanEnd();
}

}  // namespace
}  // namespace debitor::test
