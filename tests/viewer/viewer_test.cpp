// The report viewer driven through the headless console: layout, scrolling,
// the buttons by key and by mouse, printing and the failure paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/screen.h"
#include "files/file_services.h"
#include "output/printing.h"
#include "output/viewer.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

using namespace debitor::keys;

// Lines of lineLen bytes ("L0000 ..." blank-filled, then CR LF).
std::string MakeLines(int count, int lineLen = 80) {
  std::string out;
  for (int k = 0; k < count; ++k) {
    char head[16];
    std::snprintf(head, sizeof head, "L%04d", k);
    std::string line(head);
    line.resize(static_cast<size_t>(lineLen - 2), '.');
    out += line + "\r\n";
  }
  return out;
}

// What the viewer shows at one wait for input.
struct Shown {
  int curRow = -1;       // the highlighted text row (attribute 0x2F at column 0)
  int topLine = -1;      // the line number shown on row 1
  int thumbRow = -1;     // the row of the thumb in column 79
  int currentButton = 0; // 1 exit, 2 print, 3 export (the red one); -1 for more than one
};

// Reads the state back from the screen cells alone, so it is only meaningful while the viewer is
// waiting for input; Snap arranges that. AttrAt, CharAt and CellAt take the column first, while
// RowText and ScreenText take the row first.
Shown Look() {
  Shown v;
  // The 'L' test keeps a row that merely has the same attribute from counting as the highlighted
  // line. If several rows matched, the lowest would win.
  for (int row = 1; row <= 23; ++row)
    if (AttrAt(0, row) == 0x2F && CharAt(0, row) == 'L') v.curRow = row;
  std::string first(RowText(1, 0, 10));
  // stoi stops at the first dot and reads decimal despite the leading zeros: "L0018....." gives
  // 18. topLine stays -1 when row 1 shows no numbered line.
  if (first[0] == 'L' && first[1] >= '0' && first[1] <= '9') v.topLine = std::stoi(first.substr(1));
  // Rows 1 and 23 of column 79 hold the arrows, so the thumb is looked for between them. A cell
  // has its attribute in the high byte and its character in the low one.
  for (int row = 2; row <= 22; ++row)
    if (CellAt(79, row) == (0x09 << 8 | 0xDB)) v.thumbRow = row;
  // First columns of the three buttons, each 14 cells wide: 38 to 51, 52 to 65, 66 to 79.
  const int buttonCols[] = {38, 52, 66};
  for (int b = 0; b < 3; ++b)
    if (AttrAt(buttonCols[b], 24) == 0x4F) v.currentButton = v.currentButton ? -1 : b + 1;
  return v;
}

// The script is queued on term first and plays while ViewTextFile runs, so each test writes its
// keys, clicks and snapshots before it calls ViewFile and checks the results after it returns.
class ViewerTest : public MachineTest {
 protected:
  // Runs the viewer on the file; the script must end the viewer.
  void ViewFile(const std::string& bytes) {
    WriteFileBytes("VIEW.TXT", bytes);
    ViewTextFile("VIEW.TXT", Cp("VIEW.TXT"));
  }
  // Records what the viewer shows at this point of the script.
  void Snap(Shown& into) {
    // The lambda runs later, inside ViewFile, and holds a reference: the Shown must outlive that
    // call. Snapping twice into one variable keeps only the later state.
    term.Action([&into] { into = Look(); });
  }
};

