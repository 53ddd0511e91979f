// Aged receivables: the allocation of payments to the oldest sales as a
// table of small cases, and the reconciliation with the all-customers
// figures and with a plain reference on generated books.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "files/file_services.h"
#include "ledger/aging.h"
#include "ledger/receivables.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

using Aging = MachineTest;

// The text is converted before it is padded, so the width counts bytes of the one-byte code page:
// "Иванов" at width 15 becomes 6 letters and 9 spaces. Text longer than the width is cut.
std::string Field(std::string_view utf8, size_t width) {
  std::string s = Cp(utf8);
  s.resize(width, ' ');
  return s;
}

// The fields add up to 70 bytes with no separator or line end, so a book is simply its records
// joined together. "D" and "x" are fillers that no check here looks at.
std::string Record(std::string_view date, std::string_view customer, std::string_view amount) {
  return Field(date, 8) + Field("D", 15) + Field(customer, 15) + Field("x", 15) + Field(amount, 17);
}

// The flag picks the journal: sales are written to SELL1.BAS, payments to SELL2.BAS.
struct Op {
  bool sale;
  const char* date;
  const char* amount;
};

// A row kept with its name (the row's own name is the pass's, for the call).
struct KeptRow : AgingRow {
  // All 15 bytes with their padding, so it is compared with Field(name, 15) and not with the bare
  // name.
  std::string name;
};

// The rows of the books in the current directory.
std::vector<KeptRow> Rows(const LedgerDate& asOf, const std::vector<uint16_t>& bounds,
                           const LedgerCapacity& capacity = {}) {
  // EXPECT is used throughout because gtest's ASSERT macros return without a value and would not
  // compile in a function that returns rows.
  LedgerBooks books;
  EXPECT_EQ(OpenLedgerBooks(books), LedgerStatus::Done);
  LedgerWork work;
  EXPECT_TRUE(CreatePrivateWork(work));
  std::vector<KeptRow> rows;
  {
    // The inner block ends the pass before the work and the books it was built on are closed
    // below.
    AgedReceivables aged(books, asOf, bounds, work, {}, capacity);
    EXPECT_EQ(aged.Prepare(), LedgerStatus::Done);
    EXPECT_EQ(aged.Sum(), LedgerStatus::Done);
    EXPECT_EQ(aged.ForEach([&](const AgingRow& r) {
      rows.push_back({r, std::string(reinterpret_cast<const char*>(r.Name), 15)});
      // The kept copy must not carry a pointer that is good only during the call; the name is
      // already copied on the line before.
      rows.back().Name = nullptr;
      return true;
    }),
              LedgerStatus::Done);
  }
  CloseLedgerWork(work);
  CloseLedgerBooks(books);
  return rows;
}

