// The reports on the command line: the CSV read back by Python's csv module
// and compared with figures summed here in whole kopecks, txt byte for byte
// the report files of the interactive program, a customer found as the
// dictionary finds him, and the reports' refusals.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "reports/all_customers.h"
#include "reports/customer_report.h"
#include "reports/report_frame.h"

namespace debitor::test {
namespace {

// One journal record as the tests reckon with it. A sale goes to SELL1.BAS and raises the
// customer's debt, a payment goes to SELL2.BAS and lowers it. The year has four digits and the
// amount is in whole kopecks, so the sums here are exact.
struct Op {
  bool sale;
  int year, month, day;
  std::string customer;
  long long kopecks;
};

std::string AmountText(long long k) {
  char text[32];
  // The sign is taken off first, since / and % of a negative number are both negative or zero: -5
  // has to become "-0.05", and -5 / 100 alone would lose the minus.
  long long a = k < 0 ? -k : k;
  snprintf(text, sizeof text, "%s%lld.%02lld", k < 0 ? "-" : "", a / 100, a % 100);
  return text;
}

std::string DateText(const Op& op) {
  char text[16];
  // The journals hold two-digit years: 5 January 2021 is written as 05.01.21.
  snprintf(text, sizeof text, "%02d.%02d.%02d", op.day, op.month, op.year % 100);
  return text;
}

// The first name has a comma, quotes and a semicolon, so the CSV must quote it to be read back
// whole. The last one is not among the names of MakeOps and so stands for an entry without
// operations.
const std::vector<std::string> kDictionary = {"Иванов, \"ООО\";", "Петров", "Ёлкин", "Пустой"};

// Sales and payments over 2020..2025 for the dictionary's customers and for
// names in no entry (one differing from an entry only in its letter case).
std::vector<Op> MakeOps(int n) {
  const char* names[] = {"Иванов, \"ООО\";", "Петров", "Ёлкин", "Чужой; \"x\"", "ПЕТРОВ"};
  std::vector<Op> ops;
  // A fixed seed and a generator of the test's own give the same books on every run, so a failure
  // can be repeated.
  unsigned seed = 777;
  // The unsigned product wraps round by design. The low eight bits are dropped because in such a
  // generator they repeat after a short cycle, and the draws below use small remainders.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  for (int i = 0; i < n; ++i) {
    Op op;
    op.sale = next() % 3 != 0;
    op.year = 2020 + static_cast<int>(next() % 6);
    op.month = static_cast<int>(next() % 12) + 1;
    // Days stop at 28, so every month of every year has the day drawn.
    op.day = static_cast<int>(next() % 28) + 1;
    op.customer = names[next() % 5];
    // From 1 to 5000000 kopecks, that is 0.01 to 50000.00; never zero.
    op.kopecks = static_cast<long long>(next() % 5000000) + 1;
    ops.push_back(op);
  }
  return ops;
}

// One customer's account in kopecks: the balance before the period, then the sales and the
// payments within it.
struct Figures {
  long long opening = 0, debit = 0, credit = 0;
  // With nothing before the period, sales of 10000 and payments of 2550 close at 7450. A negative
  // figure means that the customer has paid in advance.
  long long Closing() const { return opening + debit - credit; }
};

// 5 January 2021 becomes 20210105, so comparing the numbers compares the dates, and 0 and 99999999
// serve as open ends of a period.
long long DateKey(int y, int m, int d) { return y * 10000LL + m * 100 + d; }

// The rows of the all-customers report as "name|in|opening|debit|credit|closing",
// summed here from the operations.
std::string ExpectedRows(const std::vector<Op>& ops, long long from, long long to) {
  // The rows come in the dictionary's order first, whether or not the customer has operations.
  std::vector<std::string> order = kDictionary;
  std::map<std::string, bool> inDictionary;
  for (const std::string& d : kDictionary) inDictionary[d] = true;
  // The names in no entry follow in the order they first appear, sales first.
  for (bool sales : {true, false})
    for (const Op& op : ops)
      if (op.sale == sales && DateKey(op.year, op.month, op.day) <= to && !inDictionary.count(op.customer)) {
        // The map also remembers which names have been met: once entered here with false, a name
        // is not added a second time.
        inDictionary[op.customer] = false;
        order.push_back(op.customer);
      }
  std::map<std::string, Figures> f;
  for (const Op& op : ops) {
    long long when = DateKey(op.year, op.month, op.day);
    // Operations after the period count for nothing, while those before it are still needed for
    // the opening balance.
    if (when > to) continue;
    Figures& x = f[op.customer];
    if (when < from)
      x.opening += op.sale ? op.kopecks : -op.kopecks;
    else if (op.sale)
      x.debit += op.kopecks;
    else
      x.credit += op.kopecks;
  }
  std::string rows;
  for (const std::string& name : order) {
    // For a name without operations operator[] makes an account of zeros, which the next line
    // leaves out.
    const Figures& x = f[name];
    // With no turnover a zero closing means a zero opening too, so the account has nothing to
    // show. An opening of 500 paid off by a credit of 500 closes at zero but keeps its row.
    if (x.Closing() == 0 && x.debit == 0 && x.credit == 0) continue;
    rows += name + "|" + (inDictionary[name] ? "1" : "0") + "|" + std::to_string(x.opening) + "|" +
            std::to_string(x.debit) + "|" + std::to_string(x.credit) + "|" + std::to_string(x.Closing()) + "\n";
  }
  return rows;
}

// The csv module undoes the quoting, and Decimal turns "74.50" into exactly 7450 without the
// rounding of a binary fraction. The output has the same bar-separated form as ExpectedRows, with
// the header line before it.
const char* kReadBalances = R"(import csv, sys
from decimal import Decimal
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
print(','.join(rows[0]))
for r in rows[1:]:
    print('|'.join(r[:2] + [str(int(Decimal(v) * 100)) for v in r[2:]]))
)";