TEST_F(ViewerTest, DrawsTheLayoutAndPutsTheScreenBack) {
  // A pattern the viewer does not draw itself, so that a screen not put back shows up in the
  // comparison with before.
  ClearScreen(0x1F << 8 | 'x');
  Cells before = ScreenCells();
  // Filled in while the viewer is up and checked after it has closed, when its screen is already
  // gone.
  struct Checks {
    std::string title, help, exitButton, printButton, exportButton, row1, row5, row6;
    uint8_t titleAttr = 0, titleFill = 0, helpAttr = 0, helpFillAttr = 0, exitAttr = 0, printAttr = 0,
            exportAttr = 0;
    uint8_t row1Attr = 0, row2Attr = 0;
    uint16_t up = 0, down = 0, track = 0, background = 0;
  } c;
  term.Action([&c] {
    c.title = ScreenText(0, 0, 8);
    c.titleAttr = AttrAt(0, 0);
    // Zero stands for "no full block here", which then fails the check for colour 7 below.
    c.titleFill = CharAt(50, 0) == 0xDB ? AttrAt(50, 0) : 0;
    c.help = ScreenText(24, 1, 37);
    c.helpAttr = AttrAt(1, 24);
    c.helpFillAttr = AttrAt(0, 24);
    c.exitButton = ScreenText(24, 38, 14);
    c.printButton = ScreenText(24, 52, 14);
    c.exportButton = ScreenText(24, 66, 14);
    // The three attributes are taken at different edges: the first cell of the exit button, the
    // last cells of the other two.
    c.exitAttr = AttrAt(38, 24);
    c.printAttr = AttrAt(65, 24);
    c.exportAttr = AttrAt(79, 24);
    // Columns 0 to 78: the 78 characters of the line and one background cell before the scroll
    // bar.
    c.row1 = ScreenText(1, 0, 79);
    c.row1Attr = AttrAt(0, 1);
    c.row2Attr = AttrAt(0, 2);
    c.row5 = ScreenText(5, 0, 5);
    c.row6 = ScreenText(6, 0, 3);
    c.up = CellAt(79, 1);
    c.down = CellAt(79, 23);
    c.track = CellAt(79, 3);
    c.background = CellAt(10, 12);
  });
  term.Key(kEsc);
  ViewFile(MakeLines(5));

  EXPECT_EQ(c.title, "VIEW.TXT");
  EXPECT_EQ(c.titleAttr, 0x7F);
  // A full block covers its whole cell, so only the foreground half of the attribute can be seen
  // and is compared.
  EXPECT_EQ(c.titleFill & 0x0F, 0x07);
  EXPECT_EQ(c.help, " PgUP,PgDn,↑,↓ - Просмотр, ←→ - Меню ");
  EXPECT_EQ(c.helpAttr, 0x7F);
  EXPECT_EQ(c.helpFillAttr & 0x0F, 0x07);
  EXPECT_EQ(c.exitButton, "░   Выход    ░");
  EXPECT_EQ(c.printButton, "░   Печать   ░");
  EXPECT_EQ(c.exportButton, "░ F2 Экспорт ░");
  EXPECT_EQ(c.exitAttr, 0x4F);
  EXPECT_EQ(c.printAttr, 0x2F);
  EXPECT_EQ(c.exportAttr, 0x2F);
  // 78 characters of the line, then the scroll bar in column 79.
  EXPECT_EQ(c.row1, "L0000" + std::string(73, '.') + "▒");
  EXPECT_EQ(c.row1Attr, 0x2F);
  EXPECT_EQ(c.row2Attr, 0x1E);
  EXPECT_EQ(c.row5, "L0004");
  EXPECT_EQ(c.row6, "▒▒▒");
  EXPECT_EQ(c.up, 0x1F << 8 | 0x1E);
  EXPECT_EQ(c.down, 0x1F << 8 | 0x1F);
  EXPECT_EQ(c.track, 0x71 << 8 | 0xB0);
  EXPECT_EQ(c.background, 0x78 << 8 | 0xB1);
  EXPECT_EQ(ScreenCells(), before);
  EXPECT_EQ(ScreenSaveDepth(), 1);
  EXPECT_EQ(ReportHandle(), kNoFile);
}

// One key script and where it must end. curRow is a screen row from 1 to 23, topLine a line number
// from 0, so the highlighted line is topLine + curRow - 1: End on 100 lines gives 77 + 23 - 1 =
// 99, the last one.
struct ScrollCase {
  const char* name;
  int lines;
  std::vector<KeyStroke> keys;
  int curRow;
  int topLine;
};

class ViewerScrollTest : public ViewerTest, public ::testing::WithParamInterface<ScrollCase> {};

