// The customer report: the bytes of SELL_REP.TXT for short and full
// reports, the cases without data, the progress, and every failure path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "common/cp866.h"
#include "console/input.h"
#include "console/progress.h"
#include "console/screen.h"
#include "files/file_services.h"
#include "report_fixture.h"
#include "reports/customer_report.h"
#include "reports/report_frame.h"
#include "support/machine.h"
#include "support/sweep.h"

namespace debitor::test {
namespace {

// One 70-byte journal record with every field given.
std::string Operation(std::string_view date, std::string_view doc, std::string_view customer, std::string_view item,
                      std::string_view amount) {
  return Field(date, 8) + Field(doc, 15) + Field(customer, 15) + Field(item, 15) + Field(amount, 17);
}

// The texts one record shows in a detail block, in the block's line order.
struct Detail {
  std::string date, doc, amount, item;
};

std::string Rule(char left, char junction, char right) {
  std::string s = FramedRow();
  for (auto& ch : s) ch = ch == '\xB3' ? junction : '\xC4';
  s[0] = left;
  s[77] = right;
  return s;
}

std::string Figure17(std::string_view a) { return std::string(17 - a.size(), ' ') + std::string(a); }

// What the report's layout says the file holds, built line by line.
struct Expected {
  bool full = false;
  std::string customer;
  std::string dates;
  std::vector<Detail> sales, payments;
  std::string openLabel, opening, debit, credit, closeLabel, closing;