class Reports : public CliTest {
 protected:
  // Writes the two journals and the dictionary from the operations. The order within each journal
  // is that of ops, which ExpectedRows relies on for the names in no entry.
  void WriteBooks(const std::vector<Op>& ops) {
    std::string sales, payments, dictionary;
    for (const Op& op : ops)
      (op.sale ? sales : payments) += CliRecord(DateText(op), "D", op.customer, "x", AmountText(op.kopecks));
    for (const std::string& d : kDictionary) dictionary += CliField(d, 15);
    Book("SELL1.BAS", sales);
    Book("SELL2.BAS", payments);
    Book("salesmen.dic", dictionary);
  }
  // The interactive program's report file for the same books and period,
  // made in the data directory by the reports' own code.
  template <class Make>
  std::string UiReport(const char* from, const char* to, const char* file, Make make) {
    // The reports' code writes its file under a bare name, so the working directory is moved to
    // the data for the call and put back afterwards.
    std::filesystem::current_path(data);
    // Dates are passed as fields of 8 places; an empty string becomes a blank field, which leaves
    // that end of the period open.
    std::string f = CliField(from, 8), t = CliField(to, 8);
    ReportRun run;
    // EXPECT and not ASSERT, because gtest's fatal checks cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(CheckPeriod(f.data(), t.data(), run.Period));
    EXPECT_TRUE(make(run));
    std::string bytes = ReadFileBytes(file);
    // Removed so that the next call, which may use the same name, cannot read an old report.
    std::filesystem::remove(file);
    std::filesystem::current_path(dir);
    return bytes;
  }
};

TEST_F(Reports, AllCustomersCsvHasTheFiguresSummedInKopecks) {
  std::vector<Op> ops = MakeOps(3000);
  WriteBooks(ops);
  // Each period is given twice: as the command's arguments and as the DateKey bounds for
  // ExpectedRows. An end that is not given becomes 0 or 99999999.
  struct Case {
    std::vector<std::string> period;
    long long from, to;
  } cases[] = {
      {{}, 0, 99999999},
      {{"--from", "01.01.2022", "--to", "2023-12-31"}, 20220101, 20231231},
      {{"--from", "15.06.24"}, 20240615, 99999999},
      {{"--to", "31.03.21"}, 0, 20210331},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"report", "all-customers", "--format", "csv", "--output", "all.csv"};
    args.insert(args.end(), c.period.begin(), c.period.end());
    CliResult r = Run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The file is parsed before comparing, so the names and amounts are checked, not the manner of
    // quoting.
    EXPECT_EQ(Python(kReadBalances, {(dir / "all.csv").string()}),
              "customer,in_dictionary,opening,debit,credit,closing\n" + ExpectedRows(ops, c.from, c.to))
        << c.from << ".." << c.to;
  }
}

