// Times the PDF of a report: a ruled table of customers, 64 lines to a page,
// at 100 pages (target: within 1 s) and at 1,000 pages, each in a process
// of its own so that its peak memory is its own.
//
//   pdf  the text's lines set into a new PDF file, from opening the writer
//        (the font loaded) to the file closed
// Each figure is the median of 7 runs after a warm-up.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/cp866.h"
#include "pdf/text_pdf.h"

namespace {

using namespace debitor;
using namespace debitor::bench;

constexpr int kRuns = 7;
constexpr double kTargetMs = 1000;  // for 100 pages

// A balance report of pages * 64 lines: a ruled header, then customers.
std::string ReportText(long pages) {
  const long lines = pages * debitor::kPdfLinesPerPage;
  std::string text = Cp("     Ведомость расчетов с покупателями за 01.01.26 - 31.12.26\r\n"
                        "┌──────┬──────────────────┬──────────────┬──────────────┬──────────────┐\r\n");
  for (long i = 2; i < lines - 1; ++i) {
    char row[160];
    std::snprintf(row, sizeof row, "│%6ld│ Покупатель %6ld │%11ld.%02ld│%11ld.50│%11ld.00│", i, i, i * 37 % 100000000,
                  i % 100, i * 11 % 100000000, i * 3 % 100000000);
    text += Cp(row) + "\r\n";
  }
  text += Cp("└──────┴──────────────────┴──────────────┴──────────────┴──────────────┘\r\n");
  return text;
}

int RunSize(long pages) {
  const std::string text = ReportText(pages);
  Results results("bench_pdf");
  PdfOptions options;
  options.title = "Ведомость за 01.01.26 - 31.12.26";
  options.creator = "debitor bench";
  bool ok = true;
  Figure pdf = Measure({1, kRuns}, ok, [&] {
    TextPdfWriter writer;
    bool right = writer.OpenPath("REPORT.PDF", options).ok() && writer.Add(text).ok();
    right &= writer.Pages() == static_cast<uint32_t>(pages);
    right &= writer.Finish().ok();
    return right && std::filesystem::file_size("REPORT.PDF") > 0;
  });
  const std::string at = Thousands(pages) + " pages: pdf";
  if (results.Right(at, ok)) {
    if (pages == 100)
      results.TimeAtMost(at, pdf, kTargetMs);
    else
      results.Shown(at, pdf);
  }
  return results.ExitCode();
}

// Runs the size in a process of its own.
void RunInChild(Results& results, long pages) {
  ScratchDir dir;
  if (!dir.Made()) std::exit(2);
  rusage usage{};
  int status = RunInChildProcess([&] { return RunSize(pages); }, usage);
  results.ChildEnded(Thousands(pages) + " pages", status);
}

}  // namespace

int main(int argc, char** argv) {
  Results results("bench_pdf");
  std::vector<long> sizes = {100, 1000};
  if (argc == 2) sizes = {std::atol(argv[1])};
  for (long pages : sizes) RunInChild(results, pages);
  return results.ExitCode();
}