  std::vector<std::string> Lines() const {
    std::vector<std::string> l;
    std::string blank(78, ' ');
    l.push_back(blank);
    Put(l.back(), 24, full ? "Полный отчет по покупателю" : "Краткий отчет по покупателю");
    l.push_back(blank);
    l.push_back(blank);
    Put(l.back(), 11, "Покупатель: ");
    l.back().replace(23, 15, Field(customer, 15));
    l.push_back(blank);
    Put(l.back(), 11, dates);
    l.push_back(Rule('\xDA', '\xC2', '\xBF'));
    l.push_back(FramedRow());
    Put(l.back(), 2, "Сальдо на        │ Обороты по       │ Обороты по       │ Сальдо  на");
    l.push_back(FramedRow());
    Put(l.back(), 2, "начало периода   │ дебету(отпущено) │ кредиту(оплачено)│ конец периода");
    l.push_back(Rule('\xC3', '\xC5', '\xB4'));
    size_t blocks = full ? std::max(sales.size(), payments.size()) : 0;
    for (size_t b = 0; b < blocks; ++b) {
      std::string rows[5] = {FramedRow(), FramedRow(), FramedRow(), FramedRow(), FramedRow()};
      auto fill = [&](const Detail& d, int col) {
        const std::string* texts[4] = {&d.date, &d.doc, &d.amount, &d.item};
        for (int i = 0; i < 4; ++i) rows[i].replace(static_cast<size_t>(col), texts[i]->size(), *texts[i]);
      };
      if (b < sales.size()) {
        fill(sales[b], 21);
        Put(rows[4], 19, "├──────────────────┤");
      }
      if (b < payments.size()) {
        fill(payments[b], 40);
        Put(rows[4], 38, b < sales.size() ? "┼──────────────────┤" : "├──────────────────┤");
      }
      for (auto& r : rows) l.push_back(r);
    }
    l.back() = Rule('\xC3', '\xC5', '\xB4');
    l.push_back(FramedRow());
    Put(l.back(), 20, Figure17(debit));
    Put(l.back(), 39, Figure17(credit));
    l.push_back(FramedRow());
    l.push_back(Rule('\xC0', '\xC1', '\xD9'));
    Put(l[8], 8, openLabel);
    Put(l[8], 62, closeLabel);
    Put(l[9], 1, Figure17(opening));
    Put(l[9], 59, Figure17(closing));
    return l;
  }
};

Detail DetailOf(std::string_view date, std::string_view doc, std::string_view item, std::string_view amount) {
  return {Field(date, 8), Field(doc, 15), Field(amount, 17), Field(item, 15)};
}

void ExpectReport(const Expected& e) {
  auto lines = ReportLines("SELL_REP.TXT");
  auto want = e.Lines();
  ASSERT_EQ(lines.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(U(lines[i]), U(want[i])) << "line " << i;
}

class CustomerReport : public ReportTest {
 protected:
  bool Make(std::string_view customer, CustomerReportKind kind) {
    std::string c = Field(customer, 15);
    return MakeCustomerReport(run, reinterpret_cast<const uint8_t*>(c.data()), kind);
  }

  // Runs the report expecting it to end with that message (closed by Enter).
  void ExpectFailureWith(std::string_view customer, CustomerReportKind kind, const char* message) {
    std::string seen;
    term.Action([&] {
      for (int row = 0; row < 25; ++row) seen += ScreenText(row) + "\n";
    });
    term.Key(keys::kEnter);
    EXPECT_FALSE(Make(customer, kind));
    EXPECT_NE(seen.find(message), std::string::npos) << seen;
    EXPECT_EQ(term.StepsLeft(), 0u);
  }

  void ExpectCleanEnd() {
    EXPECT_EQ(ProgressEnabled(), 0);
    EXPECT_EQ(ScreenSaveDepth(), 1);
    EXPECT_TRUE(run.Files().AllClosed());
    EXPECT_FALSE(run.Files().ScreenSaved);
  }
};

constexpr auto kShort = CustomerReportKind::Short;
constexpr auto kFull = CustomerReportKind::Full;

// Sales 1000.00 and payments 300.00 before the period, a sale of 500.00 and
// a payment of 200.00 inside it.
void WriteTheExample() {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Records({Operation("10.01.98", "Н-1", "Иванов", "Стулья", "1000.00"),
                                       Operation("15.06.98", "Н-2", "Иванов", "Столы", "500.00"),
                                       Operation("15.06.98", "Н-3", "Петров", "Столы", "77.00")}));
  WriteFileBytes("SELL2.BAS", Records({Operation("01.02.98", "П-1", "Иванов", "Наличные", "300.00"),
                                       Operation("30.06.98", "П-2", "Иванов", "Перевод", "200.00")}));
}

TEST_F(CustomerReport, TheShortReportOfTheExampleIsElevenExactLines) {
  WriteTheExample();
  SetPeriod("01.06.98", "30.06.98");
  int fds = OpenDescriptors();

  ASSERT_TRUE(Make("Иванов", kShort));

  Expected e;
  e.customer = "Иванов";
  e.dates = "Даты от 01.06.1998 до 30.06.1998";
  e.openLabel = "Дебет ", e.opening = "700.00", e.debit = "500.00", e.credit = "200.00";
  e.closeLabel = "Дебет ", e.closing = "1000.00";
  ASSERT_EQ(e.Lines().size(), 11u);
  ExpectReport(e);
  ExpectCleanEnd();
  EXPECT_EQ(OpenDescriptors(), fds);
}

TEST_F(CustomerReport, TheFullReportOfTheExampleListsTheSaleAndThePaymentSideBySide) {
  WriteTheExample();
  SetPeriod("01.06.98", "30.06.98");

  ASSERT_TRUE(Make("Иванов", kFull));

  Expected e;
  e.full = true;
  e.customer = "Иванов";
  e.dates = "Даты от 01.06.1998 до 30.06.1998";
  e.sales = {DetailOf("15.06.98", "Н-2", "Столы", "500.00")};
  e.payments = {DetailOf("30.06.98", "П-2", "Перевод", "200.00")};
  e.openLabel = "Дебет ", e.opening = "700.00", e.debit = "500.00", e.credit = "200.00";
  e.closeLabel = "Дебет ", e.closing = "1000.00";
  ASSERT_EQ(e.Lines().size(), 16u);
  ExpectReport(e);
  ExpectCleanEnd();
}

TEST_F(CustomerReport, TwoSalesAndThreePaymentsMakeTwentySixLines) {
  WriteDictionary({"Сидоров"});
  WriteFileBytes("SELL1.BAS", Records({Operation("02.03.98", "С-10", "Сидоров", "Шкаф", "150.25"),
                                       Operation("03.03.98", "С-11", "Иванов", "Шкаф", "1.00"),
                                       Operation("04.03.98", "С-12", "Сидоров", "Полка", "49.75")}));
  WriteFileBytes("SELL2.BAS", Records({Operation("05.03.98", "О-1", "Сидоров", "Наличные", "100.00"),
                                       Operation("06.03.98", "О-2", "Сидоров", "Перевод", "20.00"),
                                       Operation("07.03.98", "О-3", "Сидоров", "Вексель", "5.50")}));
  SetPeriod("01.03.98", "31.03.98");

  ASSERT_TRUE(Make("Сидоров", kFull));

  Expected e;
  e.full = true;
  e.customer = "Сидоров";
  e.dates = "Даты от 01.03.1998 до 31.03.1998";
  e.sales = {DetailOf("02.03.98", "С-10", "Шкаф", "150.25"), DetailOf("04.03.98", "С-12", "Полка", "49.75")};
  e.payments = {DetailOf("05.03.98", "О-1", "Наличные", "100.00"), DetailOf("06.03.98", "О-2", "Перевод", "20.00"),
                DetailOf("07.03.98", "О-3", "Вексель", "5.50")};
  e.openLabel = "Дебет ", e.opening = "0.00", e.debit = "200.00", e.credit = "125.50";
  e.closeLabel = "Дебет ", e.closing = "74.50";
  ExpectReport(e);
  auto lines = ReportLines("SELL_REP.TXT");
  ASSERT_EQ(lines.size(), 26u);
  // The third block has an empty debit cell; line 22 is a full separator;
  // the turnovers stand on line 23.
  EXPECT_EQ(lines[18].substr(19, 19), "\xB3" + std::string(18, ' '));
  EXPECT_EQ(lines[22], Rule('\xC3', '\xC5', '\xB4'));
  EXPECT_EQ(lines[23].substr(20, 17), Figure17("200.00"));
  EXPECT_EQ(lines[23].substr(39, 17), Figure17("125.50"));
}

TEST_F(CustomerReport, MoreSalesThanPaymentsLeaveTheLastCreditCellsEmpty) {
  WriteDictionary({"Сидоров"});
  WriteFileBytes("SELL1.BAS", Records({Operation("02.03.98", "С-1", "Сидоров", "Шкаф", "10.00"),
                                       Operation("03.03.98", "С-2", "Сидоров", "Шкаф", "20.00"),
                                       Operation("04.03.98", "С-3", "Сидоров", "Полка", "30.00")}));
  WriteFileBytes("SELL2.BAS", Records({Operation("05.03.98", "О-1", "Сидоров", "Наличные", "5.00")}));
  SetPeriod("01.03.98", "31.03.98");

  ASSERT_TRUE(Make("Сидоров", kFull));

  Expected e;
  e.full = true;
  e.customer = "Сидоров";
  e.dates = "Даты от 01.03.1998 до 31.03.1998";
  e.sales = {DetailOf("02.03.98", "С-1", "Шкаф", "10.00"), DetailOf("03.03.98", "С-2", "Шкаф", "20.00"),
             DetailOf("04.03.98", "С-3", "Полка", "30.00")};
  e.payments = {DetailOf("05.03.98", "О-1", "Наличные", "5.00")};
  e.openLabel = "Дебет ", e.opening = "0.00", e.debit = "60.00", e.credit = "5.00";
  e.closeLabel = "Дебет ", e.closing = "55.00";
  ExpectReport(e);
  EXPECT_EQ(ReportLines("SELL_REP.TXT").size(), 11u + 15u);
}

// Many blocks, the payments written into the sales blocks and then, when the
// sales have run out, in blocks of their own: whatever
// the size of the window the report file is written through (one line, a
// few lines, not a whole block, many blocks), the file is the same.
TEST_F(CustomerReport, ManyBlocksGiveTheSameBytesThroughWindowsOfAnySize) {
  WriteDictionary({"Иванов"});
  std::string sales, payments;
  Expected e;
  e.full = true;
  e.customer = "Иванов";
  e.dates = "Даты от 01.02.1998 до 31.12.1998";
  long long opening = 0, debit = 0, credit = 0;
  auto money = [](long long cents) {
    char b[32];
    std::snprintf(b, sizeof b, "%lld.%02lld", cents / 100, cents % 100);
    return std::string(b);
  };
  for (int i = 0; i < 130; ++i) {
    char date[9], doc[16];
    std::snprintf(date, sizeof date, "%02d.%02d.98", 1 + i % 28, 1 + i % 12);
    std::snprintf(doc, sizeof doc, "D-%d", i);
    long long cents = 100 + 37 * i;
    bool sale = i % 3 != 0 && i <= 60;  // then payments only
    std::string customer = i % 5 == 4 ? "Петров" : "Иванов";
    std::string rec = Operation(date, doc, customer, sale ? "Товар" : "Наличные", money(cents));
    (sale ? sales : payments) += rec;
    if (customer != "Иванов") continue;
    bool before = 1 + i % 12 == 1;
    if (before) {
      opening += sale ? cents : -cents;
      continue;
    }
    (sale ? debit : credit) += cents;
    (sale ? e.sales : e.payments).push_back(DetailOf(date, doc, sale ? "Товар" : "Наличные", money(cents)));
  }
  WriteFileBytes("SELL1.BAS", sales);
  WriteFileBytes("SELL2.BAS", payments);
  SetPeriod("01.02.98", "31.12.98");
  long long closing = opening + debit - credit;
  e.openLabel = opening >= 0 ? "Дебет " : "Кредит", e.opening = money(std::llabs(opening));
  e.debit = money(debit), e.credit = money(credit);
  e.closeLabel = closing >= 0 ? "Дебет " : "Кредит", e.closing = money(std::llabs(closing));
  ASSERT_GT(e.sales.size(), 30u);
  ASSERT_GT(e.payments.size(), e.sales.size() + 30);

  for (uint32_t window : {80u, 160u, 240u, 400u, 1000u, 4000u, kDefaultReportWindowBytes}) {
    SCOPED_TRACE("window " + std::to_string(window));
    run.WindowBytes = window;
    ASSERT_TRUE(Make("Иванов", kFull));
    ExpectReport(e);
  }
}

TEST_F(CustomerReport, PaymentsAheadBeforeThePeriodOpenOnTheCreditSideWithoutSign) {
  WriteDictionary({"Петров"});
  WriteFileBytes("SELL1.BAS", Records({Operation("05.01.98", "Н-1", "Петров", "Товар", "100.00"),
                                       Operation("10.03.98", "Н-2", "Петров", "Товар", "50.00")}));
  WriteFileBytes("SELL2.BAS", Records({Operation("06.01.98", "П-1", "Петров", "Наличные", "400.00")}));
  SetPeriod("01.03.98", "31.03.98");

  ASSERT_TRUE(Make("Петров", kShort));

  Expected e;
  e.customer = "Петров";
  e.dates = "Даты от 01.03.1998 до 31.03.1998";
  e.openLabel = "Кредит", e.opening = "300.00", e.debit = "50.00", e.credit = "0.00";
  e.closeLabel = "Кредит", e.closing = "250.00";
  ExpectReport(e);
}

TEST_F(CustomerReport, AnOpeningBalanceAloneMakesTheSameElevenLinesShortAndFull) {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Records({Operation("01.01.98", "Н-1", "Иванов", "Товар", "80.00")}));
  WriteFileBytes("SELL2.BAS", Records({Operation("02.01.98", "П-1", "Иванов", "Наличные", "30.00")}));
  SetPeriod("01.02.98", "28.02.98");

