// Printing end to end through a private CUPS server: raw jobs reach the
// default queue or the network queue byte for byte, a queue that takes PDF
// gets the PDF of the shown file, the operator picks the printer and the
// copies from the print system's list, and every way printing can fail says
// why.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "files/file_services.h"
#include "help/help.h"
#include "output/printing.h"
#include "console/screen.h"
#include "output/viewer.h"
#include "platform/cups_printer.h"
#include "support/cups_server.h"
#include "support/promised.h"
#include "support/poppler.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

using namespace debitor::keys;
using Steady = std::chrono::steady_clock;

long long MsSince(Steady::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - t).count();
}

TEST(CupsDeviceUri, NetworkSchemes) {
  struct Case {
    const char* uri;
    bool network;
  };
  const Case cases[] = {
      {"ipp://printer.local/ipp/print", true}, {"ipps://h/p", true}, {"http://h:631/p", true},
      {"https://h/p", true}, {"socket://10.0.0.5:9100", true}, {"lpd://h/queue", true},
      {"smb://server/printer", true}, {"dnssd://Printer._ipp._tcp.local/", true}, {"IPP://H/P", true},
      {"usb://HP/LaserJet", false}, {"parallel:/dev/lp0", false}, {"serial:/dev/ttyS0", false},
      {"file:///tmp/out", false}, {"ippusb://x", false}, {"socket", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CupsPrinter::IsNetworkUri(c.uri), c.network) << c.uri;
}

// Installs the printer in the platform, the rest of the machine kept.
void UsePrinter(Printer* printer) {
  Platform platform = Plat();
  platform.printer = printer;
  SetPlatform(platform);
}

// The bytes a file queue wrote, once its job has come out: the print is done
// for the program when the server holds the job, which then goes through
// the printer in its own time.  Waits until the output ends as `last` says
// (a form feed: a raw job; "%%EOF\n": a PDF), at most 30 s.
std::string OutputWhenDone(const std::filesystem::path& output, std::string_view last = "\x0C") {
  Steady::time_point start = Steady::now();
  std::string bytes;
  for (;;) {
    bytes = ReadFileBytes(output.string());
    if ((bytes.size() >= last.size() && bytes.compare(bytes.size() - last.size(), last.size(), last) == 0) ||
        MsSince(start) > 30000)
      return bytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

class CupsPrintTest : public MachineTest {
 protected:
  void SetUp() override {
    if (CupsServer::Daemon().empty()) DEBITOR_SKIP_PROMISED("cupsd is not installed: printing through CUPS not tested");
    ASSERT_TRUE(sink.Ok());
    std::string net = "socket://127.0.0.1:" + std::to_string(sink.Port());
    ASSERT_TRUE(server.Start({
        {"anet", net, false, false},  // a network printer that refuses jobs
        {"local", "file:out-local", true, true},
        {"net", net, true, false},
        {"pdf", "file:out-pdf", true, false, QueueDriver::Pdf},
        {"zdead", "socket://127.0.0.1:" + std::to_string(DeadPort()), true, false},
    })) << server.Error();
    UsePrinter(&cups);
  }

  std::string LocalOutput() { return OutputWhenDone(server.FileOutput("out-local")); }

  // Prints the file through the viewer's print button and the keys given to
  // the printer window (Enter alone: the printer it shows current); gives
  // the text where the message box shows its line (the reason printing
  // failed, or the file's text).
  std::string PrintFromViewer(const std::string& name, bool expectError,
                              std::initializer_list<KeyStroke> windowKeys = {kEnter}) {
    std::string message;
    term.Keys({kRight, kEnter});
    for (KeyStroke k : windowKeys) term.Key(k);
    term.Action([&] { message = ScreenText(10, 25, 31); });
    if (expectError) term.Key(kEnter);  // closes the message; the viewer stays
    term.Key(kEsc);
    ViewTextFile(name, name);
    EXPECT_EQ(term.StepsLeft(), 0u);
    return message;
  }
  static constexpr const char* kPrinterError = "Ошибка печатающего устройства !";
  // The message's text as it starts the message line (the window's own
  // fill follows it).
  static std::string Line(std::string message, const char* text) {
    return message.rfind(text, 0) == 0 ? text : message;
  }

  ByteSink sink;
  CupsServer server;
  CupsPrinter cups;
};

TEST_F(CupsPrintTest, HelpPrintsOnTheDefaultQueueThroughTheProgramsPrinter) {
  CupsPrinter programs;  // what the program installs: a CUPS printer as it comes
  UsePrinter(&programs);
  SelectPrinter();
  EXPECT_STREQ(PrinterName().data(), "PRN");
  Steady::time_point pressed;
  long long elapsed = -1;
  term.Keys({kRight, kEnter});  // the printer window, the default queue current
  term.Action([&] { pressed = Steady::now(); });
  term.Key(kEnter);
  term.Action([&] { elapsed = MsSince(pressed); });
  term.Key(kEsc);
  ShowHelp();
  EXPECT_EQ(term.StepsLeft(), 0u);
  std::string help = ReadFileBytes("SELLSMEN.HLP");
  ASSERT_EQ(help.size(), 11200u);
  EXPECT_EQ(LocalOutput(), help + "\x0C");
  EXPECT_TRUE(sink.Received().empty());
  ASSERT_GE(elapsed, 0);
  std::printf("[  FIGURE  ] help file: Enter in the printer window to the job taken by the server: %lld ms\n", elapsed);
  RecordProperty("help_print_ms", std::to_string(elapsed));
}

TEST_F(CupsPrintTest, NetReachesTheFirstNetworkQueueThatAcceptsJobs) {
  WriteFileBytes("PRINTER.STP", "Net");
  SelectPrinter();
  EXPECT_STREQ(PrinterName().data(), "net");

  // Every byte value, CP866 and controls included, in blocks of one line.
  std::string bytes;
  for (int round = 0; round < 40; ++round)
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  WriteFileBytes("ALL.BIN", bytes);
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "ALL.BIN"));
  EXPECT_TRUE(PrintTextFile(h, 80));
  FileClose(h);
  ASSERT_TRUE(sink.WaitFor(1, 5000));
  ASSERT_EQ(sink.Received().size(), 1u);
  EXPECT_EQ(sink.Received()[0], bytes + "\x0C");
  EXPECT_FALSE(std::filesystem::exists(server.FileOutput("out-local")));
}

TEST_F(CupsPrintTest, NetInCapitalsPrintsOnTheDefaultQueue) {
  WriteFileBytes("PRINTER.STP", "NET");
  SelectPrinter();
  EXPECT_STREQ(PrinterName().data(), "PRN");
  std::string report = "\xE1\xE3\xAC\xAC\xA0  1.00\r\n\xA8\xE2\xAE\xA3  2.00\r\nno end";
  WriteFileBytes("SELL_REP.TXT", report);
  EXPECT_NE(PrintFromViewer("SELL_REP.TXT", false), kPrinterError);
  EXPECT_EQ(LocalOutput(), report + "\x0C");
  EXPECT_TRUE(sink.Received().empty());
}

TEST_F(CupsPrintTest, AServerThatDoesNotAnswerIsSaidSo) {
  server.Stop();
  WriteFileBytes("PRINTER.STP", "Net");
  SelectPrinter();  // nothing to ask: silently the local printer
  EXPECT_STREQ(PrinterName().data(), "PRN");
  WriteFileBytes("R.TXT", "line\r\n");
  EXPECT_EQ(Line(PrintFromViewer("R.TXT", true, {}), "Нет связи с сервером печати"), "Нет связи с сервером печати");
  EXPECT_EQ(ReadFileBytes("R.TXT"), "line\r\n");
}

// A queue that takes no jobs, chosen in the window, and a printer name the
// print system does not know: each says what is wrong, and nothing is sent.
TEST_F(CupsPrintTest, AStoppedQueueOrAnUnknownPrinterIsSaidSo) {
  WriteFileBytes("R.TXT", "line\r\n");
  // The list: local (the default), anet, net, pdf, zdead.
  EXPECT_EQ(Line(PrintFromViewer("R.TXT", true, {kDown, kEnter}), "Очередь принтера остановлена"),
            "Очередь принтера остановлена");
  SetPrinterName("nosuch");
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "R.TXT"));
  EXPECT_EQ(PrintFile(h, 80, PrintRequest{}), PrintOutcome::NoSuchPrinter);
  FileClose(h);
  EXPECT_EQ(PrintOutcomeText(PrintOutcome::NoSuchPrinter), "Принтер не найден");
  EXPECT_TRUE(sink.Received().empty());
  EXPECT_FALSE(std::filesystem::exists(server.FileOutput("out-local")));
}

