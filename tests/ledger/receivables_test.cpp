// The receivables engine without the screen: amounts in kopecks, every
// customer's figures through a writer of machine CSV rows (the seam a format
// is written on), one customer's movements, the work kept out of the data
// directory, and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "files/file_services.h"
#include "ledger/receivables.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

using Receivables = MachineTest;

std::string Field(std::string_view utf8, size_t width) {
  std::string s = Cp(utf8);
  s.resize(width, ' ');
  return s;
}

std::string Record(std::string_view date, std::string_view doc, std::string_view customer, std::string_view amount) {
  return Field(date, 8) + Field(doc, 15) + Field(customer, 15) + Field("Товар", 15) + Field(amount, 17);
}

// Kopecks as the machine formats write them, formatted here on their own:
// digits, a point, two decimals, a minus sign below zero.
std::string Decimal(Kopecks v) {
  std::string sign = v < 0 ? "-" : "";
  if (v < 0) v = -v;
  std::string cents = std::to_string(v % 100);
  return sign + std::to_string(v / 100) + "." + (cents.size() == 1 ? "0" : "") + cents;
}

// A second writer over the customers' rows: machine CSV, one row per
// customer with anything to show.
std::string CsvOfRows(CustomerBalances& all, LedgerStatus& status) {
  std::string csv = "customer,in_dictionary,opening,debit,credit,closing\n";
  status = all.ForEach([&](const CustomerRow& row) {
    if (row.Figures.Empty()) return true;
    std::string name = Cp866ToUtf8(std::string_view(reinterpret_cast<const char*>(row.Name), 15));
    name.erase(name.find_last_not_of(' ') + 1);
    const AccountFigures& f = row.Figures;
    csv += name + "," + (row.InDictionary ? "1" : "0") + "," + Decimal(f.Opening) + "," + Decimal(f.Debit) + "," +
           Decimal(f.Credit) + "," + Decimal(f.Closing()) + "\n";
    return true;
  });
  return csv;
}

// A duplicate entry (the first one wins), a name in no entry, records
// before, in and after the period.
void WriteBooks() {
  WriteFileBytes("salesmen.dic", Field("Иванов", 15) + Field("Петров", 15) + Field("Иванов", 15) + Field("Сидоров", 15));
  WriteFileBytes("SELL1.BAS", Record("01.01.98", "S-1", "Иванов", "1000.00") + Record("01.06.98", "S-2", "Петров", "500") +
                                  Record("02.06.98", "S-3", "Чужой", "20.00") + Record("01.01.99", "S-4", "Иванов", "7.00") +
                                  Record("03.06.98", "S-5", "Иванов", "250.5"));
  WriteFileBytes("SELL2.BAS", Record("05.01.98", "P-1", "Иванов", "300.00") + Record("04.06.98", "P-2", "Петров", "500.00") +
                                  Record("05.06.98", "P-3", "Чужой", "5.00") + Record("06.06.98", "P-4", "Сидоров", "0.01"));
}

const LedgerPeriod kPeriod{{98, 2, 1}, {98, 12, 31}};
const char* const kExpectedCsv =
    "customer,in_dictionary,opening,debit,credit,closing\n"
    "Иванов,1,700.00,250.50,0.00,950.50\n"
    "Петров,1,0.00,500.00,500.00,0.00\n"
    "Сидоров,1,0.00,0.00,0.01,-0.01\n"
    "Чужой,0,0.00,20.00,5.00,15.00\n";

std::set<std::string> DirectoryEntries() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

std::string RunAll(const LedgerWork& work, const LedgerCapacity& capacity = {}) {
  LedgerBooks books;
  EXPECT_EQ(OpenLedgerBooks(books), LedgerStatus::Done);
  CustomerBalances all(books, kPeriod, work, {}, capacity);
  EXPECT_EQ(all.Prepare(), LedgerStatus::Done);
  EXPECT_EQ(all.Sum(), LedgerStatus::Done);
  EXPECT_EQ(all.CustomerCount(), 5u);
  LedgerStatus status = LedgerStatus::Stopped;
  std::string csv = CsvOfRows(all, status);
  EXPECT_EQ(status, LedgerStatus::Done);
  CloseLedgerBooks(books);
  return csv;
}