  ASSERT_TRUE(Make("Иванов", kShort));
  auto shortLines = ReportLines("SELL_REP.TXT");
  ASSERT_TRUE(Make("Иванов", kFull));
  auto fullLines = ReportLines("SELL_REP.TXT");

  Expected e;
  e.customer = "Иванов";
  e.dates = "Даты от 01.02.1998 до 28.02.1998";
  e.openLabel = "Дебет ", e.opening = "50.00", e.debit = "0.00", e.credit = "0.00";
  e.closeLabel = "Дебет ", e.closing = "50.00";
  ASSERT_EQ(shortLines.size(), 11u);
  ASSERT_EQ(fullLines.size(), 11u);
  e.full = true;
  ExpectReport(e);
  // Only the title differs.
  for (size_t i = 1; i < 11; ++i) EXPECT_EQ(U(shortLines[i]), U(fullLines[i])) << "line " << i;
  EXPECT_NE(shortLines[0], fullLines[0]);
}

TEST_F(CustomerReport, MovementsThatCancelOutStillMakeAReport) {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Records({Operation("01.05.98", "Н-1", "Иванов", "Товар", "100.00")}));
  WriteFileBytes("SELL2.BAS", Records({Operation("02.05.98", "П-1", "Иванов", "Наличные", "100.00")}));
  SetPeriod("01.05.98", "31.05.98");