// Nests to build longer scripts: Repeat(kPgDn, 20, Repeat(kUp, 25)) is 20 PgDn followed by 25 Up.
std::vector<KeyStroke> Repeat(KeyStroke k, int n, std::vector<KeyStroke> then = {}) {
  std::vector<KeyStroke> v(static_cast<size_t>(n), k);
  v.insert(v.end(), then.begin(), then.end());
  return v;
}

TEST_P(ViewerScrollTest, MovesTheHighlightAndScrollsWithinLimits) {
  const ScrollCase& sc = GetParam();
  for (const KeyStroke& k : sc.keys) term.Key(k);
  Shown seen;
  Snap(seen);
  term.Key(kEsc);
  ViewFile(MakeLines(sc.lines));
  EXPECT_EQ(seen.curRow, sc.curRow);
  EXPECT_EQ(seen.topLine, sc.topLine);
}

// The highlight moves first, and the text scrolls only once it is at the edge. For 25 Downs over
// 30 lines, 22 bring it to row 23 and the other 3 scroll, so the top line is 3. The top line goes
// no further than the line count less 23, which is 77 for 100 lines. The last argument turns the
// name into part of the test's name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, ViewerScrollTest,
    ::testing::Values(
        ScrollCase{"ShortFileDownStopsOnLastRow", 5, Repeat(kDown, 7), 5, 0},
        ScrollCase{"ShortFilePgDnStopsOnLastRow", 5, {kPgDn}, 5, 0},
        ScrollCase{"UpAtTheStartStays", 100, {kUp, kPgUp}, 1, 0},
        ScrollCase{"PgDnMovesTenLinesNotAScreen", 100, {kPgDn}, 11, 0},
        ScrollCase{"PgDnOnTheLastRowScrollsTen", 100, Repeat(kDown, 22, {kPgDn}), 23, 10},
        ScrollCase{"LastLineReachableIs99", 100, Repeat(kPgDn, 20), 23, 77},
        ScrollCase{"DownScrollsOneAtATime", 30, Repeat(kDown, 25), 23, 3},
        ScrollCase{"UpFromTheBottomMovesTheHighlightFirst", 100, Repeat(kPgDn, 20, {kPgUp}), 13, 77},
        ScrollCase{"UpOnRowOneScrollsBack", 100, Repeat(kPgDn, 20, Repeat(kUp, 25)), 1, 74},
        ScrollCase{"TabOnTheLastRowWrapsWithoutScrolling", 5, Repeat(kDown, 4, {kTab}), 1, 0},
        ScrollCase{"TabKeepsTheTopLine", 30, Repeat(kDown, 25, {kTab, kTab}), 2, 3},
        ScrollCase{"TabWrapsOnAFullScreen", 30, Repeat(kTab, 23), 1, 0},
        ScrollCase{"EndShowsTheLastPageOnItsLastLine", 100, {kEnd}, 23, 77},
        ScrollCase{"EndOnAShortFileGoesToItsLastLine", 5, {kEnd}, 5, 0},
        ScrollCase{"HomeShowsTheFirstPageOnItsFirstLine", 100, Repeat(kPgDn, 5, {kHome}), 1, 0},
        ScrollCase{"HomeAfterEnd", 100, {kEnd, kUp, kHome}, 1, 0},
        ScrollCase{"UpAfterEndScrollsNothing", 100, {kEnd, kUp}, 22, 77},
        ScrollCase{"OtherKeysDoNothing", 30, {keys::Typed('a'), kF1, kInsert}, 1, 0}),
    [](const ::testing::TestParamInfo<ScrollCase>& instance) { return std::string(instance.param.name); });