TEST_F(Receivables, AmountsAreWholeKopecks) {
  struct Case {
    const char* text;
    Kopecks kopecks;
    bool notANumber;
  } const cases[] = {
      {"1250.00", 125000, false}, {"0.01", 1, false},     {"-5.00", -500, false},   {"12.5", 1250, false},
      {".5", 50, false},          {"5.", 500, false},     {"+7", 700, false},       {"12.50 34", 1250, false},
      {"0.005", 1, false},        {"-0.005", -1, false},  {"1e3", 100000, false},   {"0.29", 29, false},
      {"12,50", 0, true},         {"abc", 0, true},       {"", 0, true},            {"inf", 0, true},
      {"1e999", 0, true},         {"4.9e-324", 0, false},
      {"1e308", kKopecksOutOfRange, false},              {"-1e308", -kKopecksOutOfRange, false},
      {"99999999999999999", kKopecksOutOfRange, false},  {"99999999999999.99", 9999999999999999, false},
      // Whole parts beyond a double's exact integers are still read exactly.
      {"9007199254740993", 900719925474099300, false},   {"-9999999999999999", -999999999999999900, false},
      {"10000000000000000", kKopecksOutOfRange, false},  {"00000000000000001", 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = Field(c.text, 17);
    bool bad = !c.notANumber;
    EXPECT_EQ(AmountKopecks(text.data(), &bad), c.kopecks);
    EXPECT_EQ(bad, c.notANumber);
  }
}

TEST_F(Receivables, FiguresAndSumsOutOfRange) {
  struct Case {
    Kopecks value;
    const char* figure;
  } const cases[] = {
      {0, "0.00"},
      {-5, "-0.05"},
      {123456, "1234.56"},
      {9999999999999999, "99999999999999.99"},
      {10000000000000000, "*****************"},
      {-999999999999999, "-9999999999999.99"},
      {-1000000000000000, "*****************"},
      {kKopecksOutOfRange, "*****************"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string figure = FormatKopecks(c.value);
    ASSERT_EQ(figure.size(), 17u);
    EXPECT_EQ(figure.substr(figure.find_first_not_of(' ')), c.figure);
  }
  // Every length of figure that fits, both signs, against the text of a
  // plain conversion (each power of ten and its neighbours).
  for (Kopecks power = 1; power <= 1000000000000000; power *= 10) {
    for (Kopecks v : {power - 1, power, power + 7}) {
      for (Kopecks signed_ : {v, -v}) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%lld.%02lld", signed_ < 0 ? "-" : "",
                      static_cast<long long>(v / 100), static_cast<long long>(v % 100));
        std::string want = std::strlen(text) <= 17 ? std::string(17 - std::strlen(text), ' ') + text
                                                   : std::string(17, '*');
        EXPECT_EQ(FormatKopecks(signed_), want) << signed_;
      }
    }
  }
  // A sum out of range stays so, with the sign of the operand that was.
  EXPECT_EQ(AddKopecks(kKopecksOutOfRange, -kKopecksOutOfRange + 1), kKopecksOutOfRange);
  EXPECT_EQ(AddKopecks(5, -kKopecksOutOfRange), -kKopecksOutOfRange);
  EXPECT_EQ(AddKopecks(kKopecksOutOfRange - 1, 1), kKopecksOutOfRange);
  EXPECT_EQ(AddKopecks(kKopecksOutOfRange - 1, -1), kKopecksOutOfRange - 2);
}

// The rows in the all-customers report's order, through a writer of its own;
// the same with the work files in the data directory, with private ones
// (which leave nothing there), and with an index and accumulators too small
// for the dictionary (the file searched and the work file used instead).
TEST_F(Receivables, EveryCustomersRowsInTheReportsOrder) {
  WriteBooks();
  LedgerWork named;
  ASSERT_TRUE(FileCreateOutput(named.Slots, "MAS.DAT") && FileCreateOutput(named.Names, "MASX.DAT"));
  EXPECT_EQ(RunAll(named), kExpectedCsv);
  CloseLedgerWork(named);
  EXPECT_EQ(ReadFileBytes("MAS.DAT"), "");
  std::filesystem::remove("MAS.DAT");
  std::filesystem::remove("MASX.DAT");

  const std::set<std::string> before = DirectoryEntries();
  for (LedgerCapacity capacity :
       {LedgerCapacity{}, LedgerCapacity{1, 2}, LedgerCapacity{0, 0}, LedgerCapacity{.HelpedFrom = 0}}) {
    SCOPED_TRACE(std::to_string(capacity.Indexed) + " indexed, " + std::to_string(capacity.Resident) + " resident, " +
                 std::to_string(capacity.HelpedFrom) + " helped");
    LedgerWork work;
    ASSERT_TRUE(CreatePrivateWork(work));
    EXPECT_EQ(RunAll(work, capacity), kExpectedCsv);
    CloseLedgerWork(work);
    EXPECT_EQ(work.Slots, kNoFile);
    EXPECT_EQ(DirectoryEntries(), before) << "the private work touched the data directory";
  }
}