  ASSERT_TRUE(Make("Иванов", kShort));

  Expected e;
  e.customer = "Иванов";
  e.dates = "Даты от 01.05.1998 до 31.05.1998";
  e.openLabel = "Дебет ", e.opening = "0.00", e.debit = "100.00", e.credit = "100.00";
  e.closeLabel = "Дебет ", e.closing = "0.00";
  ExpectReport(e);
}

// 0.10 + 0.20 - 0.30 leaves about 5.6e-17 in binary floating point, and
// 0.30 - 0.10 - 0.20 about -2.8e-17: both print 0.00, and a settled account
// is labelled as the debit side, whatever sign the rounding left.
TEST_F(CustomerReport, AClosingBalanceThatPrintsAsZeroIsNeverLabelledCredit) {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Records({Operation("01.05.98", "Н-1", "Иванов", "Товар", "0.30")}));
  WriteFileBytes("SELL2.BAS", Records({Operation("02.05.98", "П-1", "Иванов", "Наличные", "0.10"),
                                       Operation("03.05.98", "П-2", "Иванов", "Наличные", "0.20")}));
  SetPeriod("01.05.98", "31.05.98");
  ASSERT_LT(0.30 - 0.10 - 0.20, 0.0) << "the case needs a negative rounding rest";

  ASSERT_TRUE(Make("Иванов", kShort));

  auto lines = ReportLines("SELL_REP.TXT");
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(U(lines[8].substr(62, 6)), "Дебет ");
  EXPECT_EQ(lines[9].substr(59, 17), Figure17("0.00"));
}