TEST_F(ViewerTest, ThumbRunsFromRowTwoToRowTwentyTwo) {
  Shown start, middle, end, single;
  Snap(start);
  term.Keys({kPgDn, kPgDn, kPgDn, kPgDn});  // highlight on line 41 of 100
  Snap(middle);
  for (int i = 0; i < 10; ++i) term.Key(kPgDn);
  Snap(end);
  term.Key(kEsc);
  ViewFile(MakeLines(100));
  EXPECT_EQ(start.thumbRow, 2);
  EXPECT_EQ(middle.curRow, 23);
  EXPECT_EQ(middle.topLine, 18);
  // Integer division: 41 * 20 / 100 is 8, so the thumb is on row 10.
  EXPECT_EQ(middle.thumbRow, 2 + (18 + 23) * 20 / 100);
  EXPECT_EQ(end.thumbRow, 22);

  Snap(single);
  term.Key(kEsc);
  ViewFile(MakeLines(1));
  // A single line keeps the thumb at the top, where the proportion used above would give 2 + 1 *
  // 20 / 1 = 22.
  EXPECT_EQ(single.thumbRow, 2);
  EXPECT_EQ(single.curRow, 1);
}

TEST_F(ViewerTest, LeavesByEnterOnExitAndByEsc) {
  // Exit is the current button when the viewer opens, so Enter alone leaves. No steps left means
  // the viewer took the whole script and did not close early.
  term.Key(kEnter);
  ViewFile(MakeLines(3));
  EXPECT_EQ(term.StepsLeft(), 0u);
  term.Keys({kRight, kLeft, kEnter});
  ViewFile(MakeLines(3));
  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_TRUE(machine.printer.Jobs().empty());
}

TEST_F(ViewerTest, FirstClickHighlightsASecondPressesTheButton) {
  Shown afterPrintClick, afterExitClick;
  // Column 65 is the last cell of the print button. The click only selects it, which is why no
  // print job may exist at the end.
  term.Click(65, 24);
  Snap(afterPrintClick);
  term.Click(41, 24);
  Snap(afterExitClick);
  term.Click(51, 24);  // the last cell of the exit button
  ViewFile(MakeLines(3));
  EXPECT_EQ(afterPrintClick.currentButton, 2);
  EXPECT_EQ(afterExitClick.currentButton, 1);
  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_TRUE(machine.printer.Jobs().empty());
}

TEST_F(ViewerTest, RightButtonAndClicksBesideTheButtonsDoNothing) {
  Shown seen;
  term.Click(41, 24, 2);   // right button on exit
  term.Click(41, 24, 3);   // both buttons
  term.Click(37, 24);      // on the key line, beside the exit button
  term.Click(79, 23, 2);   // right button on the down arrow
  Snap(seen);
  term.Key(kEsc);
  ViewFile(MakeLines(50));
  EXPECT_EQ(seen.currentButton, 1);
  EXPECT_EQ(seen.curRow, 1);
  EXPECT_EQ(seen.topLine, 0);
}

TEST_F(ViewerTest, ScrollBarClicks) {
  Shown down, up, pageDown, onThumb, pageUp;
  term.Click(79, 23);
  term.Click(79, 23);
  Snap(down);
  term.Click(79, 1);
  Snap(up);
  // Row 3 is highlighted by the clicks on the arrows: two down, one up leaves row 2, and this page
  // down moves it ten lines to row 12.
  term.Click(79, 20);  // below the thumb (row 2)
  Snap(pageDown);
  // Works out to row 4, as 12 * 20 / 100 is 2. A click there must change nothing.
  term.Click(79, static_cast<uint16_t>(2 + (0 + 12) * 20 / 100));  // the thumb itself
  Snap(onThumb);
  term.Keys({kPgDn, kPgDn, kPgDn});  // highlight row 23, top 19: thumb on row 2 + 42*20/100 = 10
  term.Click(79, 3);                  // above the thumb
  Snap(pageUp);
  term.Key(kEsc);
  ViewFile(MakeLines(100));
  EXPECT_EQ(down.curRow, 3);
  EXPECT_EQ(up.curRow, 2);
  EXPECT_EQ(pageDown.curRow, 12);
  EXPECT_EQ(onThumb.curRow, 12);
  EXPECT_EQ(onThumb.topLine, 0);
  EXPECT_EQ(pageUp.curRow, 13);
  EXPECT_EQ(pageUp.topLine, 19);
}

