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
// Each figure is the median of 5 runs after a warm-up.  Targets: every
// report within 0.3 s; the peak memory of the four runs the same within
// 1 MiB (the full report of the heavy customer writes through the same
// fixed window as the short one).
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

// Whether SELL_REP.TXT holds the figures the generator expects.
bool ReportRight(CustomerReportKind kind, const Expected& e) {
  std::ifstream in("SELL_REP.TXT", std::ios::binary);
  in.seekg(0, std::ios::end);
  long lines = static_cast<long>(in.tellg()) / 80;
  bool full = kind == CustomerReportKind::Full;
  long blocks = full ? static_cast<long>(std::max(e.sales, e.payments)) : 0;
  if (lines != 11 + 5 * blocks) return false;
  std::string labels = LineAt(in, 8), balances = LineAt(in, 9), turnovers = LineAt(in, lines - 3);
  int64_t closing = e.opening + e.debit - e.credit;
  auto label = [](int64_t cents) { return Cp(cents >= 0 ? "Дебет " : "Кредит"); };
  return labels.substr(8, 6) == label(e.opening) && labels.substr(62, 6) == label(closing) &&
         Cents(balances.substr(1, 17)) == std::llabs(e.opening) &&
         Cents(balances.substr(59, 17)) == std::llabs(closing) && Cents(turnovers.substr(20, 17)) == e.debit &&
         Cents(turnovers.substr(39, 17)) == e.credit;
}

int RunReport(const std::string& at, int target, CustomerReportKind kind, const Expected& e) {
  ReportRun run;
  run.Period = {{98, 1, 1}, {101, 12, 28}};
  std::string customer = CustomerName(target);
  Results results("bench_customer_report");
  bool ok = true;
  bench::Figure report = Measure({1, 5}, ok, [&] {
    InstallTimerHook();
    bool made = MakeCustomerReport(run, reinterpret_cast<const uint8_t*>(customer.data()), kind);
    RemoveTimerHook();
    return made && ReportRight(kind, e);
  });
  const std::string what = at + (kind == CustomerReportKind::Full ? ", the full report" : ", the short report");
  if (results.Right(what, ok)) results.TimeAtMost(what, report, 300);
  return results.ExitCode();
}

// Runs both reports of the case, each in a process of its own; gives the
// peak memory (KiB) of each.
std::vector<long> RunCase(Results& results, long records, int customers, int share) {
  ScratchDir dir;
  if (!dir.Made()) std::exit(2);
  const int target = customers / 2;
  Expected e;
  if (!GenerateInChild(e, [&] { return Generate(records, customers, target, share); })) std::exit(2);
  std::string at = Thousands(records) + " records, " + Thousands(customers) + " customers, " +
                   (share > 0 ? "one with " + std::to_string(share) + "%" : "an even share");
  std::vector<long> peaks;
  for (CustomerReportKind kind : {CustomerReportKind::Short, CustomerReportKind::Full}) {
    rusage usage{};
    int status = RunInChildProcess([&] { return RunReport(at, target, kind, e); }, usage);
    results.ChildEnded(at, status);
    peaks.push_back(usage.ru_maxrss);
  }
  return peaks;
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
  Results results("bench_customer_report");
  std::vector<long> peaks;
  for (const Case& c : cases)
    for (long peak : RunCase(results, c.records, c.customers, c.share)) peaks.push_back(peak);
  if (argc != 4) {
    auto [least, most] = std::minmax_element(peaks.begin(), peaks.end());
    results.MemoryFlat("peak memory, the least and the most of the four reports", *least, *most, 1024);
  }
  return results.ExitCode();
}
