// The print button through the headless console and the recording printer:
// which printer and how many copies the operator chooses in the window, what
// each kind of destination is sent, and the line that says why printing
// cannot be done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "output/printing.h"
#include "output/viewer.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

using namespace debitor::keys;

constexpr const char* kReport = "one\r\ntwo\r\n";

class PrintWindowTest : public MachineTest {
 protected:
  PrintWindowTest() {
    WriteFileBytes("R.TXT", kReport);
    machine.printer.destinations = {{"office", true}, {"hall", false}, {"cellar", false}};
    SelectPrinter();  // no set-up file: the default printer
  }
  // Presses the print button, plays the keys in the window, leaves the
  // viewer with Esc (after closing a message with Enter when one is
  // expected); gives the message line's first cells.
  std::string Print(std::initializer_list<KeyStroke> windowKeys, bool message = false) {
    std::string line;
    term.Keys({kRight, kEnter});
    for (KeyStroke k : windowKeys) term.Key(k);
    term.Action([&] { line = ScreenText(10, 25, 28); });
    if (message) term.Key(kEnter);
    term.Key(kEsc);
    ViewTextFile("R.TXT", "R.TXT");
    EXPECT_EQ(term.StepsLeft(), 0u);
    return line;
  }
  static KeyStroke Digit(char d) { return KeyStroke{static_cast<uint8_t>(d), 0}; }
};