TEST_F(ViewerTest, PrintButtonPrintsTheWholeFileAndStaysOpen) {
  // The last line has no CR LF: it is not shown but it is printed.
  std::string bytes = MakeLines(3, 20) + "TAIL";
  Shown seen;
  std::string row4;
  term.Action([&] { row4 = ScreenText(4, 0, 4); });
  term.Keys({kRight, kEnter});
  Snap(seen);
  term.Click(61, 24);  // the print button is current: one click prints again
  term.Key(kEsc);
  ViewFile(bytes);
  // Row 4 is where the unfinished last line would be, and it shows background.
  EXPECT_EQ(row4, "▒▒▒▒");
  ASSERT_EQ(machine.printer.Jobs().size(), 2u);
  for (const auto& job : machine.printer.Jobs()) {
    EXPECT_EQ(job.destination, "PRN");
    // The printout is the file byte for byte, TAIL included, with a form feed added after it.
    EXPECT_EQ(job.bytes, bytes + "\x0C");
    EXPECT_TRUE(job.completed);
  }
  EXPECT_EQ(seen.currentButton, 2);
  EXPECT_EQ(seen.curRow, 1);
  EXPECT_EQ(ReadFileBytes("VIEW.TXT"), bytes);
}

TEST_F(ViewerTest, PrinterFailureShowsTheMessageAndTheViewerStays) {
  struct Case {
    bool failOpen;
    int failWriteAt;
    bool failClose;
  };
  for (Case c : {Case{true, 0, false}, Case{false, 2, false}, Case{false, 0, true}}) {
    // A fresh printer for each case, so that neither the jobs nor the fault of the case before
    // carry over.
    machine.printer = RecordingPrinter{};
    machine.printer.failOpen = c.failOpen;
    machine.printer.failWriteAt = c.failWriteAt;
    machine.printer.failClose = c.failClose;
    std::string message;
    Shown after;
    term.Keys({kRight, kEnter});
    term.Action([&] { message = ScreenText(10, 25, 31); });
    term.Key(kEnter);  // closes the message
    Snap(after);
    term.Key(kEsc);
    ViewFile(MakeLines(4));
    EXPECT_EQ(message, "Ошибка печатающего устройства !");
    EXPECT_EQ(after.curRow, 1);
    EXPECT_EQ(after.currentButton, 2);
    EXPECT_EQ(term.StepsLeft(), 0u);
    // Only when the printer could be opened is a job expected, and it must not count as completed.
    if (!c.failOpen) {
      ASSERT_EQ(machine.printer.Jobs().size(), 1u);
      EXPECT_FALSE(machine.printer.Jobs()[0].completed);
    }
  }
}

TEST_F(ViewerTest, UnreadableFilesGiveTheReadError) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file at all
    long failReadAt;    // 0: no fault
  };
  // The -1 is no fault: it only tells the empty file, which is created, from the missing one, as
  // both have empty bytes. In the second case the line feed is byte 121, one past the bytes
  // probed. Read 3 is the second line, after the probe and the first line.
  const Case cases[] = {
      {"missing file", "", 0},
      {"no line feed in the first 120 bytes", std::string(119, 'x') + "\r\n" + MakeLines(3), 0},
      {"empty file", std::string(), -1},
      {"the first read fails", MakeLines(5), 1},
      {"a line read fails while drawing", MakeLines(5), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFileFaults();
    std::remove("VIEW.TXT");
    if (!c.bytes.empty() || c.failReadAt < 0) WriteFileBytes("VIEW.TXT", c.bytes);
    if (c.failReadAt > 0) FileFaults().failReadAt = c.failReadAt;
    Cells before = ScreenCells();
    std::string message;
    term.Action([&] { message = ScreenText(10, 25, 23); });
    term.Key(kEnter);
    // Called directly because ViewFile would write the file and spoil the missing-file case.
    ViewTextFile("VIEW.TXT", "T");
    EXPECT_EQ(message, "Ошибка чтения с диска !");
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_EQ(ScreenCells(), before);
    EXPECT_EQ(ReportHandle(), kNoFile);
  }
}