// Each case rewrites all three files, so nothing carries over from the case before. Operations
// give amounts as text in roubles, expectations are in kopecks: "100.00" is 10000.
TEST_F(Aging, PaymentsGoToTheOldestSalesFirst) {
  const LedgerDate asOf{98, 6, 30};
  struct Case {
    const char* what;
    std::vector<Op> ops;
    std::vector<uint16_t> bounds;
    // The balance is the sum of the open buckets less the advance, and so may be negative: 50.00
    // sold and 80.00 paid gives no open sales, an advance of 3000 and a balance of -3000.
    Kopecks balance, advance;
    // One more entry than there are bounds, youngest first. In the case of two sales, 120.00 pays
    // off the January 100.00 and takes 20.00 from the June sale; the 30.00 left is 15 days old and
    // falls in the first bucket.
    std::vector<Kopecks> open;
  } const cases[] = {
      {"an exact payment", {{true, "01.06.98", "100.00"}, {false, "10.06.98", "100.00"}}, {30, 60, 90, 180}, 0, 0,
       {0, 0, 0, 0, 0}},
      {"a partial payment", {{true, "01.06.98", "100.00"}, {false, "10.06.98", "40.00"}}, {30, 60, 90, 180}, 6000, 0,
       {6000, 0, 0, 0, 0}},
      {"a payment over two sales, the older one first",
       {{true, "01.01.98", "100.00"}, {true, "15.06.98", "50.00"}, {false, "20.06.98", "120.00"}},
       {30, 60, 90, 180},
       3000,
       0,
       {3000, 0, 0, 0, 0}},
      {"an overpayment is an advance", {{true, "01.06.98", "50.00"}, {false, "02.06.98", "80.00"}}, {30, 60, 90, 180},
       -3000, 3000, {0, 0, 0, 0, 0}},
      {"a payment after the date counts nowhere", {{true, "01.06.98", "100.00"}, {false, "01.07.98", "100.00"}},
       {30, 60, 90, 180}, 10000, 0, {10000, 0, 0, 0, 0}},
      {"a sale after the date counts nowhere", {{true, "01.07.98", "100.00"}}, {30, 60, 90, 180}, 0, 0,
       {0, 0, 0, 0, 0}},
      {"a sale on the date is 0 days old", {{true, "30.06.98", "70.00"}}, {30, 60, 90, 180}, 7000, 0,
       {7000, 0, 0, 0, 0}},
      {"180 days is the last bound, 211 past it", {{true, "01.01.98", "1.00"}, {true, "01.12.97", "2.00"}},
       {30, 60, 90, 180}, 300, 0, {0, 0, 0, 100, 200}},
      {"a bucket's bounds belong to it", {{true, "31.05.98", "1.00"}, {true, "30.05.98", "2.00"}}, {30, 60, 90, 180},
       300, 0, {100, 200, 0, 0, 0}},
      {"one bound: two buckets", {{true, "25.06.98", "20.00"}, {true, "01.05.98", "30.00"}}, {10}, 5000, 0,
       {2000, 3000}},
      {"no sales, only a payment", {{false, "01.06.98", "15.00"}}, {30}, -1500, 1500, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string sales, payments;
    for (const Op& op : c.ops) (op.sale ? sales : payments) += Record(op.date, "Иванов", op.amount);
    WriteFileBytes("SELL1.BAS", sales);
    WriteFileBytes("SELL2.BAS", payments);
    // The customer is in the dictionary in every case, and one row is expected even when no
    // operation falls within the date.
    WriteFileBytes("salesmen.dic", Field("Иванов", 15));
    std::vector<KeptRow> rows = Rows(asOf, c.bounds);
    ASSERT_EQ(rows.size(), 1u);
    const KeptRow& r = rows[0];
    EXPECT_EQ(r.name, Field("Иванов", 15));
    EXPECT_EQ(r.Balance, c.balance);
    EXPECT_EQ(r.Advance, c.advance);
    ASSERT_EQ(r.Buckets, c.open.size());
    EXPECT_EQ(std::vector<Kopecks>(r.Open, r.Open + r.Buckets), c.open);
    EXPECT_TRUE(r.Agrees()) << r.Balance << " against " << r.Closing;
  }
}

TEST_F(Aging, BoundsAndTheirNames) {
  std::vector<uint16_t> b;
  ASSERT_TRUE(ParseAgingBounds("30,60,90,180", b));
  EXPECT_EQ(b, (std::vector<uint16_t>{30, 60, 90, 180}));
  // Each bucket starts one day past the previous bound, since a bound belongs to the bucket it
  // closes; the last one is open-ended.
  EXPECT_EQ(AgingBucketKeys(b),
            (std::vector<std::string>{"days_0_30", "days_31_60", "days_61_90", "days_91_180", "days_over_180"}));
  // The same vector is used again: parsing must replace the four earlier bounds, or the keys below
  // would not be three.
  ASSERT_TRUE(ParseAgingBounds("10,45", b));
  EXPECT_EQ(AgingBucketKeys(b), (std::vector<std::string>{"days_0_10", "days_11_45", "days_over_45"}));
  EXPECT_EQ(AgingBucketTitles(b), (std::vector<std::string>{"0-10", "11-45", "свыше 45"}));
  // Refused are empty items, zero, bounds that do not rise, spaces, signs, letters, a list of
  // nine, and a number too big for uint16_t.
  for (const char* bad : {"", "0", "30,30", "60,30", "30,", ",30", "a", "1,2,3,4,5,6,7,8,9", "30 ,60", "-5", "99999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseAgingBounds(bad, b));
  }
}

// Generated books: every customer's buckets are those of a plain reference
// (sales sorted by date, payments taken oldest first, ages by the calendar
// of the standard library), and the balance is the all-customers closing
// balance up to the same date; with the engine's index and accumulators too
// small for the dictionary as well.
TEST_F(Aging, GeneratedBooksAgreeWithAReferenceAndTheClosingBalances) {
  // A fixed seed with the raw engine output gives the same books on every run. Adding or
  // reordering draws changes them all.
  std::mt19937 random(7);
  const int customers = 40;
  auto name = [](int i) { return "К" + std::to_string(i); };
  std::string dictionary;
  for (int i = 0; i < customers; ++i) dictionary += Field(name(i), 15);
  struct Sale {
    int day;  // days from 01.01.1998
    Kopecks amount;
  };
  // Both maps are keyed by the padded 15-byte name, the form in which the rows' names are kept.
  std::map<std::string, std::vector<Sale>> sales;
  std::map<std::string, Kopecks> paid;
  std::string salesBook, paymentsBook;
  using namespace std::chrono;
  const sys_days base = sys_days{year{1998} / January / 1};
  // Turns a day number into DD.MM.YY: day 0 is 01.01.98, day 400 is 05.02.99.
  auto text = [&](int day) {
    year_month_day ymd{base + days{day}};
    char b[16];
    std::snprintf(b, sizeof b, "%02u.%02u.%02d", static_cast<unsigned>(ymd.day()), static_cast<unsigned>(ymd.month()),
                  static_cast<int>(ymd.year()) % 100);
    return std::string(b, 8);
  };
  const int asOfDay = 400;
  // Dates rise through the journals, as the books keep them.
  for (int r = 0, day = 0; r < 600; ++r, day += static_cast<int>(random() % 3)) {
    std::string who = name(static_cast<int>(random() % (customers + 3)));  // a few outside the dictionary
    Kopecks amount = 100 + static_cast<Kopecks>(random() % 50000);
    char a[24];
    // Kopecks need two digits: 12305 must become "123.05", not "123.5".
    std::snprintf(a, sizeof a, "%lld.%02lld", static_cast<long long>(amount / 100), static_cast<long long>(amount % 100));
    bool sale = random() % 3 != 0;
    (sale ? salesBook : paymentsBook) += Record(text(day), who, a);
    // The record is already in the book by now, so the engine meets operations past the date while
    // the reference leaves them out.
    if (day > asOfDay) continue;
    if (sale)
      sales[Field(who, 15)].push_back({day, amount});
    else
      paid[Field(who, 15)] += amount;
  }
  WriteFileBytes("SELL1.BAS", salesBook);
  WriteFileBytes("SELL2.BAS", paymentsBook);
  WriteFileBytes("salesmen.dic", dictionary);
  year_month_day asOfYmd{base + days{asOfDay}};
  // The year counts from 1900, so 1999 is passed as 99.
  const LedgerDate asOf{static_cast<uint16_t>(static_cast<int>(asOfYmd.year()) - 1900),
                        static_cast<uint16_t>(static_cast<unsigned>(asOfYmd.month())),
                        static_cast<uint16_t>(static_cast<unsigned>(asOfYmd.day()))};
  const std::vector<uint16_t> bounds{30, 60, 90, 180};

  // The all-customers closing balances up to the date.
  std::map<std::string, Kopecks> closing;
  {
    LedgerBooks books;
    ASSERT_EQ(OpenLedgerBooks(books), LedgerStatus::Done);
    LedgerWork work;
    ASSERT_TRUE(CreatePrivateWork(work));
    CustomerBalances all(books, {LedgerPeriod{}.From, asOf}, work, {});
    ASSERT_EQ(all.Prepare(), LedgerStatus::Done);
    ASSERT_EQ(all.Sum(), LedgerStatus::Done);
    ASSERT_EQ(all.ForEach([&](const CustomerRow& r) {
      closing[std::string(reinterpret_cast<const char*>(r.Name), 15)] = r.Figures.Closing();
      return true;
    }),
              LedgerStatus::Done);
    CloseLedgerWork(work);
    CloseLedgerBooks(books);
  }

  for (LedgerCapacity capacity : {LedgerCapacity{}, LedgerCapacity{3, 5}}) {
    SCOPED_TRACE(capacity.Indexed);
    std::vector<KeptRow> rows = Rows(asOf, bounds, capacity);
    // At least, not exactly: names outside the dictionary may add rows, and those go through the
    // same checks.
    ASSERT_GE(rows.size(), static_cast<size_t>(customers));
    for (const KeptRow& r : rows) {
      const std::string& who = r.name;
      SCOPED_TRACE(U(who));
      std::vector<Sale> list = sales[who];  // in date order already
      // Payments are pooled whatever their dates, so one made before a sale still covers it. A
      // customer without operations gets an empty list and zero from the maps.
      Kopecks left = paid[who];
      std::vector<Kopecks> open(bounds.size() + 1, 0);
      Kopecks total = 0;
      for (const Sale& s : list) {
        Kopecks taken = std::min(s.amount, left);
        left -= taken;
        int age = asOfDay - s.day;
        // The comparison is strict: age 30 stays in bucket 0, 31 moves to bucket 1, and anything
        // over 180 ends in bucket 4.
        size_t b = 0;
        while (b < bounds.size() && age > bounds[b]) ++b;
        open[b] += s.amount - taken;
        total += s.amount - taken;
      }
      EXPECT_EQ(std::vector<Kopecks>(r.Open, r.Open + r.Buckets), open);
      // Whatever the sales did not use up is the advance.
      EXPECT_EQ(r.Advance, left);
      EXPECT_EQ(r.Balance, total - left);
      EXPECT_EQ(r.Balance, closing[who]);
      EXPECT_TRUE(r.Agrees());
    }
  }
}

}  // namespace
}  // namespace debitor::test
