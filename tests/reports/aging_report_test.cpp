// AGING.TXT byte for byte on a small fixture, its overdue view, and its
// check line when a balance does not agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp866.h"
#include "reports/aging_report.h"
#include "reports/all_customers.h"
#include "report_fixture.h"

namespace debitor::test {
namespace {

using AgingReport = ReportTest;

// Rows are built 78 bytes wide, so the column numbers used below run from 0 to 77.
std::string Line() { return std::string(78, ' '); }
std::string BoxLine() {
  std::string l = Line();
  l[0] = l[77] = '\xB3';
  return l;
}
std::string RuleLine(char left, char right) {
  std::string l(78, '\xC4');
  l[0] = left;
  l[77] = right;
  return l;
}
// utf8 right-aligned to end before column end.
void PutRight(std::string& line, int end, std::string_view utf8) {
  // Cp gives one byte for each character, so its size is the width in columns; the UTF-8 size
  // counts a Cyrillic letter twice and would shift the text left. "Сальдо" with end 51 starts at
  // column 45 and has its last letter at 50.
  Put(line, end - static_cast<int>(Cp(utf8).size()), utf8);
}

// On 30.06.98 Иванов owes 50.00 + 100.00 - 30.00 = 120.00 and Чужой, who has no dictionary entry,
// owes 10.00. The sale of 99.00 is dated one day later and must not count.
void WriteTheBooks() {
  WriteDictionary({"Иванов", "Петров"});
  WriteFileBytes("SELL1.BAS", Records({Record("01.01.98", "Иванов", "50.00"), Record("01.06.98", "Иванов", "100.00"),
                                       Record("15.06.98", "Чужой", "10.00"), Record("01.07.98", "Петров", "99.00")}));
  WriteFileBytes("SELL2.BAS", Records({Record("01.06.98", "Петров", "5.00"), Record("10.06.98", "Иванов", "30.00")}));
}

// Rows 5 and 6 come back blank because the views differ there: the full one fills them with the
// bucket titles and a rule, the overdue one puts its rule in row 5 and drops row 6.
std::vector<std::string> Head(const char* title) {
  std::vector<std::string> l(7, Line());
  Put(l[0], 24, title);
  Put(l[2], 1, "На дату: 30.06.1998");
  Put(l[2], 24, "Сроки, дней: 0-30 31-60 61-90 91-180 свыше 180");
  l[3] = RuleLine('\xDA', '\xBF');
  l[4] = BoxLine();
  Put(l[4], 2, "Покупатель");
  return l;
}

// Name line and bucket line of a customer (or the totals).
void Customer(std::vector<std::string>& out, const char* name, bool outside, const char* balance, const char* advance,
              std::vector<const char*> open) {
  // Balance and advance share the line of the name. The buckets go on the second line, their right
  // edges 12 columns apart: the first figure ends before column 16, the fifth before column 64.
  std::string a = BoxLine(), b = BoxLine();
  Put(a, 2, name);
  if (outside) Put(a, 18, "(вне словаря)");
  PutRight(a, 51, balance);
  PutRight(a, 75, advance);
  for (size_t i = 0; i < open.size(); ++i) PutRight(b, 4 + 12 * static_cast<int>(i + 1), open[i]);
  out.push_back(a);
  out.push_back(b);
}

TEST_F(AgingReport, TheFileByteForByte) {
  WriteTheBooks();
  AgingChoice choice;
  choice.AsOf = {98, 6, 30};
  ASSERT_TRUE(MakeAgingReport(run, choice));

  std::vector<std::string> want = Head("Анализ задолженности по срокам");
  PutRight(want[4], 51, "Сальдо");
  PutRight(want[4], 75, "Аванс");
  const char* titles[] = {"0-30", "31-60", "61-90", "91-180", "свыше 180"};
  for (int i = 0; i < 5; ++i) PutRight(want[5], 4 + 12 * (i + 1), titles[i]);
  want[5][0] = want[5][77] = '\xB3';
  want[6] = RuleLine('\xC3', '\xB4');
  // Иванов: 30.00 paid goes to the sale of 01.01.98 (180 days old) first.
  Customer(want, "Иванов", false, "120.00", "0.00", {"100.00", "0.00", "0.00", "20.00", "0.00"});
  // Петров's sale is after the date: his payment is an advance.
  Customer(want, "Петров", false, "-5.00", "5.00", {"0.00", "0.00", "0.00", "0.00", "0.00"});
  // Customers outside the dictionary follow its entries. This sale is 15 days old, hence the first
  // bucket.
  Customer(want, "Чужой", true, "10.00", "0.00", {"10.00", "0.00", "0.00", "0.00", "0.00"});
  want.push_back(RuleLine('\xC3', '\xB4'));
  // Sums of the three customers: the balance is 120.00 - 5.00 + 10.00, the first bucket 100.00 +
  // 10.00.
  Customer(want, "Всего:", false, "125.00", "5.00", {"110.00", "0.00", "0.00", "20.00", "0.00"});
  want.push_back(RuleLine('\xC3', '\xB4'));
  // Both lines must reach 125.00 by different ways: the buckets less the advances, 110.00 + 20.00
  // - 5.00, and the balances added up.
  for (const char* text : {"По срокам за вычетом авансов:", "Сальдо на дату по всем покупателям:"}) {
    std::string l = BoxLine();
    Put(l, 2, text);
    PutRight(l, 75, "125.00");
    want.push_back(l);
  }
  want.push_back(BoxLine());
  Put(want.back(), 2, "сходится с сальдо");
  want.push_back(RuleLine('\xC0', '\xD9'));

  std::vector<std::string> got = ReportLines("AGING.TXT");
  // This has to be fatal, since the loop indexes got by the size of want.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(U(got[i]), U(want[i])) << "line " << i;
  EXPECT_TRUE(run.Files().AllClosed());
  EXPECT_EQ(ReadFileBytes("MAS.DAT"), "");
  EXPECT_EQ(ReadFileBytes("MASX.DAT"), "");
}

TEST_F(AgingReport, TheOverdueViewListsTheLargestFirst) {
  WriteTheBooks();
  // One more customer with more overdue than Иванов's 20.00.
  WriteFileBytes("SELL1.BAS", ReadFileBytes("SELL1.BAS") + Record("01.02.98", "Петров", "70.00"));
  AgingChoice choice;
  choice.AsOf = {98, 6, 30};
  // Петров's added sale is 149 days old and Иванов's first one 180, so both pass the 90 days;
  // Чужой's is 15 days old and gets no line. The dictionary has Иванов first, so Петров on top
  // shows that the amount decides the order.
  choice.OverdueView = true;
  choice.OverDays = 90;
  ASSERT_TRUE(MakeAgingReport(run, choice));

  std::vector<std::string> want = Head("Задолженность старше 90 дней");
  PutRight(want[4], 75, "Старше 90 дней");
  want[5] = RuleLine('\xC3', '\xB4');
  want.pop_back();
  // Петров: 70.00 sold on 01.02.98 less his 5.00 paid.
  for (auto [name, figure] : {std::pair{"Петров", "65.00"}, std::pair{"Иванов", "20.00"}}) {
    want.push_back(BoxLine());
    Put(want.back(), 2, name);
    PutRight(want.back(), 75, figure);
  }
  want.push_back(RuleLine('\xC3', '\xB4'));
  want.push_back(BoxLine());
  Put(want.back(), 2, "Всего:");
  PutRight(want.back(), 75, "85.00");
  want.push_back(RuleLine('\xC0', '\xD9'));

  std::vector<std::string> got = ReportLines("AGING.TXT");
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(U(got[i]), U(want[i])) << "line " << i;
}

}  // namespace
}  // namespace debitor::test