// Figures too large for their 17 places show as stars in them; the label
// still tells the side.
TEST_F(CustomerReport, FiguresThatDoNotFitShowAsStarsInTheirPlaces) {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Records({Operation("01.05.98", "Н-1", "Иванов", "Товар", "1.00")}));
  WriteFileBytes("SELL2.BAS", Records({Operation("01.01.98", "П-1", "Иванов", "Наличные", "99999999999999999"),
                                       Operation("02.01.98", "П-2", "Иванов", "Наличные", "99999999999999999")}));
  SetPeriod("01.02.98", "");

  ASSERT_TRUE(Make("Иванов", kShort));

  Expected e;
  e.customer = "Иванов";
  e.dates = "Даты от 01.02.1998 до 31.12.2089";
  e.openLabel = "Кредит", e.opening = std::string(17, '*'), e.debit = "1.00", e.credit = "0.00";
  e.closeLabel = "Кредит", e.closing = std::string(17, '*');
  ExpectReport(e);
}

TEST_F(CustomerReport, OnlyTheCustomerByteForByteAndOnlyUpToThePeriodEndCount) {
  WriteDictionary({"Иванов", "иванов"});
  WriteFileBytes("SELL1.BAS",
                 Records({Operation("01.05.98", "Н-1", "Иванов", "Товар", "10.00"),
                          Operation("02.05.98", "Н-2", "иванов", "Товар", "1000.00"),    // the case differs
                          Operation("03.05.98", "Н-3", " Иванов", "Товар", "2000.00"),   // a blank in front
                          Operation("01.06.98", "Н-4", "Иванов", "Товар", "4000.00")}));  // after the period
  WriteFileBytes("SELL2.BAS", Records({Operation("01.06.98", "П-1", "Иванов", "Наличные", "8000.00")}));
  SetPeriod("01.05.98", "31.05.98");

  ASSERT_TRUE(Make("Иванов", kFull));

  Expected e;
  e.full = true;
  e.customer = "Иванов";
  e.dates = "Даты от 01.05.1998 до 31.05.1998";
  e.sales = {DetailOf("01.05.98", "Н-1", "Товар", "10.00")};
  e.openLabel = "Дебет ", e.opening = "0.00", e.debit = "10.00", e.credit = "0.00";
  e.closeLabel = "Дебет ", e.closing = "10.00";
  ExpectReport(e);

  // The customer in lower case has only his own sale.
  ASSERT_TRUE(Make("иванов", kShort));
  EXPECT_EQ(ReportLines("SELL_REP.TXT")[8].substr(20, 17), Figure17("1000.00"));
}

TEST_F(CustomerReport, EmptyDateFieldsCoverEveryRepresentableDay) {
  WriteDictionary({"Иванов"});
  // 31.12.89 is 2089, the last year; 01.01.90 the first day.
  WriteFileBytes("SELL1.BAS", Records({Operation("01.01.90", "Н-1", "Иванов", "Товар", "1.00"),
                                       Operation("31.12.89", "Н-2", "Иванов", "Товар", "2.00")}));
  WriteFileBytes("SELL2.BAS", Records({Operation("15.07.45", "П-1", "Иванов", "Наличные", "0.50")}));
  std::string blank(8, ' ');
  ASSERT_TRUE(CheckPeriod(blank.data(), blank.data(), run.Period));

  ASSERT_TRUE(Make("Иванов", kFull));

  Expected e;
  e.full = true;
  e.customer = "Иванов";
  e.dates = "Даты от 01.01.1990 до 31.12.2089";
  e.sales = {DetailOf("01.01.90", "Н-1", "Товар", "1.00"), DetailOf("31.12.89", "Н-2", "Товар", "2.00")};
  e.payments = {DetailOf("15.07.45", "П-1", "Наличные", "0.50")};
  e.openLabel = "Дебет ", e.opening = "0.00", e.debit = "3.00", e.credit = "0.50";
  e.closeLabel = "Дебет ", e.closing = "2.50";
  ExpectReport(e);
}

