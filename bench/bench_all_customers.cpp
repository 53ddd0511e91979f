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
// Each figure is the median of 5 runs after a warm-up, in a process of its
// own.  Targets: 100,000 records with 1,000 customers within 0.25 s,
// 1,000,000 with 5,000 within 5 s, the peak memory at those two sizes the
// same within 1 MiB; the absent names at most 3 times the known ones (both
// measured in the same run).  Large dictionaries: 1,000,000 records over
// 100,000 and over 1,000,000 customers each within 3 times the time over
// 5,000 (measured in the same run), the peak memory at the 1,000,000-entry
// dictionary at most 64 MiB and the same within 1 MiB for 100,000 records.
// The aged receivables (as of the period's end, the usual buckets) at
// 1,000,000 records over 5,000 customers within twice the all-customers
// report on the same books, its peak memory the same within 1 MiB at
// 100,000 records.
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
#include "reports/aging_report.h"
#include "reports/all_customers.h"
#include "reports/report_frame.h"

#include "bench_support.h"

namespace {

using namespace debitor;
using namespace debitor::bench;

// The names beyond the reference customers.
std::string OtherName(int i) { return NumberedName("Клиент ", 6, i); }

// The customers' dictionary entries: the usual four-digit names up to 9,999
// customers, nine digits beyond (so that no two are the same).
std::string ReferenceName(int i, int customers) {
  return customers <= 9999 ? CustomerName(i) : NumberedName("Покуп ", 9, i);
}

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
    for (int i = 1; i <= size.customers; ++i) dict.Put(ReferenceName(i, size.customers));
    if (size.absentKnown)
      for (int i = 1; i <= size.absent; ++i) dict.Put(OtherName(i));
  }
  auto nameOf = [&](int i) {
    return i <= size.customers ? ReferenceName(i, size.customers) : OtherName(i - size.customers);
  };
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

// Whether ALL_SELL.TXT ends with the totals the generator expects.
// Whether AGING.TXT says that it agrees with the closing balances.
bool AgingAgrees() {
  std::ifstream in(kAgingFile, std::ios::binary);
  in.seekg(0, std::ios::end);
  std::string text(static_cast<size_t>(in.tellg()), ' ');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text.find(Cp("сходится с сальдо")) != std::string::npos && text.find(Cp("не сходится")) == std::string::npos;
}

bool TotalsRight(const Expected& e) {
  std::ifstream in("ALL_SELL.TXT", std::ios::binary);
  in.seekg(0, std::ios::end);
  long bytes = static_cast<long>(in.tellg());
  std::string box(12 * 80, ' ');
  if (bytes < static_cast<long>(box.size())) return false;
  in.seekg(bytes - static_cast<long>(box.size()));
  in.read(box.data(), static_cast<std::streamsize>(box.size()));
  auto line = [&](size_t fromEnd) { return box.substr((12 - fromEnd) * 80, 80); };
  return FigureCents(line(8)) == e.openingDebit && FigureCents(line(7)) == e.openingCredit &&
         FigureCents(line(6)) == e.debit && FigureCents(line(5)) == e.credit &&
         FigureCents(line(3)) == e.closingDebit && FigureCents(line(2)) == e.closingCredit;
}

std::string SizeText(const Size& size) {
  std::string text = Thousands(size.records) + " records, " + Thousands(size.customers) + " customers";
  if (size.absent > 0)
    text += " + " + Thousands(size.absent) + (size.absentKnown ? " names in the dictionary" : " names absent");
  return text;
}

// The report alone, on the files in the current directory: its figure and
// whether every run's totals were right.
bench::Figure RunReport(const Expected& e, bool& ok, bool aging) {
  ReportRun run;
  run.Period = {{98, 1, 1}, {101, 12, 28}};
  AgingChoice choice;
  choice.AsOf = run.Period.To;
  return Measure({1, 5}, ok, [&] {
    InstallTimerHook();
    bool made = aging ? MakeAgingReport(run, choice) : MakeAllCustomersReport(run);
    RemoveTimerHook();
    // The aged receivables check themselves against the closing balances.
    return made && (aging ? AgingAgrees() : TotalsRight(e));
  });
}