TEST_F(Reports, TxtIsTheReportFileTheProgramWrites) {
  std::vector<Op> ops = MakeOps(400);
  WriteBooks(ops);
  CliResult all = Run({"report", "all-customers", "--from", "01.01.2022", "--to", "31.12.2023"});
  // The same period is written in three ways in these commands, and the customer here in small
  // letters; the answers must still equal those for the name and dates as the program's own code
  // gets them.
  CliResult brief = Run({"report", "customer", "петров", "--from", "01.01.22", "--to", "31.12.23"});
  CliResult full = Run({"report", "customer", "Петров", "--from", "2022-01-01", "--to", "2023-12-31", "--full"});
  CliResult outside = Run({"report", "customer", "чужой; \"x\"", "--full"});
  for (const CliResult* r : {&all, &brief, &full, &outside}) ASSERT_EQ(r->code, 0) << r->err;

  std::string uiAll = UiReport("01.01.22", "31.12.23", "ALL_SELL.TXT", [](ReportRun& run) { return MakeAllCustomersReport(run); });
  const std::string petrov = CliField("Петров", 15);
  // Gives UiReport a maker for one customer and kind of report. The name has to be the full field
  // of 15 places, as it stands in the books.
  auto customer = [&](const std::string& name, CustomerReportKind kind) {
    return [name, kind](ReportRun& run) {
      return MakeCustomerReport(run, reinterpret_cast<const uint8_t*>(name.data()), kind);
    };
  };
  std::string uiBrief = UiReport("01.01.22", "31.12.23", "SELL_REP.TXT", customer(petrov, CustomerReportKind::Short));
  std::string uiFull = UiReport("01.01.22", "31.12.23", "SELL_REP.TXT", customer(petrov, CustomerReportKind::Full));
  // A name in no dictionary entry is found in the journals, and reported
  // byte for byte as written there.
  std::string uiOutside =
      UiReport("", "", "SELL_REP.TXT", customer(CliField("Чужой; \"x\"", 15), CustomerReportKind::Full));

  // Guards against two nearly empty reports being found equal: there must be more than 1600 bytes.
  ASSERT_GT(uiAll.size(), 20u * 80);
  EXPECT_EQ(all.out, uiAll);
  EXPECT_EQ(brief.out, uiBrief);
  // The full report must be longer than the short one, or the comparison would not show that
  // --full has any effect.
  ASSERT_GT(uiFull.size(), uiBrief.size());
  EXPECT_EQ(full.out, uiFull);
  EXPECT_EQ(outside.out, uiOutside);
}

TEST_F(Reports, ACustomerIsFoundAsTheDictionaryFindsHim) {
  std::vector<Op> ops = {{true, 2021, 1, 5, "Иванов, \"ООО\";", 10000}, {false, 2021, 2, 5, "Иванов, \"ООО\";", 2550},
                         {true, 2021, 3, 5, "Ёлкин", 700}, {true, 2021, 3, 6, "Чужой; \"x\"", 125}};
  WriteBooks(ops);
  struct Case {
    std::string name;
    std::string row;  // "" when not found
  } cases[] = {
      {"иванов, \"ооо\";", "Иванов, \"ООО\";|1|0|10000|2550|7450"},  // Cyrillic case ignored
      {"ЁЛКИН", "Ёлкин|1|0|700|0|700"},
      {"ёлкин", ""},  // ё and Ё are not one letter to the dictionary
      {"Чужой; \"X\"", ""},  // Latin case kept
      {"ЧУЖОЙ; \"x\"", "Чужой; \"x\"|0|0|125|0|125"},  // in no entry: found in the journals
      {"Пустой", "Пустой|1|0|0|0|0"},  // in the dictionary with nothing: a row of zeros
      {"Нет такого", ""},
      {"Очень длинное имя", ""},  // longer than a name can be
  };
  for (const Case& c : cases) {
    CliResult r = Run({"report", "customer", c.name, "--format", "csv", "--output", "one.csv"});
    // A name that is not found must end with code 1 and a single line that quotes the name as it
    // was typed; the rest of its wording is left to the refusals' test.
    if (c.row.empty()) {
      EXPECT_EQ(r.code, 1) << c.name;
      EXPECT_EQ(r.err.find("debitor: no customer '" + c.name + "'"), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      continue;
    }
    ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
    EXPECT_EQ(Python(kReadBalances, {(dir / "one.csv").string()}),
              "customer,in_dictionary,opening,debit,credit,closing\n" + c.row + "\n")
        << c.name;
  }
  // The txt of an account with nothing to show is not made, as the program
  // makes none.
  CliResult r = Run({"report", "customer", "Пустой"});
  // The same customer got a row of zeros and code 0 in the CSV above; as txt he is refused.
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "debitor: the customer 'Пустой' has no balance and no turnover in the period\n");
}

