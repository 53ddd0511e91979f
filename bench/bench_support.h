// What the benchmarks share: milliseconds and the median of a figure's runs,
// the peak resident memory, a scratch directory, a run in a child process
// (so that its peak memory is its own) and the generated data's pieces.
#pragma once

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
#include <vector>

#include "common/cp866.h"

namespace debitor::bench {

// Milliseconds from a to b.
inline double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// A figure's runs in milliseconds: the median and the slowest.
struct Figure {
  std::vector<double> runs;
  void Add(double ms) { runs.push_back(ms); }
  double Median() {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
  }
  double Worst() { return *std::max_element(runs.begin(), runs.end()); }
};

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