// What a size's run measured.
struct Measured {
  double medianMs = -1;
  long peakKiB = -1;  // the report process's
};

// Generates in one child and reports in another, so that the second child's
// peak memory (ru_maxrss) is the report's.  `limitMs` is the size's target
// (0 for none): the row is written by the child.
Measured RunSize(Results& results, const Size& size, double limitMs, bool aging = false) {
  ScratchDir dir;
  if (!dir.Made()) std::exit(2);
  Expected e;
  if (!GenerateInChild(e, [&] { return Generate(size); })) std::exit(2);
  int times[2];
  if (pipe(times) != 0) std::exit(2);
  const std::string what = SizeText(size) + (aging ? ": aged receivables" : ": report");
  rusage usage{};
  int status = RunInChildProcess(
      [&] {
        Results child("bench_all_customers");
        bool ok = true;
        bench::Figure report = RunReport(e, ok, aging);
        double median = ok ? report.Median() : -1;
        if (write(times[1], &median, sizeof median) != static_cast<ssize_t>(sizeof median)) return 2;
        if (child.Right(what, ok)) {
          if (limitMs > 0)
            child.TimeAtMost(what, report, limitMs);
          else
            child.Shown(what, report);
        }
        return child.ExitCode();
      },
      usage);
  Measured m;
  if (read(times[0], &m.medianMs, sizeof m.medianMs) != static_cast<ssize_t>(sizeof m.medianMs)) m.medianMs = -1;
  close(times[0]);
  close(times[1]);
  m.peakKiB = usage.ru_maxrss;
  if (!results.ChildEnded(what, status)) m.medianMs = -1;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  Results results("bench_all_customers");
  if (argc >= 3) {
    Size one{std::atol(argv[1]), std::atoi(argv[2])};
    if (argc >= 4) one.absent = std::atoi(argv[3]);
    one.absentKnown = argc >= 5 && std::string(argv[4]) == "known";
    RunSize(results, one, 0);
    return results.ExitCode();
  }
  Measured small = RunSize(results, {100000, 1000}, 250);
  Measured large = RunSize(results, {1000000, 5000}, 5000);
  results.MemoryFlat("peak memory, 100,000 vs 1,000,000 records", small.peakKiB, large.peakKiB, 1024);
  Measured known = RunSize(results, {100000, 1000, 30000, true}, 0);
  Measured absent = RunSize(results, {100000, 1000, 30000, false}, 0);
  double ratio = known.medianMs > 0 && absent.medianMs > 0 ? absent.medianMs / known.medianMs : -1;
  results.RatioAtMost("30,000 names absent / in the dictionary", ratio, 3, absent.peakKiB);

  // Large dictionaries: no cliff past any size of index.
  Measured wide = RunSize(results, {1000000, 100000}, 0);
  Measured widest = RunSize(results, {1000000, 1000000}, 0);
  Measured widestFew = RunSize(results, {100000, 1000000}, 0);
  auto over = [&](const Measured& m) { return m.medianMs > 0 && large.medianMs > 0 ? m.medianMs / large.medianMs : -1; };
  results.RatioAtMost("1,000,000 records: 100,000 customers / 5,000", over(wide), 3, wide.peakKiB);
  results.RatioAtMost("1,000,000 records: 1,000,000 customers / 5,000", over(widest), 3, widest.peakKiB);
  results.MemoryAtMost("peak memory, 1,000,000-entry dictionary", widest.peakKiB, 64 * 1024);
  results.MemoryFlat("peak memory, 1,000,000-entry dictionary, 100,000 vs 1,000,000 records", widestFew.peakKiB,
                     widest.peakKiB, 1024);

  // The aged receivables on the same books as the all-customers report.
  Measured aged = RunSize(results, {1000000, 5000}, 0, true);
  Measured agedFew = RunSize(results, {100000, 5000}, 0, true);
  results.RatioAtMost("1,000,000 records, 5,000 customers: aged receivables / report",
                      aged.medianMs > 0 && large.medianMs > 0 ? aged.medianMs / large.medianMs : -1, 2, aged.peakKiB);
  results.MemoryFlat("aged receivables, peak memory, 100,000 vs 1,000,000 records", agedFew.peakKiB, aged.peakKiB, 1024);
  return results.ExitCode();
}