TEST_F(CustomerReport, WithoutDataTheReportSaysSoAndShowsNothing) {
  struct Case {
    const char* what;
    bool dictionary, sales, payments;
    bool reportFileBlocked;
    const char* customer;
    bool leavesReportFile;
  } cases[] = {
      {"no dictionary", false, true, true, false, "Иванов", false},
      {"no journal", true, false, false, false, "Иванов", false},
      {"the report file cannot be made", true, true, true, true, "Иванов", false},
      {"a customer without movement", true, true, true, false, "Петров", true},
      {"only records after the period", true, true, true, false, "Сидоров", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : {"salesmen.dic", "SELL1.BAS", "SELL2.BAS", "SELL_REP.TXT"}) std::filesystem::remove(f);
    if (c.dictionary) WriteDictionary({"Иванов", "Петров", "Сидоров"});
    if (c.sales)
      WriteFileBytes("SELL1.BAS", Records({Operation("01.01.98", "Н-1", "Иванов", "Товар", "1.00"),
                                           Operation("01.01.99", "Н-2", "Сидоров", "Товар", "1.00")}));
    if (c.payments) WriteFileBytes("SELL2.BAS", Operation("01.01.98", "П-1", "Иванов", "Наличные", "1.00"));
    if (c.reportFileBlocked) std::filesystem::create_directory("SELL_REP.TXT");
    SetPeriod("", "31.12.98");
    SaveScreen();  // the dialog's
    int fds = OpenDescriptors();

    ExpectFailureWith(c.customer, kFull, "Отсутствуют данные !");

    EXPECT_EQ(ScreenSaveDepth(), 2) << "the dialog's saved screen must stay saved";
    RestoreScreen();
    ExpectCleanEnd();
    EXPECT_EQ(OpenDescriptors(), fds);
    if (!c.reportFileBlocked) {
      EXPECT_EQ(FileExists("SELL_REP.TXT"), c.leavesReportFile);
    }
    std::filesystem::remove("SELL_REP.TXT");
  }
}

TEST_F(CustomerReport, AnInputThatIsThereButCannotBeReadIsADiskError) {
  for (const char* input : {"SELL1.BAS", "SELL2.BAS", "salesmen.dic"}) {
    SCOPED_TRACE(input);
    for (const char* f : {"salesmen.dic", "SELL1.BAS", "SELL2.BAS", "SELL_REP.TXT"}) std::filesystem::remove_all(f);
    WriteDictionary({"Иванов"});
    WriteFileBytes("SELL1.BAS", Operation("01.01.98", "Н-1", "Иванов", "Товар", "1.00"));
    WriteFileBytes("SELL2.BAS", Operation("01.01.98", "П-1", "Иванов", "Наличные", "1.00"));
    std::filesystem::remove(input);
    std::filesystem::create_directory(input);  // no regular file
    int fds = OpenDescriptors();
    ExpectFailureWith("Иванов", kShort, "Ошибка чтения/записи на диск !");
    ExpectCleanEnd();
    EXPECT_EQ(OpenDescriptors(), fds);
    EXPECT_FALSE(FileExists("SELL_REP.TXT"));
  }
}

// A report file that is another name of a journal is not written: the
// journal stays as it was.
TEST_F(CustomerReport, AReportFileThatIsAJournalUnderAnotherNameIsNotWritten) {
  WriteDictionary({"Иванов"});
  const std::string sales = Operation("01.01.98", "Н-1", "Иванов", "Товар", "1.00");
  WriteFileBytes("SELL1.BAS", sales);
  std::filesystem::create_symlink("SELL1.BAS", "SELL_REP.TXT");
  SetPeriod("", "");
  ExpectFailureWith("Иванов", kShort, "Отсутствуют данные !");
  ExpectCleanEnd();
  EXPECT_EQ(ReadFileBytes("SELL1.BAS"), sales);
}

TEST_F(CustomerReport, SalesAloneWhenOnlyTheSalesJournalExists) {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Records({Operation("01.05.98", "Н-1", "Иванов", "Товар", "12.00")}));
  SetPeriod("", "");

  ASSERT_TRUE(Make("Иванов", kShort));

  auto lines = ReportLines("SELL_REP.TXT");
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[8].substr(20, 17), Figure17("12.00"));
  EXPECT_EQ(lines[8].substr(39, 17), Figure17("0.00"));
}

TEST_F(CustomerReport, ProgressShowsFiftyAfterSalesAndHundredAfterPayments) {
  WriteDictionary({"Иванов"});
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += Operation("01.01.98", "Н-1", i % 2 ? "Иванов" : "Петров", "Товар", "1.00");
  WriteFileBytes("SELL1.BAS", fifty);
  WriteFileBytes("SELL2.BAS", fifty);
  SetPeriod("", "");
  ClearScreen(0x1720);
  Cells before = ScreenCells();

  std::vector<int> percents, enabled;
  std::vector<std::string> shown;
  run.PassHook = [&](int) {
    percents.push_back(ProgressPercent());
    enabled.push_back(ProgressEnabled());
    for (int i = 0; i < 16; ++i) ProgressTick();  // sixteen ticks bring one redraw
    shown.push_back(ScreenText(14, 37, 5));
  };;

  ASSERT_TRUE(Make("Иванов", kFull));

  EXPECT_EQ(percents, (std::vector<int>{50, 100}));
  EXPECT_EQ(enabled, (std::vector<int>{1, 1}));
  EXPECT_EQ(shown, (std::vector<std::string>{"50 %█", "100 %"}));
  EXPECT_EQ(ScreenCells(), before);
  ExpectCleanEnd();
  EXPECT_EQ(ReportLines("SELL_REP.TXT").size(), 11u + 5u * 25u);
}