// The window lists every destination, the default first and current; Esc
// leaves it and prints nothing.
TEST_F(CupsPrintTest, ThePrinterWindowListsTheDestinationsDefaultFirst) {
  WriteFileBytes("R.TXT", "line\r\n");
  std::vector<std::string> rows;
  int currentRow = -1;
  term.Keys({kRight, kEnter});
  term.Action([&] {
    for (int row = 6; row <= 10; ++row) {
      rows.push_back(ScreenText(row, 18, 44));
      if (AttrAt(30, row) == 0x2F) currentRow = row;
    }
  });
  term.Keys({kEsc, kEsc});
  ViewTextFile("R.TXT", "R.TXT");
  EXPECT_EQ(term.StepsLeft(), 0u);
  ASSERT_EQ(rows.size(), 5u);
  const char* names[] = {"local (по умолчанию)", "anet", "net", "pdf", "zdead"};
  for (size_t i = 0; i < 5; ++i) {
    std::string want = std::string("│ ") + names[i] + " ";
    EXPECT_EQ(rows[i].rfind(want, 0), 0u) << "[" << rows[i] << "]";
  }
  EXPECT_EQ(currentRow, 6) << "the default is current";
  EXPECT_EQ(ScreenText(5, 18, 44).find("Печать: выбор принтера") != std::string::npos, false)
      << "the window is gone after Esc";
  EXPECT_FALSE(std::filesystem::exists(server.FileOutput("out-local")));
  EXPECT_TRUE(ActiveJobStates("local").empty());
}

