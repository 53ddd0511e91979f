// The commands of the command line at 1,000, 100,000 and 1,000,000 records,
// each run of the real program in a process of its own (its time from the
// start to the end of the process, its peak memory its own):
//   export sales --format csv     at 1,000,000 records within 1 s
//   export sales --format xlsx    at 1,000,000 records within 15 s, peak
//                                 memory under 64 MiB
//   report all-customers --format csv
//                                 within 1.5 times the interactive report
//                                 (the same code in this process's child)
//                                 on the same books
// SELL1.BAS holds the records, SELL2.BAS half as many payments, the
// dictionary 1,000 customers (5,000 at a million).  Every answer is checked:
// the CSV's rows and the sum of the closing balances against the sums the
// generator kept (in kopecks), the XLSX as a zip archive.
// Each figure is the median of its runs after a warm-up (5 runs, 3 at a
// million).  Without arguments the three sizes; with one, that size.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "console/progress.h"
#include "reports/all_customers.h"
#include "reports/report_frame.h"

namespace {

using namespace debitor;
using namespace debitor::bench;

struct Generated {
  int64_t closingSum = 0;  // of every customer, in kopecks
};

Generated Generate(long records, int customers) {
  {
    Out dict("salesmen.dic");
    for (int i = 1; i <= customers; ++i) dict.Put(CustomerName(i));
  }
  std::mt19937 random(4242);
  Generated g;
  const std::string doc = Pad("N-1", 15), item = Pad(Cp("Товар"), 15);
  for (int journal = 0; journal < 2; ++journal) {
    Out out(journal == 0 ? "SELL1.BAS" : "SELL2.BAS");
    long count = journal == 0 ? records : records / 2;
    for (long i = 0; i < count; ++i) {
      int64_t kopecks = 100 + random() % 999900;
      char amount[24];
      std::snprintf(amount, sizeof amount, "%" PRId64 ".%02d", kopecks / 100, static_cast<int>(kopecks % 100));
      std::string name = CustomerName(static_cast<int>(random() % static_cast<unsigned>(customers)) + 1);
      out.Put(TenYearDayOf(i, count).date + doc + name + item + Pad(amount, 17));
      g.closingSum += journal == 0 ? kopecks : -kopecks;
    }
  }
  return g;
}

// One run of the program with the arguments; its time and peak memory.
bool RunProgram(const std::vector<std::string>& args, double& ms, long& peakKiB) {
  rusage usage{};
  auto start = std::chrono::steady_clock::now();
  int status = RunInChildProcess(
      [&] {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        std::vector<char*> argv{const_cast<char*>(DEBITOR_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(DEBITOR_BINARY, argv.data());
        return 127;
      },
      usage);
  ms = Ms(start, std::chrono::steady_clock::now());
  peakKiB = std::max(peakKiB, usage.ru_maxrss);
  return ExitedClean(status);
}

// The first bytes of a file, at most count.
std::string Head(const char* name, size_t count) {
  std::string bytes(count, '\0');
  std::ifstream in(name, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// The CSV of the journal: the header and one line per record.  Read through
// a small buffer: this process stays small, since a child's peak memory
// counts what it had before it started the program.
bool ExportRight(long records) {
  std::ifstream in("answer.csv", std::ios::binary);
  std::vector<char> buffer(1 << 16);
  long lines = 0;
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) lines += buffer[static_cast<size_t>(i)] == '\n';
    if (!in) break;
  }
  return Head("answer.csv", 35) == "date,document,customer,item,amount\n" && lines == records + 1;
}

bool XlsxRight() { return Head("answer.xlsx", 2) == "PK"; }

// The report's CSV: the closing balances add up to what the generator kept.
bool ReportRight(const Generated& g) {
  std::ifstream csv("report.csv", std::ios::binary);
  std::string line;
  std::getline(csv, line);
  if (line != "customer,in_dictionary,opening,debit,credit,closing") return false;
  int64_t sum = 0;
  while (std::getline(csv, line)) {
    std::string closing = line.substr(line.rfind(',') + 1);
    size_t point = closing.find('.');
    bool negative = closing[0] == '-';
    int64_t whole = std::llabs(std::atoll(closing.substr(0, point).c_str()));
    int64_t k = whole * 100 + std::atoll(closing.substr(point + 1).c_str());
    sum += negative ? -k : k;
  }
  return sum == g.closingSum;
}

// The interactive report on the same books, in a child of its own.
double UiReportMs(Runs runs, bool& ok) {
  int pipes[2];
  if (pipe(pipes) != 0) std::exit(2);
  rusage usage{};
  int status = RunInChildProcess(
      [&] {
        bool right = true;
        bench::Figure f = Measure(runs, right, [] {
          InstallTimerHook();
          ReportRun run;  // the whole period
          bool made = MakeAllCustomersReport(run);
          RemoveTimerHook();
          return made;
        });
        double median = right ? f.Median() : -1;
        return write(pipes[1], &median, sizeof median) == static_cast<ssize_t>(sizeof median) ? 0 : 2;
      },
      usage);
  double median = -1;
  if (read(pipes[0], &median, sizeof median) != static_cast<ssize_t>(sizeof median)) median = -1;
  close(pipes[0]);
  close(pipes[1]);
  ok &= ExitedClean(status) && median >= 0;
  return median;
}

void RunSize(Results& results, long records) {
  const bool million = records >= 1000000;
  const int customers = million ? 5000 : 1000;
  const Runs runs{1, million ? 3 : 5};
  ScratchDir dir;
  if (!dir.Made()) std::exit(2);
  Generated g;
  if (!GenerateInChild(g, [&] { return Generate(records, customers); })) std::exit(2);
  const std::string size = Thousands(records) + " records: ";

  struct Command {
    std::string what;
    std::vector<std::string> args;
    bool (*right)(long, const Generated&);
    double limitMs;
    long limitKiB;
  };
  const std::vector<Command> commands = {
      {"export sales --format csv", {"export", "sales", "--format", "csv", "--output", "answer.csv"},
       [](long n, const Generated&) { return ExportRight(n); }, million ? 1000.0 : 0, 0},
      {"export sales --format xlsx", {"export", "sales", "--format", "xlsx", "--output", "answer.xlsx"},
       [](long, const Generated&) { return XlsxRight(); }, million ? 15000.0 : 0, million ? 64L * 1024 : 0},
      {"report all-customers --format csv",
       {"report", "all-customers", "--format", "csv", "--output", "report.csv"},
       [](long, const Generated& gen) { return ReportRight(gen); }, 0, 0},
  };
  double reportMs = -1;
  long reportPeak = -1;
  for (const Command& c : commands) {
    bool ok = true;
    long peak = -1;
    bench::Figure f = Measure(runs, ok, [&] {
      double ms = 0;
      return RunProgram(c.args, ms, peak) && c.right(records, g);
    });
    // The program's own time: Measure timed the whole run of the process.
    if (!results.Right(size + c.what, ok)) continue;
    if (c.limitMs > 0)
      results.TimeAtMost(size + c.what, f, c.limitMs, peak);
    else
      results.Shown(size + c.what, f, peak);
    if (c.limitKiB > 0) results.MemoryAtMost(size + c.what + ": peak memory", peak, c.limitKiB);
    if (c.args[0] == "report") reportMs = f.Median(), reportPeak = peak;
  }
  bool ok = true;
  double ui = UiReportMs(runs, ok);
  if (results.Right(size + "the interactive all-customers report", ok)) {
    bench::Figure shown;
    shown.Add(ui);
    results.Shown(size + "the interactive all-customers report", shown, -1);
    // At a million records the target; below, the start of the program and
    // the copy of the books weigh more than the pass, and the ratio is shown.
    const std::string what = size + "report all-customers csv / interactive";
    if (reportMs >= 0 && million) {
      results.RatioAtMost(what, reportMs / ui, 1.5, reportPeak);
    } else if (reportMs >= 0) {
      results.Row(what, Fixed(reportMs / ui, 2) + " x", "-", reportPeak, true, "", "-");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Results results("bench_command_line");
  if (argc == 2) {
    RunSize(results, std::atol(argv[1]));
  } else {
    for (long records : {1000L, 100000L, 1000000L}) RunSize(results, records);
  }
  return results.ExitCode();
}
