// Times the all-customers report on generated journals and reports the peak
// resident memory.  Without arguments it runs the two reference sizes:
//   100,000 records with 1,000 customers, 1,000,000 records with 5,000;
// and the customers missing from the dictionary: 100,000 records over 1,000
// customers and 30,000 more names, once with every name in the dictionary
// and once with the 30,000 absent from it (the second may cost at most three
// times the first).  With arguments "RECORDS CUSTOMERS [ABSENT [known|missing]]"
// that one size.
// Half the records are sales, half payments; dates rise through 1995..2004,
// the period is 1998..2001; one record in a thousand names a customer that
// is in no dictionary.  The totals the report prints are checked against
// sums kept by the generator (in cents).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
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
#include "reports/all_customers.h"
#include "reports/report_frame.h"

#include "bench_support.h"

namespace {

using namespace debitor;
using namespace debitor::bench;

// The names beyond the reference customers.
std::string OtherName(int i) { return NumberedName("Клиент ", 6, i); }

struct Size {
  long records;
  int customers;
  int absent = 0;            // further names the records use
  bool absentKnown = false;  // whether those are in the dictionary too
};

struct Expected {
  int64_t openingDebit = 0, openingCredit = 0, debit = 0, credit = 0, closingDebit = 0, closingCredit = 0;
};

// Generates the files in the current directory, gives the expected totals.
Expected Generate(const Size& size) {
  const long records = size.records;
  const int customers = size.customers + size.absent;  // the names the records use
  {
    Out dict("salesmen.dic");
    for (int i = 1; i <= size.customers; ++i) dict.Put(CustomerName(i));
    if (size.absentKnown)
      for (int i = 1; i <= size.absent; ++i) dict.Put(OtherName(i));
  }
  auto nameOf = [&](int i) { return i <= size.customers ? CustomerName(i) : OtherName(i - size.customers); };
  std::vector<int64_t> opening(static_cast<size_t>(customers) + 10), debit(opening.size()), credit(opening.size());
  std::mt19937 random(12345);
  Expected e;
  const std::string doc = Pad("N-1", 15), item = Pad(Cp("Товар"), 15);
  for (int journal = 0; journal < 2; ++journal) {
    Out out(journal == 0 ? "SELL1.BAS" : "SELL2.BAS");
    long count = journal == 0 ? records / 2 : records - records / 2;
    for (long i = 0; i < count; ++i) {
      const auto [date, year] = TenYearDayOf(i, count);
      size_t k;
      std::string name;
      if (random() % 1000 == 0) {
        k = static_cast<size_t>(customers) + random() % 10;
        name = Pad("UNKNOWN " + std::to_string(k - static_cast<size_t>(customers)), 15);
      } else {
        k = random() % static_cast<unsigned>(customers);
        name = nameOf(static_cast<int>(k) + 1);
      }
      int64_t cents = 100 + random() % 999900;
      char amount[24];
      std::snprintf(amount, sizeof amount, "%" PRId64 ".%02d", cents / 100, static_cast<int>(cents % 100));
      out.Put(date + doc + name + item + Pad(amount, 17));
      if (year > 101) continue;  // after the period: counts nowhere
      if (year < 98)
        opening[k] += journal == 0 ? cents : -cents;
      else
        (journal == 0 ? debit : credit)[k] += cents;
    }
  }
  for (size_t k = 0; k < opening.size(); ++k) {
    int64_t closing = opening[k] + debit[k] - credit[k];
    (opening[k] >= 0 ? e.openingDebit : e.openingCredit) += std::llabs(opening[k]);
    (closing >= 0 ? e.closingDebit : e.closingCredit) += std::llabs(closing);
    e.debit += debit[k];
    e.credit += credit[k];
  }
  return e;
}

int64_t FigureCents(const std::string& line) {
  std::string figure = line.substr(42, 17);
  const char* first = figure.data() + figure.find_first_not_of(' ');
  double v = 0;
  std::from_chars(first, figure.data() + figure.size(), v);
  return static_cast<int64_t>(v * 100 + (v >= 0 ? 0.5 : -0.5));
}

// The report alone, on the files in the current directory.
int RunReport(const Size& size, const Expected& e, double& seconds) {
  PeriodFrom = {98, 1, 1};
  PeriodTo = {101, 12, 28};
  InstallTimerHook();
  auto start = std::chrono::steady_clock::now();
  bool made = MakeAllCustomersReport();
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RemoveTimerHook();

  bool right = false;
  if (made) {
    std::ifstream in("ALL_SELL.TXT", std::ios::binary);
    in.seekg(0, std::ios::end);
    long bytes = static_cast<long>(in.tellg());
    std::string box(12 * 80, ' ');
    in.seekg(bytes - static_cast<long>(box.size()));
    in.read(box.data(), static_cast<std::streamsize>(box.size()));
    auto line = [&](size_t fromEnd) { return box.substr((12 - fromEnd) * 80, 80); };
    right = FigureCents(line(8)) == e.openingDebit && FigureCents(line(7)) == e.openingCredit &&
            FigureCents(line(6)) == e.debit && FigureCents(line(5)) == e.credit &&
            FigureCents(line(3)) == e.closingDebit && FigureCents(line(2)) == e.closingCredit;
  }
  char absent[48] = "";
  if (size.absent > 0)
    std::snprintf(absent, sizeof absent, " + %d names %s", size.absent, size.absentKnown ? "in the dictionary" : "absent");
  std::printf("%9ld records %6d customers%s: report %7.3f s, peak RSS %6ld KiB, %s\n", size.records, size.customers,
              absent, seconds, HighWaterKiB(), !made ? "FAILED" : right ? "totals check" : "TOTALS WRONG");
  std::fflush(stdout);
  return made && right ? 0 : 1;
}

// Generates in one child and reports in another, so that the second child's
// peak memory (ru_maxrss) is the report's.
// Gives the report's time through `seconds` (-1 when it failed).
int RunSize(const Size& size, double& seconds) {
  ScratchDir dir;
  if (!dir.Made()) return 2;
  Expected e;
  if (!GenerateInChild(e, [&] { return Generate(size); })) return 2;
  std::fflush(stdout);
  int times[2];
  if (pipe(times) != 0) return 2;
  pid_t child = fork();
  if (child == 0) {
    double took = -1;
    int result = RunReport(size, e, took);
    if (write(times[1], &took, sizeof took) != static_cast<ssize_t>(sizeof took)) _exit(2);
    _exit(result);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  seconds = -1;
  if (read(times[0], &seconds, sizeof seconds) != static_cast<ssize_t>(sizeof seconds)) seconds = -1;
  close(times[0]);
  close(times[1]);
  std::printf("%41s process ru_maxrss %6ld KiB\n", "", usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Size> sizes = {{100000, 1000}, {1000000, 5000}, {100000, 1000, 30000, true}, {100000, 1000, 30000, false}};
  if (argc >= 3) {
    Size one{std::atol(argv[1]), std::atoi(argv[2])};
    if (argc >= 4) one.absent = std::atoi(argv[3]);
    one.absentKnown = argc >= 5 && std::string(argv[4]) == "known";
    sizes = {one};
  }
  int result = 0;
  double known = -1;
  for (const Size& size : sizes) {
    double seconds = -1;
    if (RunSize(size, seconds) != 0) result = 1;
    if (size.absent > 0 && size.absentKnown) known = seconds;
    if (size.absent > 0 && !size.absentKnown && known > 0 && seconds > 0) {
      std::printf("%41s names absent / all in the dictionary: %.2f x (at most 3)\n", "", seconds / known);
      if (seconds > 3 * known) result = 1;
    }
  }
  return result;
}