TEST_F(ViewerTest, ReadFailureAfterAKeyClosesTheViewer) {
  // Reads: the first 120 bytes, then 5 lines; the redraw after Down fails.
  FileFaults().failReadAt = 7;
  std::string message;
  term.Key(kDown);
  term.Action([&] { message = ScreenText(10, 25, 23); });
  // Closes the message. No Esc follows, since the viewer must end by itself after the failure.
  term.Key(kEnter);
  ViewFile(MakeLines(5));
  EXPECT_EQ(message, "Ошибка чтения с диска !");
  EXPECT_EQ(term.StepsLeft(), 0u);
}

TEST_F(ViewerTest, LineLengthComesFromTheFirstLineFeed) {
  // Lines of 120 bytes (118 characters) are not clipped at column 79: each
  // runs on into the next row, and the next line is drawn over it.
  std::string row1, row3, row4;
  term.Action([&] {
    row1 = ScreenText(1, 0, 5);
    row3 = ScreenText(3, 0, 5);
    row4 = ScreenText(4, 0, 39);
  });
  term.Key(kEsc);
  ViewFile(MakeLines(3, 120));
  EXPECT_EQ(row1, "L0000");
  EXPECT_EQ(row3, "L0002");
  EXPECT_EQ(row4, std::string(38, '.') + "▒");

  // A file shorter than the 120 probed bytes is still viewed.
  Shown small;
  Snap(small);
  term.Key(kPgDn);
  // Replaces the first snapshot; PgDn stops on the last of the four lines, in a file of 48 bytes.
  Snap(small);
  term.Key(kEsc);
  ViewFile(MakeLines(4, 12));
  EXPECT_EQ(small.curRow, 4);
}

TEST_F(ViewerTest, ViewsAFileOfAnySizeReadingOnlyTheShownLines) {
  // 100,000 lines: every redraw reads the 23 shown lines and no more.
  std::string bytes = MakeLines(100000, 40);
  WriteFileBytes("BIG.TXT", bytes);
  long readsBefore = 0, readsAfter = 0;
  Shown end;
  // Taken after the first drawing, so the difference counts only the redraw for one Down.
  term.Action([&] { readsBefore = FileFaults().reads; });
  term.Key(kDown);
  term.Action([&] { readsAfter = FileFaults().reads; });
  // Ten lines a press: about 10,000 presses reach the last line, and any beyond that change
  // nothing.
  for (int i = 0; i < 10001; ++i) term.Key(kPgDn);
  Snap(end);
  term.Key(kEsc);
  ViewTextFile("BIG.TXT", "BIG.TXT");
  EXPECT_EQ(readsAfter - readsBefore, 23);
  EXPECT_EQ(end.topLine, 100000 - 23);
  EXPECT_EQ(end.thumbRow, 22);
}

TEST_F(ViewerTest, PrintTextFileCopiesFromTheCurrentPosition) {
  std::string bytes;
  // Steps of 7 run through all 256 byte values, control characters included, so a copy that
  // treated one of them specially would differ.
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i * 7));
  WriteFileBytes("DATA.BIN", bytes);
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "DATA.BIN"));
  FileSeek(h, 100);
  EXPECT_TRUE(PrintTextFile(h, 80));
  ASSERT_EQ(machine.printer.Jobs().size(), 1u);
  EXPECT_EQ(machine.printer.Jobs()[0].bytes, bytes.substr(100) + "\x0C");

  // A read that fails in the middle is a failed printout, not a short one.
  FileSeek(h, 0);
  // The read counter runs on from the first printout, so the fault is set relative to it: the
  // third read from here fails.
  FileFaults().failReadAt = FileFaults().reads + 3;
  EXPECT_FALSE(PrintTextFile(h, 80));
  ASSERT_EQ(machine.printer.Jobs().size(), 2u);
  EXPECT_TRUE(machine.printer.Jobs()[1].aborted);
  EXPECT_FALSE(machine.printer.Jobs()[1].completed);
  FileClose(h);
}

}  // namespace
}  // namespace debitor::test