// In this table code 2 answers a command line that is wrong in itself, and code 1 a correct one
// for which the books have no answer. "--" ends the options, so "-x" is taken as a customer's
// name. With no --from the message shows 01.01.1990 as the beginning.
TEST_F(Reports, RefusalsAreTheirCodeAndOneLine) {
  WriteBooks({{true, 2021, 1, 5, "Петров", 100}});
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string line;
  } cases[] = {
      {{"report"}, 2, "debitor: unknown command 'report' (debitor --help lists the commands)"},
      {{"report", "some"}, 2, "debitor: unknown command 'report some' (debitor --help lists the commands)"},
      {{"report", "customer"}, 2, "debitor: report customer needs NAME"},
      {{"report", "customer", "Петров", "Иванов"}, 2, "debitor: unexpected argument 'Иванов' for report customer"},
      {{"report", "all-customers", "--full"}, 2, "debitor: unknown option '--full' for report all-customers"},
      {{"report", "all-customers", "--from", "31.02.2024"}, 2,
       "debitor: not a date: '31.02.2024' (DD.MM.YYYY, DD.MM.YY or YYYY-MM-DD)"},
      {{"report", "all-customers", "--to", "29.02.2023"}, 2,
       "debitor: not a date: '29.02.2023' (DD.MM.YYYY, DD.MM.YY or YYYY-MM-DD)"},
      {{"report", "all-customers", "--from", "yesterday"}, 2,
       "debitor: not a date: 'yesterday' (DD.MM.YYYY, DD.MM.YY or YYYY-MM-DD)"},
      {{"report", "all-customers", "--from", "02.01.2024", "--to", "01.01.2024"}, 2,
       "debitor: the period runs backwards: from 02.01.2024 to 01.01.2024"},
      {{"report", "all-customers", "--to", "31.12.1985"}, 2,
       "debitor: the period runs backwards: from 01.01.1990 to 31.12.1985"},
      {{"report", "customer", "Петров", "--format", "doc"}, 2, "debitor: unknown format 'doc'"},
      {{"report", "customer", "--", "-x"}, 1, "debitor: no customer '-x' in salesmen.dic or the journals"},
  };
  for (const Case& c : cases) {
    CliResult r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.back();
    EXPECT_EQ(r.err, c.line + "\n") << c.args.back();
    EXPECT_EQ(r.out, "");
  }
  // Without the dictionary, and without either journal.
  std::filesystem::remove(data / "salesmen.dic");
  CliResult r = Run({"report", "all-customers", "--format", "csv"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "debitor: no customers dictionary (salesmen.dic) in " + data.string() + "\n");
  // The dictionary is put back, so that the next refusal can be for the missing journals alone.
  Book("salesmen.dic", CliField("Петров", 15));
  std::filesystem::remove(data / "SELL1.BAS");
  std::filesystem::remove(data / "SELL2.BAS");
  r = Run({"report", "customer", "Петров"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "debitor: no journals (SELL1.BAS, SELL2.BAS) in " + data.string() + "\n");
}

TEST_F(Reports, NothingIsWrittenInTheDataDirectory) {
  WriteBooks(MakeOps(200));
  // Taken after the books are written and before the first command, so any difference at the end
  // comes from the commands.
  const auto before = DirectoryState(data);
  for (const char* format : {"txt", "csv", "csv-excel", "xlsx", "ods"}) {
    std::string out = (dir / "answer").string();
    for (std::vector<std::string> args : {std::vector<std::string>{"report", "all-customers"},
                                          std::vector<std::string>{"report", "customer", "Петров", "--full"}}) {
      // The answer goes to the test's directory and not to the data. All ten runs use the same
      // path, so each also writes over an earlier answer after the first.
      args.insert(args.end(), {"--format", format, "--output", out});
      CliResult r = Run(args);
      EXPECT_EQ(r.code, 0) << format << ": " << r.err;
      EXPECT_GT(std::filesystem::file_size(out), 0u);
    }
  }
  EXPECT_EQ(DirectoryState(data), before);
}

}  // namespace
}  // namespace debitor::test