// Books large enough that the index is entered a share of the table per
// helper thread and the journals are read in many chunks: a shuffled dictionary
// with duplicates further on, records of its names, of names in no entry
// and after the period.  The rows are those of a plain sum kept here, with
// every name in the index and in memory, and with the last entries past the
// index and half the accumulators in the work file.
TEST_F(Receivables, ManyNamesAndRecordsAgreeWithAPlainSum) {
  std::mt19937 random(2024);
  auto numbered = [](const char* stem, int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %05d", stem, i);
    return Field(text, 15);
  };
  std::vector<std::string> entries;
  for (int i = 0; i < 20000; ++i) entries.push_back(numbered("Покуп", i));
  std::shuffle(entries.begin(), entries.end(), random);
  for (int i = 0; i < 500; ++i) entries.push_back(entries[random() % entries.size()]);  // duplicates
  std::string dictionary;
  for (const std::string& e : entries) dictionary += e;
  WriteFileBytes("salesmen.dic", dictionary);

  // The plain sum: a customer number per name, the first entry's; names in
  // no entry numbered as they first count.
  std::map<std::string, size_t> number;
  for (size_t i = 0; i < entries.size(); ++i) number.emplace(entries[i], i);
  std::vector<std::string> names = entries;
  std::vector<AccountFigures> figures(entries.size());
  std::vector<bool> inDictionary(entries.size(), true);
  const char* years[] = {"97", "98", "99"};  // before, in (but January) and after the period
  for (int journal = 0; journal < 2; ++journal) {
    std::string records;
    for (int i = 0; i < 30000; ++i) {
      std::string customer = random() % 20 == 0 ? numbered("Чужой", static_cast<int>(random() % 300))
                                                : entries[random() % entries.size()];
      const int month = 1 + static_cast<int>(random() % 12), year = static_cast<int>(random() % 3);
      const Kopecks cents = 1 + static_cast<Kopecks>(random() % 100000);
      char date[16], amount[24];
      std::snprintf(date, sizeof date, "15.%02d.%s", month, years[year]);
      std::snprintf(amount, sizeof amount, "%lld.%02lld", static_cast<long long>(cents / 100),
                    static_cast<long long>(cents % 100));
      records += Field(date, 8) + Field("D", 15) + customer + Field("Товар", 15) + Field(amount, 17);
      if (year == 2) continue;  // after the period: counts nowhere
      auto [at, added] = number.emplace(customer, names.size());
      if (added) {
        names.push_back(customer);
        figures.emplace_back();
        inDictionary.push_back(false);
      }
      AccountFigures& f = figures[at->second];
      const bool before = year == 0 || month == 1;
      if (before)
        f.Opening += journal == 0 ? cents : -cents;
      else
        (journal == 0 ? f.Debit : f.Credit) += cents;
    }
    WriteFileBytes(journal == 0 ? "SELL1.BAS" : "SELL2.BAS", records);
  }
  std::string expected = "customer,in_dictionary,opening,debit,credit,closing\n";
  for (size_t k = 0; k < names.size(); ++k) {
    const AccountFigures& f = figures[k];
    if (f.Empty()) continue;
    std::string name = Cp866ToUtf8(names[k]);
    name.erase(name.find_last_not_of(' ') + 1);
    expected += name + "," + (inDictionary[k] ? "1" : "0") + "," + Decimal(f.Opening) + "," + Decimal(f.Debit) + "," +
                Decimal(f.Credit) + "," + Decimal(f.Closing()) + "\n";
  }

  const int32_t n = static_cast<int32_t>(entries.size());
  // The index entered and the records looked up by this thread alone, and
  // by the helper threads.
  for (LedgerCapacity capacity :
       {LedgerCapacity{}, LedgerCapacity{.HelpedFrom = 0}, LedgerCapacity{n - 50, n / 2, 0}}) {
    SCOPED_TRACE(std::to_string(capacity.Indexed) + " indexed, " + std::to_string(capacity.Resident) + " resident, " +
                 std::to_string(capacity.HelpedFrom) + " helped");
    LedgerWork work;
    ASSERT_TRUE(CreatePrivateWork(work));
    LedgerBooks books;
    ASSERT_EQ(OpenLedgerBooks(books), LedgerStatus::Done);
    CustomerBalances all(books, kPeriod, work, {}, capacity);
    ASSERT_EQ(all.Prepare(), LedgerStatus::Done);
    ASSERT_EQ(all.Sum(), LedgerStatus::Done);
    EXPECT_EQ(all.CustomerCount(), names.size());
    LedgerStatus status = LedgerStatus::Stopped;
    const std::string csv = CsvOfRows(all, status);
    EXPECT_EQ(status, LedgerStatus::Done);
    EXPECT_TRUE(csv == expected) << "the rows differ from the plain sum (" << csv.size() << " bytes against "
                                 << expected.size() << ")";
    CloseLedgerBooks(books);
    CloseLedgerWork(work);
  }
}

