// The report period check, the date text and the report line pieces.
#include <gtest/gtest.h>

#include <cstring>

#include "common/cp866.h"
#include "console/progress.h"
#include "console/screen.h"
#include "reports/report_frame.h"
#include "report_fixture.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

using ReportFrame = MachineTest;

TEST_F(ReportFrame, CheckPeriodTakesValidDatesAndDefaultsTheRest) {
  struct Case {
    const char* from;
    const char* to;
    // Years count from 1900: 98 stays 98, while 00 and 05 become 100 and 105. Each end falls back
    // on its own, the start to 1 January 1990 and the end to 31 December 2089.
    ReportDate wantFrom, wantTo;
  } cases[] = {
      {"01.01.98", "31.12.98", {98, 1, 1}, {98, 12, 31}},
      {"", "", {90, 1, 1}, {189, 12, 31}},
      {"", "31.12.98", {90, 1, 1}, {98, 12, 31}},
      {"31.02.98", "", {90, 1, 1}, {189, 12, 31}},  // no 31 February: counts as empty
      {"29.02.96", "29.02.00", {96, 2, 29}, {100, 2, 29}},  // leap years, 2000 among them
      {"29.02.97", "29.02.29", {90, 1, 1}, {189, 12, 31}},  // no 29 February then
      {"05.05.05", "06.05.05", {105, 5, 5}, {105, 5, 6}},
      {"01.01.90", "31.12.89", {90, 1, 1}, {189, 12, 31}},
      {"15.03.01", "15.03.01", {101, 3, 15}, {101, 3, 15}},  // one day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
    // CheckPeriod gets bare pointers, so both texts are padded to their full eight characters; an
    // empty date arrives as eight blanks.
    std::string from = Field(c.from, 8), to = Field(c.to, 8);
    LedgerPeriod period;
    ASSERT_TRUE(CheckPeriod(from.data(), to.data(), period));
    EXPECT_EQ(period.From.Year, c.wantFrom.Year);
    EXPECT_EQ(period.From.Month, c.wantFrom.Month);
    EXPECT_EQ(period.From.Day, c.wantFrom.Day);
    EXPECT_EQ(period.To.Year, c.wantTo.Year);
    EXPECT_EQ(period.To.Month, c.wantTo.Month);
    EXPECT_EQ(period.To.Day, c.wantTo.Day);
  }
}

TEST_F(ReportFrame, ABackwardPeriodIsRefusedWithTheMessage) {
  // The second pair is backward although 00 is less than 99 as digits: it starts in 2000 and ends
  // in 1999.
  for (auto [from, to] : {std::pair{"31.12.98", "01.01.98"}, std::pair{"01.01.00", "31.12.99"}}) {
    SCOPED_TRACE(from);
    std::string f = Field(from, 8), t = Field(to, 8), seen;
    // Queued before the call, because the message waits for its key inside CheckPeriod: the action
    // copies the screen while the message is up, then Enter dismisses it. No steps left means both
    // were used.
    term.Action([&] {
      for (int row = 0; row < 25; ++row) seen += ScreenText(row);
    });
    term.Key(keys::kEnter);
    LedgerPeriod period;
    EXPECT_FALSE(CheckPeriod(f.data(), t.data(), period));
    EXPECT_NE(seen.find("Неверный диапазон дат !"), std::string::npos);
    EXPECT_EQ(term.StepsLeft(), 0u);
  }
}

TEST_F(ReportFrame, FormatDateGivesTenCharacters) {
  struct Case {
    uint16_t year, month, day;
    const char* text;
  } cases[] = {{101, 12, 31, "31.12.2001"}, {90, 1, 1, "01.01.1990"}, {98, 3, 5, "05.03.1998"},
               {189, 12, 31, "31.12.2089"}};
  for (const Case& c : cases) {
    char out[11] = "##########";
    FormatDate(c.year, c.month, c.day, out);
    EXPECT_EQ(std::string(out, 10), c.text);
    EXPECT_EQ(out[10], '\0') << "wrote past ten characters";
  }
}

TEST_F(ReportFrame, PlacedTextNeverReachesTheLineEnd) {
  PString reportLine;
  FrameReportRow(reportLine);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reportLine.Data()), 78), FramedRow());
  // Thirty characters from column 60 would run to column 89; 18 of them fit in columns 60 to 77,
  // and the CR LF in 78 and 79 must survive.
  PlaceReportText(reportLine, std::string(30, 'x'), 60);
  std::string line(reinterpret_cast<const char*>(reportLine.Data()), 80);
  EXPECT_EQ(line.substr(60, 18), std::string(18, 'x'));
  EXPECT_EQ(line.substr(78), "\r\n");
}

// The side label follows the figure printed beside it: a balance that prints
// as 0.00 is settled, one too large for its places is still on its side.
TEST_F(ReportFrame, BalanceLabelsFollowThePrintedFigure) {
  // -0.004 and -0.01 lie on either side of the rounding to two decimals: the first prints as 0.00
  // and takes the debit label, the second keeps its minus. 1e20 has 21 digits before the point, so
  // asterisks fill all 17 places.
  struct Case {
    double balance;
    const char* label;
    const char* figure;
  } cases[] = {
      {0.0, "Дебет ", "0.00"},          {-0.0, "Дебет ", "0.00"},       {-1e-13, "Дебет ", "0.00"},
      {-0.004, "Дебет ", "0.00"},       {-0.01, "Кредит", "-0.01"},     {12.5, "Дебет ", "12.50"},
      {-1e20, "Кредит", "*****************"}, {1e20, "Дебет ", "*****************"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    EXPECT_EQ(U(BalanceLabel(c.balance)), c.label);
    std::string figure = Figure(c.balance);
    ASSERT_EQ(figure.size(), 17u);
    EXPECT_EQ(figure.substr(17 - std::strlen(c.figure)), c.figure);
  }
}

TEST_F(ReportFrame, AbortPutsBackOnlyTheScreenTheReportSaved) {
  // Each screen gets its own fill, so the one that comes back can be told apart: restoring the
  // dialog's save by mistake would show 0x1741 instead of 0x2742.
  ClearScreen(0x1741);
  SaveScreen();  // a dialog's own save
  ClearScreen(0x2742);
  Cells dialog = ScreenCells();
  ReportRun run;
  run.Abort();  // failed before the report saved anything
  EXPECT_EQ(ScreenSaveDepth(), 2);
  EXPECT_EQ(ScreenCells(), dialog);

  // Begin saves the screen on top of the dialog's save and turns the progress window on; Abort has
  // to undo both and clear ScreenSaved, so that a further Abort finds nothing to restore.
  run.Begin();
  EXPECT_TRUE(run.Files().ScreenSaved);
  EXPECT_EQ(ProgressEnabled(), 1);
  ClearScreen(0x3743);
  run.Abort();
  EXPECT_EQ(ProgressEnabled(), 0);
  EXPECT_EQ(ScreenSaveDepth(), 2);
  EXPECT_EQ(ScreenCells(), dialog);
  EXPECT_FALSE(run.Files().ScreenSaved);
  run.Abort();  // a second abort puts nothing back
  EXPECT_EQ(ScreenSaveDepth(), 2);
}

}  // namespace
}  // namespace debitor::test