// Asked to end (a signal) while it runs, the report stops at its next
// record through its abort path: every file closed, the screen back, no
// message.
TEST_F(CustomerReport, AnEndRequestStopsTheReportThroughItsAbortPath) {
  WriteTheExample();
  SetPeriod("01.06.98", "30.06.98");
  ClearScreen(0x1720);
  Cells before = ScreenCells();
  run.PassHook = [&](int done) {
    if (done == 1) term.RequestShutdown();
  };;
  EXPECT_FALSE(Make("Иванов", kFull));
  ExpectCleanEnd();
  EXPECT_EQ(ScreenCells(), before);
  EXPECT_TRUE(speaker.Events().empty()) << "a message box was shown";
  // The payments pass stopped at its first record: no payment in the report.
  EXPECT_EQ(ReadFileBytes("SELL_REP.TXT").find(Cp("Перевод")), std::string::npos);
  term.RequestShutdown(false);
}

// Every read and every write of a full report in turn fails: each line of
// the header and the blocks, each positioned write of a payment into a
// sales block, the separator, the closing lines and the six figures; the
// reads of the two journals.  Either the report stops with the one message,
// every file closed and the screen back, or the failure changed nothing.
TEST_F(CustomerReport, EveryFailedWriteOrReadEndsCleanly) {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Records({Operation("01.01.98", "Н-1", "Иванов", "Товар", "5.00"),
                                       Operation("01.03.98", "Н-2", "Иванов", "Товар", "7.00")}));
  WriteFileBytes("SELL2.BAS", Records({Operation("01.03.98", "П-1", "Иванов", "Наличные", "3.00"),
                                       Operation("02.03.98", "П-2", "Иванов", "Наличные", "1.00")}));
  SetPeriod("01.02.98", "");
  ClearScreen(0x1720);
  Cells before = ScreenCells();
  int fds = OpenDescriptors();
  // A window of two lines: the report file is written in many small writes
  // and read back wherever a payment or a figure goes into lines written
  // before.
  run.WindowBytes = 160;

  ResetFileFaults();
  ASSERT_TRUE(Make("Иванов", kFull));
  const std::string clean = ReadFileBytes("SELL_REP.TXT");
  ASSERT_EQ(clean.size(), 80u * (11 + 10));
  const long totalReads = FileFaults().reads, totalWrites = FileFaults().writes;
  ASSERT_GE(totalWrites, 11 + 10 / 2);
  ASSERT_GE(totalReads, 4 + 3);

  for (bool reads : {false, true}) {
    int stopped = 0;
    for (long n = 1; n <= (reads ? totalReads : totalWrites); ++n) {
      SCOPED_TRACE((reads ? "read " : "write ") + std::to_string(n));
      std::filesystem::remove("SELL_REP.TXT");
      ResetFileFaults();
      (reads ? FileFaults().failReadAt : FileFaults().failWriteAt) = n;
      std::string seen;
      bool offFirst = false;
      term.Action([&] {
        for (int row = 0; row < 25; ++row) seen += ScreenText(row) + "\n";
        offFirst = ProgressEnabled() == 0 && run.Files().AllClosed();
      });
      term.Key(keys::kEnter);
      bool made = Make("Иванов", kFull);
      ExpectCleanEnd();
      EXPECT_EQ(OpenDescriptors(), fds);
      EXPECT_EQ(ScreenCells(), before);
      if (made) {
        EXPECT_EQ(ReadFileBytes("SELL_REP.TXT"), clean);
        ASSERT_EQ(term.StepsLeft(), 2u);
        while (term.StepsLeft() > 0) term.WaitForInput();
        while (KeyWaiting()) ReadKey();
        continue;
      }
      ++stopped;
      EXPECT_TRUE(offFirst);
      EXPECT_EQ(term.StepsLeft(), 0u);
      // The first write creates the report file: when it cannot be made, the
      // report says there is nothing to show; every later fault is a disk error.
      const bool created = reads || n > 1;
      EXPECT_EQ(seen.find("Ошибка чтения/записи на диск !") != std::string::npos, created) << seen;
      EXPECT_EQ(seen.find("Отсутствуют данные !") != std::string::npos, !created) << seen;
      // Nothing of a report that stopped stays to take up the disk.
      EXPECT_EQ(ReadFileBytes("SELL_REP.TXT"), "");
    }
    // Every write stops the report, and every read but the two that find
    // the ends of the journals.
    EXPECT_EQ(stopped, reads ? totalReads - 2 : totalWrites);
  }
}

