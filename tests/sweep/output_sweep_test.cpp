// The failure-and-crash sweep (support/sweep.h) over every operation that
// writes a work or output file and has no sweep of its own elsewhere: the
// all-customers report (MAS.DAT, MASX.DAT, ALL_SELL.TXT), the aged
// receivables (the same work files, AGING.TXT) and the help
// (SELLSMEN.HLP).  The books' changes are swept with their storage, the
// window's and browser's changes, the customer report, the printout and the
// listing with their own tests.
//
// Under every fault: the books are unchanged; the operation either ends as in
// the clean run, its file byte for byte what the clean run wrote, or tells
// the operator with its message; every file is closed, the screen is back,
// and the report's work files are empty (but after a crash, which stops
// every write, emptying them included: the next report empties them).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "console/progress.h"
#include "console/screen.h"
#include "files/file_services.h"
#include "help/help.h"
#include "reports/aging_report.h"
#include "reports/all_customers.h"
#include "reports/report_frame.h"
#include "support/machine.h"
#include "support/sweep.h"

namespace debitor::test {
namespace {

std::string Padded(std::string_view utf8, size_t width) {
  std::string s = Cp(utf8);
  s.resize(width, ' ');
  return s;
}

std::string Record(std::string_view date, std::string_view customer, std::string_view amount) {
  return Padded(date, 8) + Padded("Д-1", 15) + Padded(customer, 15) + Padded("Товар", 15) + Padded(amount, 17);
}

class OutputSweep : public MachineTest {
 protected:
  // Scripts the waits of one run: at each the screen is kept, then Enter
  // (which closes a message and leaves the viewer from its exit button).
  void ScriptWaits(int count = 4) {
    seen.clear();
    for (int i = 0; i < count; ++i) {
      term.Action([this] {
        for (int row = 0; row < kScreenRows; ++row) seen += ScreenText(row) + "\n";
        if (onWait) onWait();
      });
      term.Key(keys::kEnter);
    }
  }
  // What the run showed.
  bool Showed(const char* text) const { return seen.find(text) != std::string::npos; }
  ~OutputSweep() override {
    term.DropScript();
  }

