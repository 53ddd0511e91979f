// What the benchmarks share: milliseconds, a figure's warm-up and the median
// of its runs, the targets and the one table every benchmark writes its rows
// into, the peak resident memory, a scratch directory, a run in a child
// process (so that its peak memory is its own) and the generated data's
// pieces.
//
// A benchmark measures each figure after a warm-up, as the median of several
// runs, and checks it against its target through Results: every check is one
// row "benchmark, figure, value, target, peak memory, verdict" on standard
// output and, when DEBITOR_BENCH_TABLE names a file, appended to that file
// (tab-separated), where bench.sh collects the rows of every benchmark into
// one table.  A benchmark exits 1 when a target was missed or a result was
// wrong (Results::ExitCode), 2 when it could not set itself up.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/cp866.h"

namespace debitor::bench {

// Milliseconds from a to b.
inline double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The milliseconds one call of f takes.
template <class F>
double TimeMs(F&& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return Ms(start, std::chrono::steady_clock::now());
}

// A figure's runs in milliseconds: the median and the slowest.  An even
// number of runs has the mean of the middle two as its median.
struct Figure {
  std::vector<double> runs;
  void Add(double ms) { runs.push_back(ms); }
  double Median() {
    if (runs.empty()) return -1;
    std::sort(runs.begin(), runs.end());
    size_t n = runs.size();
    return n % 2 == 1 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
  }
  double Worst() { return runs.empty() ? -1 : *std::max_element(runs.begin(), runs.end()); }
};

// How often a figure's work is done: first the warm-ups (caches, page cache
// and allocator settled; not counted), then the counted runs.
struct Runs {
  int warmups = 1;
  int counted = 7;
};

// Calls step(counted) runs.warmups times with false, then runs.counted times
// with true; a step records its figures only when counted.  True when every
// step returned true (its results were right).
template <class Step>
bool Repeat(Runs runs, Step&& step) {
  bool ok = true;
  for (int i = 0; i < runs.warmups + runs.counted; ++i) ok &= step(i >= runs.warmups);
  return ok;
}

// The figure of f over runs: warm-ups not counted, each counted call timed.
// f returns whether its result was right; `ok` is cleared when one was not.
template <class F>
Figure Measure(Runs runs, bool& ok, F&& f) {
  Figure figure;
  ok &= Repeat(runs, [&](bool counted) {
    bool right = true;
    double ms = TimeMs([&] { right = f(); });
    if (counted) figure.Add(ms);
    return right;
  });
  return figure;
}

// This process's peak resident memory (VmHWM), -1 when unknown.
inline long HighWaterKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// A fresh directory under /tmp made current; on leaving, the root made
// current and the directory removed.
class ScratchDir {
 public:
  ScratchDir() {
    made_ = mkdtemp(path_) != nullptr;
    if (made_) std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    if (!made_) return;
    std::filesystem::current_path("/");
    std::filesystem::remove_all(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  bool Made() const { return made_; }

 private:
  char path_[32] = "/tmp/debitor-bench-XXXXXX";
  bool made_ = false;
};

// Runs `run` in a child process; gives the child's status and resource use.
template <class Run>
int RunInChildProcess(Run run, rusage& usage) {
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) _exit(run());
  int status = 0;
  usage = rusage{};
  wait4(child, &status, 0, &usage);
  return status;
}

inline bool ExitedClean(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// A count with its thousands set apart: 1,000,000.
inline std::string Thousands(long n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

// A number with a fixed count of decimals, and a size in KiB shown in MiB.
inline std::string Fixed(double v, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}
inline std::string MiB(long kib) { return kib < 0 ? "?" : Fixed(static_cast<double>(kib) / 1024.0, 1) + " MiB"; }
// A time in ms as its size calls for: 3 decimals below 10 ms, 1 below 1 s,
// then seconds.
inline std::string Duration(double ms) {
  if (ms < 10) return Fixed(ms, 3) + " ms";
  if (ms < 1000) return Fixed(ms, 1) + " ms";
  return Fixed(ms / 1000, 3) + " s";
}

// A time limit as written in a target: 20 ms, 0.25 s.
inline std::string Limit(double ms) {
  char text[48];
  if (ms < 1000)
    std::snprintf(text, sizeof text, "%g ms", ms);
  else
    std::snprintf(text, sizeof text, "%g s", ms / 1000);
  return text;
}

// The rows of one benchmark's table and whether every target was met.
// Each check writes its row at once (a child process's rows are written
// before it ends) and gives whether the target was met; the process's
// verdict is ExitCode().
class Results {
 public:
  explicit Results(std::string benchmark) : benchmark_(std::move(benchmark)) {}

  // The median of `figure` at most limitMs.  `peakKiB` is the peak memory
  // of the process that measured it (this one by default).
  bool TimeAtMost(const std::string& what, Figure figure, double limitMs, long peakKiB = HighWaterKiB()) {
    double median = figure.Median();
    return Row(what, Duration(median) + " (" + std::to_string(figure.runs.size()) + " runs)",
               "at most " + Limit(limitMs), peakKiB, median >= 0 && median <= limitMs);
  }
  // A ratio of two figures measured in this run at most `limit`.
  bool RatioAtMost(const std::string& what, double ratio, double limit, long peakKiB = HighWaterKiB()) {
    return Row(what, Fixed(ratio, 2) + " x", "at most " + Fixed(limit, 1) + " x", peakKiB,
               ratio >= 0 && ratio <= limit);
  }
  // A peak memory at most limitKiB.
  bool MemoryAtMost(const std::string& what, long kib, long limitKiB) {
    return Row(what, MiB(kib), "at most " + MiB(limitKiB), kib, kib >= 0 && kib <= limitKiB);
  }
  // Two peak memories (of runs of different sizes) within slackKiB of each
  // other: the memory does not grow with the data.
  bool MemoryFlat(const std::string& what, long smallKiB, long largeKiB, long slackKiB) {
    long apart = largeKiB > smallKiB ? largeKiB - smallKiB : smallKiB - largeKiB;
    return Row(what, MiB(smallKiB) + " vs " + MiB(largeKiB), "within " + MiB(slackKiB), std::max(smallKiB, largeKiB),
               smallKiB >= 0 && largeKiB >= 0 && apart <= slackKiB);
  }
  // A figure shown for comparison, without a target.
  void Shown(const std::string& what, Figure figure, long peakKiB = HighWaterKiB()) {
    Row(what, Duration(figure.Median()) + " (" + std::to_string(figure.runs.size()) + " runs)", "-", peakKiB, true,
        "", "-");
  }
  // Whether the measured work gave the right result (the figures of a wrong
  // run mean nothing): a row only when it did not.
  bool Right(const std::string& what, bool right) {
    if (!right) Row(what, "wrong result", "right result", HighWaterKiB(), false, "FAILED");
    return right;
  }
  // A run in a child process: exit 0 is clean; exit 1 is a target missed
  // or a wrong result, which the child's own rows show; anything else (a
  // crash, a set-up that failed) gets a row here.
  bool ChildEnded(const std::string& what, int status) {
    if (ExitedClean(status)) return true;
    met_ = false;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return false;
    std::string how = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                         : "exit " + std::to_string(WEXITSTATUS(status));
    Row(what, how, "exit 0", -1, false, "FAILED");
    return false;
  }

  bool Met() const { return met_; }
  int ExitCode() const { return met_ ? 0 : 1; }

  // The row as written: figure, value, target, peak memory, verdict.
  // A row without a target has the verdict "-".
  bool Row(const std::string& what, const std::string& value, const std::string& target, long peakKiB, bool met,
           const char* missed = "MISSED", const char* metText = "ok") {
    const char* verdict = met ? metText : missed;
    met_ &= met;
    std::printf("  %-58s %22s  %-20s peak %9s  %s\n", what.c_str(), value.c_str(), target.c_str(),
                MiB(peakKiB).c_str(), verdict);
    std::fflush(stdout);
    if (const char* table = std::getenv("DEBITOR_BENCH_TABLE"); table && *table) {
      std::string line = benchmark_ + "\t" + what + "\t" + value + "\t" + target + "\t" + MiB(peakKiB) + "\t" +
                         verdict + "\n";
      // One write of the whole row, appended: rows of child processes never
      // interleave.
      int fd = open(table, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) {
        ssize_t written = write(fd, line.data(), line.size());
        close(fd);
        if (written != static_cast<ssize_t>(line.size())) met_ = false;
      } else {
        met_ = false;
      }
    }
    return met;
  }

 private:
  std::string benchmark_;
  bool met_ = true;
};

// Runs `generate` in a child process (its memory stays there) and gives
// back what it returns, a plain struct, through a pipe.
template <class Result, class Generate>
bool GenerateInChild(Result& result, Generate generate) {
  int pipes[2];
  if (pipe(pipes) != 0) return false;
  if (fork() == 0) {
    Result r = generate();
    if (write(pipes[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(2);
    _exit(0);
  }
  bool got = read(pipes[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
  wait(nullptr);
  close(pipes[0]);
  close(pipes[1]);
  return got;
}

// Writes a file through a fixed buffer.
class Out {
 public:
  explicit Out(const char* name) : f_(std::fopen(name, "wb")) {
    if (!f_) std::exit(2);
    std::setvbuf(f_, nullptr, _IOFBF, 1 << 16);
  }
  ~Out() { std::fclose(f_); }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  void Put(const std::string& s) { std::fwrite(s.data(), 1, s.size(), f_); }

 private:
  FILE* f_;
};

// The bytes (CP866 already) cut or padded with blanks to the field's width.
inline std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// A 15-byte name: the UTF-8 prefix in CP866 and i in at least `digits` digits.
inline std::string NumberedName(const char* prefix, int digits, int i) {
  char number[16];
  std::snprintf(number, sizeof number, "%0*d", digits, i);
  return Pad(Cp(prefix) + number, 15);
}

// "Покупатель NNNN", a customers' dictionary entry.
inline std::string CustomerName(int i) { return NumberedName("Покупатель ", 4, i); }

// Record i of count spread through ten years of 12 x 28 days from 01.01.95:
// the date as the journals hold it, and its year (95 .. 104).
struct TenYearDay {
  std::string date;
  int year;
};
inline TenYearDay TenYearDayOf(long i, long count) {
  long day = i * (10 * 12 * 28) / count;
  int year = 95 + static_cast<int>(day / (12 * 28));
  int month = 1 + static_cast<int>(day / 28 % 12);
  int dom = 1 + static_cast<int>(day % 28);
  char date[16];
  std::snprintf(date, sizeof date, "%02d.%02d.%02d", dom, month, year % 100);
  return {std::string(date, 8), year};
}

}  // namespace debitor::bench