// A queue whose driver takes PDF gets the PDF of the shown file, with the
// copies asked of the print system; the raw queue beside it gets the bytes
// and a form feed once for each copy.
TEST_F(CupsPrintTest, APdfQueueGetsThePdfAndARawQueueTheBytesEachCopyWhole) {
  if (!PopplerInstalled()) DEBITOR_SKIP_PROMISED("poppler-utils is not installed: the PDF is not read back");
  std::string report;
  for (int i = 1; i <= 100; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %4d %s", Cp("│ Покупатель").c_str(), i, Cp("│ 1 234.56 │").c_str());
    report += std::string(line) + std::string(78 - std::strlen(line) < 78 ? 78 - std::strlen(line) : 0, ' ') +
              "\r\n";
  }
  WriteFileBytes("ALL_SELL.TXT", report);
  // pdf is the fourth: Down three times; then 2 copies.
  EXPECT_EQ(PrintFromViewer("ALL_SELL.TXT", false, {kDown, kDown, kDown, KeyStroke{'2', 0x03}, kEnter}).find("Ошибка"),
            std::string::npos);
  std::string pdf = OutputWhenDone(server.FileOutput("out-pdf"), "%%EOF\n");
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u) << "the queue got no PDF";
  const std::string path = server.FileOutput("out-pdf").string();
  EXPECT_EQ(PdfInfoField(path, "Pages"), "2");
  EXPECT_EQ(PdfInfoField(path, "Title"), "ALL_SELL.TXT");
  std::vector<std::string> lines;
  for (size_t at = 0; at < report.size(); at += 80) {
    std::string utf8 = Cp866ToUtf8(report.substr(at, 78));
    while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
    lines.push_back(utf8);
  }
  std::vector<std::vector<std::string>> pages = PdfTextPages(path);
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::string> got = pages[0];
  got.insert(got.end(), pages[1].begin(), pages[1].end());
  EXPECT_EQ(got, lines);
  EXPECT_EQ(LastJobCopies("pdf"), 2);
  EXPECT_FALSE(std::filesystem::exists(server.FileOutput("out-local")));

  // The raw default queue, 3 copies: the bytes and a form feed three times.
  PrintFromViewer("ALL_SELL.TXT", false, {KeyStroke{'3', 0x04}, kEnter});
  const std::string once = report + "\x0C";
  Steady::time_point start = Steady::now();
  std::string raw;
  while ((raw = ReadFileBytes(server.FileOutput("out-local").string())).size() < 3 * once.size() &&
         MsSince(start) < 30000)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(raw, once + once + once);
}

// A print system without any printer: the operator is told that none is
// set up.
TEST_F(MachineTest, NoPrinterSetUpIsSaidSo) {
  if (CupsServer::Daemon().empty()) DEBITOR_SKIP_PROMISED("cupsd is not installed: printing through CUPS not tested");
  CupsServer server;
  ASSERT_TRUE(server.Start({})) << server.Error();
  CupsPrinter cups;
  UsePrinter(&cups);
  SelectPrinter();
  WriteFileBytes("R.TXT", "line\r\n");
  std::string message;
  term.Keys({kRight, kEnter});
  term.Action([&] { message = ScreenText(10, 25, 19); });
  term.Keys({kEnter, kEsc});
  ViewTextFile("R.TXT", "R.TXT");
  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_EQ(message, "Принтер не настроен");
  UsePrinter(&machine.printer);
}