// The shared failure-and-crash sweep over a full report (every read failing,
// every write failing, torn, the disk full from it on, a crash after it):
// the journals and the dictionary are never touched, every run ends with
// everything closed and the screen back, with one message when it stopped,
// and after the fresh start the same report comes out whole.
TEST_F(CustomerReport, TheFailureAndCrashSweepLeavesTheBooksAndTheNextReportWhole) {
  run.WindowBytes = 160;
  const std::string dictionary = Field("Иванов", 15) + Field("Петров", 15);
  const std::string sales = Records({Operation("01.01.98", "Н-1", "Иванов", "Товар", "5.00"),
                                     Operation("01.03.98", "Н-2", "Иванов", "Товар", "7.00"),
                                     Operation("02.03.98", "Н-3", "Петров", "Товар", "9.00")});
  const std::string payments = Records({Operation("01.03.98", "П-1", "Иванов", "Наличные", "3.00"),
                                        Operation("02.03.98", "П-2", "Иванов", "Наличные", "1.00"),
                                        Operation("03.03.98", "П-3", "Иванов", "Наличные", "0.50")});
  auto prepare = [&] {
    WriteFileBytes("salesmen.dic", dictionary);
    WriteFileBytes("SELL1.BAS", sales);
    WriteFileBytes("SELL2.BAS", payments);
    std::filesystem::remove("SELL_REP.TXT");
  };
  SetPeriod("01.02.98", "");
  ClearScreen(0x1720);
  const Cells before = ScreenCells();
  prepare();
  ASSERT_TRUE(Make("Иванов", kFull));
  const std::string clean = ReadFileBytes("SELL_REP.TXT");
  ASSERT_EQ(clean.size(), 80u * (11 + 15));

  std::string seen;
  SweepCounts counts = Sweep(
      prepare,
      [&] {
        seen.clear();
        term.Action([&] {
          for (int row = 0; row < 25; ++row) seen += ScreenText(row) + "\n";
        });
        term.Key(keys::kEnter);
        return Make("Иванов", kFull);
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
          // (A report is not made durable: a power cut may take it away.)
          if (!IsPowerLoss(sweep.fault)) {
            EXPECT_EQ(ReadFileBytes("SELL_REP.TXT"), clean);
          }
          EXPECT_TRUE(seen.empty());
          ASSERT_EQ(term.StepsLeft(), 2u);  // the message's script was not asked for
          while (term.StepsLeft() > 0) term.WaitForInput();
          while (KeyWaiting()) ReadKey();
        } else {
          // (The first write is the report file's create, refused with "no data".)
          const bool created = sweep.fault == SweepFault::FailRead || sweep.n > 1 || sweep.crashed();
          EXPECT_NE(seen.find(created ? "Ошибка чтения/записи на диск !" : "Отсутствуют данные !"), std::string::npos)
              << seen;
          EXPECT_EQ(term.StepsLeft(), 0u) << "one message, once";
          // The next report, after the fresh start, is whole.
          ASSERT_TRUE(Make("Иванов", kFull));
          EXPECT_EQ(ReadFileBytes("SELL_REP.TXT"), clean);
        }
      });
  EXPECT_GT(counts.faulted, 6 * 10);
  EXPECT_GE(counts.writes, 26 / 2);
}

TEST_F(CustomerReport, AFullDiskWhileWritingTheBlocks) {
  WriteDictionary({"Иванов"});
  WriteFileBytes("SELL1.BAS", Records({Operation("01.03.98", "Н-1", "Иванов", "Товар", "7.00")}));
  SetPeriod("", "");
  run.WindowBytes = 80;  // one line a write
  // The create and the header go through; the first block line gets half
  // its bytes and nothing after it is written but the cut of the report that
  // stopped (a cut takes no room).
  FileFaults().failWriteAt = 10;
  FileFaults().sticky = true;
  FileFaults().shortTransfer = true;
  ExpectFailureWith("Иванов", kFull, "Ошибка чтения/записи на диск !");
  ExpectCleanEnd();
  EXPECT_EQ(ReadFileBytes("SELL_REP.TXT").size(), 0u);
}

TEST_F(CustomerReport, AJournalThatCannotBeReadToItsEndStopsTheReport) {
  WriteDictionary({"Иванов"});
  // More records than one buffer of the reader holds.
  std::string many;
  for (int i = 0; i < 1000; ++i) many += Operation("01.03.98", "Н-1", "Иванов", "Товар", "1.00");
  WriteFileBytes("SELL1.BAS", many);
  SetPeriod("", "");
  // The first buffer comes in; from the second read on the disk fails, as
  // the end of the file would look to the reader.
  FileFaults().failReadAt = 2;
  FileFaults().sticky = true;
  ExpectFailureWith("Иванов", kShort, "Ошибка чтения/записи на диск !");
  ExpectCleanEnd();
}

}  // namespace
}  // namespace debitor::test