TEST_F(PrintWindowTest, TheWindowChoosesThePrinterAndTheCopies) {
  struct Case {
    const char* name;
    std::vector<KeyStroke> keys;
    const char* destination;  // nullptr: nothing printed
    int copies;
  };
  const std::vector<Case> cases = {
      {"Enter: the default, one copy", {kEnter}, "office", 1},
      {"Down: the next", {kDown, kEnter}, "hall", 1},
      {"Down past the last stays there", {kDown, kDown, kDown, kDown, kEnter}, "cellar", 1},
      {"Up from the first stays there", {kUp, kEnter}, "office", 1},
      {"PgDn: the last, PgUp: the first", {kPgDn, kEnter}, "cellar", 1},
      {"PgDn then PgUp", {kPgDn, kPgUp, kEnter}, "office", 1},
      {"a digit replaces the 1", {Digit('3'), kEnter}, "office", 3},
      {"digits after it add to it", {Digit('1'), Digit('2'), kEnter}, "office", 12},
      {"at most three digits", {Digit('9'), Digit('9'), Digit('9'), Digit('9'), kEnter}, "office", 999},
      {"Backspace takes the last digit back", {Digit('4'), Digit('5'), kBackspace, kEnter}, "office", 4},
      {"nothing left: one copy", {kBackspace, kEnter}, "office", 1},
      {"a leading 0 is not taken", {Digit('0'), Digit('2'), kEnter}, "office", 2},
      {"Esc: nothing printed", {kDown, Digit('5'), kEsc}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine.printer.Clear();
    term.Keys({kRight, kEnter});
    for (KeyStroke k : c.keys) term.Key(k);
    term.Key(kEsc);
    ViewTextFile("R.TXT", "R.TXT");
    EXPECT_EQ(term.StepsLeft(), 0u);
    if (!c.destination) {
      EXPECT_TRUE(machine.printer.Jobs().empty());
      continue;
    }
    ASSERT_EQ(machine.printer.Jobs().size(), 1u);
    const RecordingPrinter::Job& job = machine.printer.Jobs()[0];
    EXPECT_EQ(job.destination, c.destination);
    EXPECT_TRUE(job.completed);
    EXPECT_EQ(job.format, JobFormat::Raw);
    // A raw queue gets every copy itself: the bytes and a form feed each.
    std::string expected;
    for (int i = 0; i < c.copies; ++i) expected += std::string(kReport) + "\x0C";
    EXPECT_EQ(job.bytes, expected);
  }
}

TEST_F(PrintWindowTest, APressOnARowMakesItCurrentAndASecondPrintsThere) {
  term.Keys({kRight, kEnter});
  term.Click(30, 8);  // the third row: cellar
  term.Click(30, 8);
  term.Key(kEsc);
  ViewTextFile("R.TXT", "R.TXT");
  EXPECT_EQ(term.StepsLeft(), 0u);
  ASSERT_EQ(machine.printer.Jobs().size(), 1u);
  EXPECT_EQ(machine.printer.Jobs()[0].destination, "cellar");
}

TEST_F(PrintWindowTest, ThePrinterOfTheSetupFileIsCurrentAtFirst) {
  WriteFileBytes("PRINTER.STP", "Net");
  machine.printer.networkPrinters = {"hall"};
  SelectPrinter();
  Print({kEnter});
  ASSERT_EQ(machine.printer.Jobs().size(), 1u);
  EXPECT_EQ(machine.printer.Jobs()[0].destination, "hall");
}

TEST_F(PrintWindowTest, OneDestinationPrintsAtOnceOnIt) {
  machine.printer.destinations = {{"office", true}};
  Print({});
  ASSERT_EQ(machine.printer.Jobs().size(), 1u);
  EXPECT_EQ(machine.printer.Jobs()[0].destination, "PRN");  // the default, as the print system names it
  EXPECT_EQ(machine.printer.Jobs()[0].bytes, std::string(kReport) + "\x0C");
}

// A destination that takes PDF gets the PDF of the file, the copies asked of
// the print system, and the viewer's title as its name.
TEST_F(PrintWindowTest, APdfDestinationGetsThePdfWithItsCopies) {
  machine.printer.pdfDestinations = {"hall"};
  Print({kDown, Digit('2'), kEnter});
  ASSERT_EQ(machine.printer.Jobs().size(), 1u);
  const RecordingPrinter::Job& job = machine.printer.Jobs()[0];
  EXPECT_EQ(job.format, JobFormat::Pdf);
  EXPECT_EQ(job.copies, 2);
  EXPECT_EQ(job.title, "R.TXT");
  EXPECT_EQ(job.bytes.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(job.bytes.find("%%EOF"), job.bytes.size() - 6) << "one PDF, ending once";
  EXPECT_TRUE(job.completed);

  // A report names its printout by itself and its period.
  machine.printer.Clear();
  term.Keys({kRight, kEnter, kDown, kEnter, kEsc});
  ViewTextFile("R.TXT", "R.TXT", nullptr, Cp("Полный отчет по покупателям, Даты от 01.01.2026 до 31.12.2026"));
  ASSERT_EQ(machine.printer.Jobs().size(), 1u);
  EXPECT_EQ(machine.printer.Jobs()[0].title, "Полный отчет по покупателям, Даты от 01.01.2026 до 31.12.2026");
}

TEST_F(PrintWindowTest, WhyPrintingCannotBeDoneIsSaid) {
  struct Case {
    const char* name;
    void (*set)(RecordingPrinter&);
    std::vector<KeyStroke> keys;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no printer set up", [](RecordingPrinter& p) { p.destinations.clear(); p.noPrinter = true; }, {},
       "Принтер не настроен"},
      {"the server does not answer", [](RecordingPrinter& p) { p.unreachable = true; }, {},
       "Нет связи с сервером печати"},
      {"the queue is stopped", [](RecordingPrinter& p) { p.stoppedDestinations = {"hall"}; }, {kDown, kEnter},
       "Очередь принтера остановлена"},
      {"the printer refuses the job", [](RecordingPrinter& p) { p.failOpen = true; }, {kEnter},
       "Ошибка печатающего устройства !"},
      {"a write fails", [](RecordingPrinter& p) { p.failWriteAt = 1; }, {kEnter},
       "Ошибка печатающего устройства !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPrinter fresh;
    fresh.destinations = {{"office", true}, {"hall", false}};
    c.set(fresh);
    machine.printer = fresh;
    std::string line;
    term.Keys({kRight, kEnter});
    for (KeyStroke k : c.keys) term.Key(k);
    term.Action([&] { line = ScreenText(10, 25, 31); });
    term.Keys({kEnter, kEsc});
    ViewTextFile("R.TXT", "R.TXT");
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_EQ(line.rfind(c.message, 0), 0u) << line;
    for (const RecordingPrinter::Job& job : machine.printer.Jobs()) EXPECT_FALSE(job.completed);
  }
}

}  // namespace
}  // namespace debitor::test