// A job the server has taken whole is printed as far as the program is
// concerned, however long it then waits for its printer: on a stopped
// printer (as on a shared one busy with other jobs) it stays queued, no
// error is shown, the viewer answers at once, and the job comes out when the
// printer is started again.
TEST_F(CupsPrintTest, APrintToAStoppedPrinterStaysQueuedAndShowsNoError) {
  SetPrinterName("local");
  ASSERT_TRUE(SetPrinterStopped("local", true)) << cupsLastErrorString();
  std::string report;
  for (int i = 0; i < 30; ++i) report += std::string(78, 'x') + "\r\n";
  WriteFileBytes("ALL_SELL.TXT", report);
  Steady::time_point pressed;
  long long elapsed = -1;
  std::string message;
  term.Keys({kRight, kEnter});  // the printer window: local is current
  term.Action([&] { pressed = Steady::now(); });
  term.Key(kEnter);
  term.Action([&] {
    elapsed = MsSince(pressed);
    message = ScreenText(10, 25, 31);
  });
  term.Key(kEsc);
  ViewTextFile("ALL_SELL.TXT", "ALL_SELL.TXT");
  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_NE(message, kPrinterError);
  ASSERT_GE(elapsed, 0);
  EXPECT_LT(elapsed, 2000) << "the viewer waited for the printer";
  EXPECT_EQ(ActiveJobStates("local"), std::vector<int>{IPP_JSTATE_PENDING});

  ASSERT_TRUE(SetPrinterStopped("local", false)) << cupsLastErrorString();
  EXPECT_EQ(OutputWhenDone(server.FileOutput("out-local")), report + "\x0C");
}

// A file that cannot be read to its end is no printout: its job is
// cancelled, even on a stopped printer where it would otherwise wait.
TEST_F(CupsPrintTest, AFileThatCannotBeReadToItsEndCancelsItsJob) {
  ASSERT_TRUE(SetPrinterStopped("local", true)) << cupsLastErrorString();
  SetPrinterName("local");
  WriteFileBytes("R.TXT", std::string(600, 'r'));
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "R.TXT"));
  FileFaults().failReadAt = FileFaults().reads + 3;
  EXPECT_FALSE(PrintTextFile(h, 100));
  FileClose(h);
  ResetFileFaults();
  EXPECT_TRUE(ActiveJobStates("local").empty());
}

// A network printer that does not answer: the server has the job and keeps
// trying; the print is done for the program, and the job is not cancelled.
TEST_F(CupsPrintTest, AJobForAPrinterThatDoesNotAnswerIsLeftToTheServer) {
  SetPrinterName("zdead");
  WriteFileBytes("R.TXT", "line\r\n");
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "R.TXT"));
  Steady::time_point start = Steady::now();
  EXPECT_TRUE(PrintTextFile(h, 6));
  long long ms = MsSince(start);
  FileClose(h);
  EXPECT_LT(ms, 2000);
  EXPECT_EQ(ActiveJobStates("zdead").size(), 1u);
  EXPECT_EQ(cups.LastQueue(), "zdead");
}

// A server that keeps no job history forgets a job as soon as it has gone
// through its printer: that is a finished job, not one still waiting.
TEST_F(MachineTest, AServerWithoutJobHistoryStillReportsThePrintoutDone) {
  if (CupsServer::Daemon().empty()) DEBITOR_SKIP_PROMISED("cupsd is not installed: printing through CUPS not tested");
  CupsServer server;
  ASSERT_TRUE(server.Start({{"local", "file:out-local", true, true}}, "PreserveJobHistory No\n")) << server.Error();
  CupsPrinter cups;
  UsePrinter(&cups);
  SelectPrinter();
  WriteFileBytes("R.TXT", "line one\r\nline two\r\n");
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "R.TXT"));
  Steady::time_point start = Steady::now();
  EXPECT_TRUE(PrintTextFile(h, 10));
  long long ms = MsSince(start);
  FileClose(h);
  EXPECT_LT(ms, 5000);
  EXPECT_EQ(OutputWhenDone(server.FileOutput("out-local")), "line one\r\nline two\r\n\x0C");
  UsePrinter(&machine.printer);
}

}  // namespace
}  // namespace debitor::test