  std::string seen;
  std::function<void()> onWait;
};

// The two reports over the work files MAS.DAT and MASX.DAT: the same
// books, each its own file and its own number of writes at least.
TEST_F(OutputSweep, ReportsOverTheWorkFiles) {
  const std::string sales = Record("01.01.98", "Альфа", "1000.00") + Record("05.03.98", "Бета", "250.50") +
                            Record("07.03.98", "Чужой", "10.00") + Record("09.03.98", "Альфа", "500.00");
  const std::string payments = Record("02.01.98", "Альфа", "300.00") + Record("06.03.98", "Бета", "0.50");
  const std::string dictionary = Padded("Альфа", 15) + Padded("Бета", 15) + Padded("Гамма", 15);
  const std::string from = Padded("01.03.98", 8), to = Padded("31.12.98", 8);
  AgingChoice aging;
  aging.AsOf = {98, 6, 30};
  struct Case {
    const char* file;
    std::function<bool(ReportRun&)> make;
    size_t bytes;
    int writes;
    // The report file is written over in place under this name, and never
    // holds a part of a report: only the earlier report, the new one, or
    // nothing.
    const char* draft;
  } cases[] = {
      {"ALL_SELL.TXT", [](ReportRun& r) { return MakeAllCustomersReport(r); }, (2 + 8 * 3 + 12) * 80u, 20,
       "ALL_SELL.NEW"},
      {"AGING.TXT", [&](ReportRun& r) { return MakeAgingReport(r, aging); }, (7 + 2 * 3 + 8) * 80u, 15, nullptr},
  };
  // An earlier report, longer than the new one.
  std::string older;
  for (int i = 0; i < 60; ++i) older += Padded("an earlier report", 78) + "\r\n";
  const char* file = nullptr;
  auto prepare = [&] {
    WriteFileBytes("SELL1.BAS", sales);
    WriteFileBytes("SELL2.BAS", payments);
    WriteFileBytes("salesmen.dic", dictionary);
    WriteFileBytes("MAS.DAT", std::string(40, 'x'));  // left by an earlier report
    WriteFileBytes("MASX.DAT", std::string(30, 'y'));
    WriteFileBytes(file, older);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    file = c.file;
    ReportRun report;
    ASSERT_TRUE(CheckPeriod(from.data(), to.data(), report.Period));
    // Two report lines a write: the window over the report is flushed often.
    report.WindowBytes = 160;
    prepare();
    ASSERT_TRUE(c.make(report));
    const std::string clean = ReadFileBytes(c.file);
    ASSERT_EQ(clean.size(), c.bytes);

    SweepCounts counts = Sweep(
        prepare,
        [&] {
          ScriptWaits();
          bool made = c.make(report);
          term.DropScript();
          return made;
        },
        [&](const SweepRun& run) {
          EXPECT_EQ(ReadFileBytes("SELL1.BAS"), sales);
          EXPECT_EQ(ReadFileBytes("SELL2.BAS"), payments);
          EXPECT_EQ(ReadFileBytes("salesmen.dic"), dictionary);
          EXPECT_EQ(ProgressEnabled(), 0);
          EXPECT_EQ(ScreenSaveDepth(), 1);
          if (c.draft) {
            const std::string now = ReadFileBytes(c.file);
            EXPECT_TRUE(now == clean || now == older || now.empty()) << now.size() << " bytes";
            // Back under its name unless the process stopped on the way.
            if (!run.crashed()) {
              EXPECT_FALSE(FileExists(c.draft));
            }
          }
          if (run.succeeded) {
            // (A report is not made durable: a power cut may take it away.)
            if (!IsPowerLoss(run.fault)) {
              EXPECT_EQ(ReadFileBytes(c.file), clean);
            }
          } else {
            EXPECT_TRUE(run.reached);
            EXPECT_TRUE(Showed("Ошибка чтения/записи на диск !")) << seen;
          }
          if (!run.crashed()) {
            // Emptied, or never reached (the report stopped before it made
            // them): as the earlier report left them.
            const std::string mas = ReadFileBytes("MAS.DAT"), masx = ReadFileBytes("MASX.DAT");
            EXPECT_TRUE(mas.empty() || mas == std::string(40, 'x')) << mas.size();
            EXPECT_TRUE(masx.empty() || masx == std::string(30, 'y')) << masx.size();
            // (The first write is the create of MAS.DAT.)
            if (run.fault != SweepFault::FailRead && run.n > 1) {
              EXPECT_EQ(mas, "");
            }
          }
        });
    EXPECT_GE(counts.writes, c.writes);
    EXPECT_GE(counts.faulted, 5 * counts.writes + counts.reads);
  }
}

TEST_F(OutputSweep, Help) {
  ScriptWaits();
  ShowHelp();
  term.DropScript();
  const std::string clean = ReadFileBytes("SELLSMEN.HLP");
  ASSERT_GT(clean.size(), 1000u);
  bool viewed = false;
  std::string whenViewed;
  onWait = [&] {
    if (!viewed && ScreenText(0).rfind("SELLSMEN.HLP", 0) == 0) {
      viewed = true;
      whenViewed = ReadFileBytes("SELLSMEN.HLP");
    }
  };

  SweepCounts counts = Sweep(
      [&] {
        WriteFileBytes("SELLSMEN.HLP", "an older help file\r\n");
        viewed = false;
      },
      [&] {
        ScriptWaits();
        ShowHelp();
        term.DropScript();
        return viewed;
      },
      [&](const SweepRun& run) {
        EXPECT_EQ(ScreenSaveDepth(), 1);
        // Never a part of the help: what the viewer shows is the whole file.
        // Otherwise the help could not be written, or the viewer could not
        // read it.
        if (viewed) {
          EXPECT_EQ(whenViewed, clean);
        } else {
          EXPECT_TRUE(run.reached);
          EXPECT_TRUE(Showed("Ошибка чтения/записи на диск !") || Showed("Ошибка чтения с диска !")) << seen;
        }
      });
  EXPECT_GE(counts.writes, 10);
  EXPECT_GE(counts.faulted, 5 * counts.writes + counts.reads);
}

}  // namespace
}  // namespace debitor::test