TEST_F(Receivables, OneCustomersMovementsInJournalOrder) {
  WriteBooks();
  LedgerBooks books;
  ASSERT_EQ(OpenLedgerBooks(books), LedgerStatus::Done);
  std::vector<std::string> seen;
  std::vector<int> passes;
  LedgerWatch watch;
  watch.PassDone = [&](int pass) { passes.push_back(pass); };
  AccountFigures f;
  const std::string name = Field("Иванов", 15);
  LedgerStatus s = CustomerMovements(
      books, kPeriod, reinterpret_cast<const uint8_t*>(name.data()), watch,
      [&](const Movement& m) {
        seen.push_back(std::string(m.Kind == MovementKind::Sale ? "sale " : "payment ") +
                       std::string(m.Record->DocNumber, 3) + (m.InPeriod ? " in " : " before ") + Decimal(m.Amount) +
                       " " + std::to_string(m.Date.Day) + "." + std::to_string(m.Date.Month) + "." +
                       std::to_string(m.Date.Year));
        return true;
      },
      f);
  CloseLedgerBooks(books);
  ASSERT_EQ(s, LedgerStatus::Done);
  EXPECT_EQ(seen, (std::vector<std::string>{"sale S-1 before 1000.00 1.1.98", "sale S-5 in 250.50 3.6.98",
                                            "payment P-1 before 300.00 5.1.98"}));
  EXPECT_EQ(passes, (std::vector<int>{1, 2}));
  EXPECT_EQ(f.Opening, 70000);
  EXPECT_EQ(f.Debit, 25050);
  EXPECT_EQ(f.Credit, 0);
  EXPECT_EQ(f.Closing(), 95050);
}

// Missing books, a book that cannot be read, a stop asked for, and a writer
// that stops: each is its own answer.
TEST_F(Receivables, FailuresAreAnswers) {
  LedgerBooks books;
  EXPECT_EQ(OpenLedgerBooks(books), LedgerStatus::NoData);
  WriteFileBytes("SELL1.BAS", Record("01.06.98", "S-1", "Иванов", "1.00"));
  EXPECT_EQ(OpenLedgerBooks(books), LedgerStatus::NoData) << "no customers dictionary";
  std::filesystem::create_directory("salesmen.dic");
  EXPECT_EQ(OpenLedgerBooks(books), LedgerStatus::DiskError);
  EXPECT_EQ(books.Sales, kNoFile) << "a failed open leaves nothing open";
  std::filesystem::remove("salesmen.dic");
  WriteBooks();

  LedgerWork work;
  ASSERT_TRUE(CreatePrivateWork(work));
  ASSERT_EQ(OpenLedgerBooks(books), LedgerStatus::Done);
  {
    int asked = 0;
    LedgerWatch watch;
    watch.Stop = [&] { return ++asked == 3; };
    CustomerBalances all(books, kPeriod, work, watch);
    ASSERT_EQ(all.Prepare(), LedgerStatus::Done);
    EXPECT_EQ(all.Sum(), LedgerStatus::Stopped);
  }
  {
    CustomerBalances all(books, kPeriod, work, {});
    ASSERT_EQ(all.Prepare(), LedgerStatus::Done);
    ASSERT_EQ(all.Sum(), LedgerStatus::Done);
    int rows = 0;
    EXPECT_EQ(all.ForEach([&](const CustomerRow&) { return ++rows < 2; }), LedgerStatus::Stopped);
    EXPECT_EQ(rows, 2);
  }
  {
    // The journal shorter than its size says: a read that failed.
    CustomerBalances all(books, kPeriod, work, {});
    ASSERT_EQ(all.Prepare(), LedgerStatus::Done);
    FileFaults().failReadAt = FileFaults().reads + 2;  // the sales journal's first read
    EXPECT_EQ(all.Sum(), LedgerStatus::DiskError);
    ResetFileFaults();
  }
  CloseLedgerBooks(books);
  CloseLedgerWork(work);
}

}  // namespace
}  // namespace debitor::test
