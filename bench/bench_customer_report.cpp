// Times the customer report on generated journals and reports the peak
// resident memory of each run.  Without arguments it runs the reference
// cases over 1,000,000 records (half sales, half payments, dates rising
// through 1995..2004, the period 1998..2001):
//   5,000 customers evenly: the short and the full report of one of them;
//   one customer with a tenth of all records: his short and full report.
// With arguments "RECORDS CUSTOMERS SHARE" that one data set, where SHARE is
// the percentage of records of the reported customer (0 for an even share).
// The figures the report prints are checked against sums kept by the
// generator (in cents), and the full report's length against its blocks.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "console/progress.h"
#include "files/file_services.h"
#include "reports/customer_report.h"
#include "reports/report_frame.h"

#include "bench_support.h"

namespace {

using namespace debitor;
using namespace debitor::bench;

// What the generator knows of the reported customer.
struct Expected {
  int64_t opening = 0, debit = 0, credit = 0;
  int64_t sales = 0, payments = 0;  // records in the period
};

// The files in the current directory; the reported customer is number
// `target`, who gets `share` percent of the records (0: the even share).
Expected Generate(long records, int customers, int target, int share) {
  {
    Out dict("salesmen.dic");
    for (int i = 1; i <= customers; ++i) dict.Put(CustomerName(i));
  }
  std::mt19937 random(12345);
  Expected e;
  const std::string doc = Pad("N-1", 15), item = Pad(Cp("Товар"), 15);
  for (int journal = 0; journal < 2; ++journal) {
    Out out(journal == 0 ? "SELL1.BAS" : "SELL2.BAS");
    long count = journal == 0 ? records / 2 : records - records / 2;
    for (long i = 0; i < count; ++i) {
      const auto [date, year] = TenYearDayOf(i, count);
      int k = share > 0 && static_cast<int>(random() % 100) < share ? target
                                                                     : 1 + static_cast<int>(random() % static_cast<unsigned>(customers));
      int64_t cents = 100 + random() % 999900;
      char amount[24];
      std::snprintf(amount, sizeof amount, "%" PRId64 ".%02d", cents / 100, static_cast<int>(cents % 100));
      out.Put(date + doc + CustomerName(k) + item + Pad(amount, 17));
      if (k != target || year > 101) continue;  // another customer, or after the period
      if (year < 98) {
        e.opening += journal == 0 ? cents : -cents;
      } else if (journal == 0) {
        e.debit += cents;
        ++e.sales;
      } else {
        e.credit += cents;
        ++e.payments;
      }
    }
  }
  return e;
}

int64_t Cents(const std::string& text) {
  double v = std::atof(text.c_str());
  return static_cast<int64_t>(v * 100 + (v >= 0 ? 0.5 : -0.5));
}

// The file's line at index, 80 bytes.
std::string LineAt(std::ifstream& in, long index) {
  std::string line(80, ' ');
  in.seekg(index * 80);
  in.read(line.data(), 80);
  return line;
}

int RunReport(int target, CustomerReportKind kind, const Expected& e) {
  PeriodFrom = {98, 1, 1};
  PeriodTo = {101, 12, 28};
  std::string customer = CustomerName(target);
  InstallTimerHook();
  auto start = std::chrono::steady_clock::now();
  bool made = MakeCustomerReport(reinterpret_cast<const uint8_t*>(customer.data()), kind);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RemoveTimerHook();

  bool right = false;
  long lines = 0;
  if (made) {
    std::ifstream in("SELL_REP.TXT", std::ios::binary);
    in.seekg(0, std::ios::end);
    lines = static_cast<long>(in.tellg()) / 80;
    bool full = kind == CustomerReportKind::Full;
    long blocks = full ? static_cast<long>(std::max(e.sales, e.payments)) : 0;
    std::string labels = LineAt(in, 8), balances = LineAt(in, 9), turnovers = LineAt(in, lines - 3);
    int64_t closing = e.opening + e.debit - e.credit;
    auto label = [](int64_t cents) { return Cp(cents >= 0 ? "Дебет " : "Кредит"); };
    right = lines == 11 + 5 * blocks && labels.substr(8, 6) == label(e.opening) &&
            labels.substr(62, 6) == label(closing) && Cents(balances.substr(1, 17)) == std::llabs(e.opening) &&
            Cents(balances.substr(59, 17)) == std::llabs(closing) && Cents(turnovers.substr(20, 17)) == e.debit &&
            Cents(turnovers.substr(39, 17)) == e.credit;
  }
  std::printf("  %-5s report %7.3f s, %7ld lines, peak RSS %6ld KiB, %s\n",
              kind == CustomerReportKind::Full ? "full" : "short", seconds, lines, HighWaterKiB(),
              !made ? "FAILED" : right ? "figures check" : "FIGURES WRONG");
  std::fflush(stdout);
  return made && right ? 0 : 1;
}

int RunCase(long records, int customers, int share) {
  ScratchDir dir;
  if (!dir.Made()) return 2;
  const int target = customers / 2;
  Expected e;
  if (!GenerateInChild(e, [&] { return Generate(records, customers, target, share); })) return 2;
  std::printf("%9ld records, %5d customers, the reported one has %" PRId64 " sales and %" PRId64
              " payments in the period:\n",
              records, customers, e.sales, e.payments);
  std::fflush(stdout);
  int result = 0;
  for (CustomerReportKind kind : {CustomerReportKind::Short, CustomerReportKind::Full}) {
    rusage usage{};
    int status = RunInChildProcess([&] { return RunReport(target, kind, e); }, usage);
    std::printf("%50s process ru_maxrss %6ld KiB\n", "", usage.ru_maxrss);
    std::fflush(stdout);
    if (!ExitedClean(status)) result = 1;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  struct Case {
    long records;
    int customers;
    int share;
  };
  std::vector<Case> cases = {{1000000, 5000, 0}, {1000000, 5000, 10}};
  if (argc == 4) cases = {{std::atol(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])}};
  int result = 0;
  for (const Case& c : cases)
    if (RunCase(c.records, c.customers, c.share) != 0) result = 1;
  return result;
}
