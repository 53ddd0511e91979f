// Times the table formats over rows shaped as the sales journal's export
// (date, document, customer, goods, amount) at 1,000, 100,000 and 1,000,000
// rows, each format and size in a process of its own so that its peak
// memory is its own.  The rows are made as they are written: the figures are
// the writer's alone.
//
//   csv        the table written as CSV for programs (target at 1,000,000 rows: 1 s)
//   csv-excel  the same for a Russian spreadsheet (shown)
//   xlsx       the same as XLSX (target at 1,000,000 rows: 15 s, peak memory 64 MiB,
//              and the peak the same within 4 MiB at 1,000 and 1,000,000 rows)
//   ods        the same as ODS (shown)
// Each figure is the median of its runs after a warm-up (3 runs at 1,000,000 rows).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "formats/table.h"

namespace {

using namespace debitor;
using namespace debitor::bench;

constexpr double kCsvTargetMs = 1000;
constexpr double kXlsxTargetMs = 15000;
constexpr long kXlsxMemoryKiB = 64 * 1024;
constexpr long kFlatSlackKiB = 4 * 1024;

const Column kColumns[] = {
    {"date", "Дата", CellKind::Date},
    {"document", "Документ", CellKind::Text},
    {"customer", "Покупатель", CellKind::Text},
    {"item", "Товар", CellKind::Text},
    {"amount", "Сумма", CellKind::Amount},
};

// The table written once; true when every step succeeded.
bool WriteTable(const char* format, long rows) {
  TableWriter writer;
  if (!writer.OpenPath(format, "table.out").ok() || !writer.Begin(kColumns, "Продажи").ok()) return false;
  Cell row[] = {DateCell(2024, 1, 1), TextCell(""), TextCell(""), TextCell(""), AmountCell(0)};
  char text[64];
  for (long i = 0; i < rows; ++i) {
    row[0].year = 2015 + static_cast<int32_t>(i % 10);
    row[0].month = 1 + static_cast<int32_t>(i / 10 % 12);
    row[0].day = 1 + static_cast<int32_t>(i / 120 % 28);
    std::snprintf(text, sizeof text, "%ld", 100000 + i);
    row[1].text.assign(text);
    std::snprintf(text, sizeof text, "Покупатель %ld", i * 7919 % 5000);
    row[2].text.assign(text);
    std::snprintf(text, sizeof text, "Товар %ld", i % 300);
    row[3].text.assign(text);
    row[4].kopecks = (i * 104729) % 10000000 - 1000000;
    if (!writer.Row(row).ok()) return false;
  }
  return writer.Finish().ok();
}

long LinesOf(const char* name) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return -1;
  long lines = 0;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    for (size_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
  }
  std::fclose(f);
  return lines;
}

// One format at one size; the child's peak memory goes to the pipe.
int RunFormat(const char* format, long rows, int pipe_out) {
  Results results("bench_formats");
  bool ok = true;
  Runs runs = rows >= 1000000 ? Runs{1, 3} : Runs{1, 7};
  Figure figure = Measure(runs, ok, [&] { return WriteTable(format, rows); });
  std::string name = format;
  // The file as a reader counts it: a header and every row (and a totals
  // row for the spreadsheet's CSV); the binary formats by their size.
  if (name == "csv") ok &= LinesOf("table.out") == rows + 1;
  if (name == "csv-excel") ok &= LinesOf("table.out") == rows + 2;
  ok &= std::filesystem::file_size("table.out") > static_cast<uintmax_t>(rows);
  const std::string at = Thousands(rows) + " rows: " + name;
  long peak = HighWaterKiB();
  if (results.Right(at, ok)) {
    if (name == "csv" && rows == 1000000) {
      results.TimeAtMost(at, figure, kCsvTargetMs);
    } else if (name == "xlsx" && rows == 1000000) {
      results.TimeAtMost(at, figure, kXlsxTargetMs);
      results.MemoryAtMost(at + " peak memory", peak, kXlsxMemoryKiB);
    } else {
      results.Shown(at, figure);
    }
  }
  if (write(pipe_out, &peak, sizeof peak) != static_cast<ssize_t>(sizeof peak)) return 2;
  return results.ExitCode();
}

long RunInChild(Results& results, const char* format, long rows) {
  ScratchDir dir;
  if (!dir.Made()) std::exit(2);
  int pipes[2];
  if (pipe(pipes) != 0) std::exit(2);
  rusage usage{};
  int status = RunInChildProcess([&] { return RunFormat(format, rows, pipes[1]); }, usage);
  long peak = -1;
  if (read(pipes[0], &peak, sizeof peak) != static_cast<ssize_t>(sizeof peak)) peak = -1;
  close(pipes[0]);
  close(pipes[1]);
  results.ChildEnded(Thousands(rows) + " rows: " + format, status);
  return peak;
}

}  // namespace

int main(int argc, char** argv) {
  Results results("bench_formats");
  std::vector<long> sizes = {1000, 100000, 1000000};
  if (argc == 2) sizes = {std::atol(argv[1])};
  const char* formats[] = {"csv", "csv-excel", "xlsx", "ods"};
  long xlsx_small = -1, xlsx_large = -1;
  for (long rows : sizes) {
    for (const char* format : formats) {
      long peak = RunInChild(results, format, rows);
      if (std::string(format) == "xlsx" && rows == 1000) xlsx_small = peak;
      if (std::string(format) == "xlsx" && rows == 1000000) xlsx_large = peak;
    }
  }
  if (xlsx_small >= 0 && xlsx_large >= 0) {
    results.MemoryFlat("xlsx peak memory, 1,000 vs 1,000,000 rows", xlsx_small, xlsx_large, kFlatSlackKiB);
  }
  return results.ExitCode();
}
