// Printing end to end through a private CUPS server: raw jobs reach the
// default queue or the network queue byte for byte, and every way the
// printer can fail gives the printer error.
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
#include "output/viewer.h"
#include "platform/cups_printer.h"
#include "printing/cups_server.h"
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
// the printer in its own time.  Waits until the output holds a form feed at
// its end, at most 30 s.
std::string OutputWhenDone(const std::filesystem::path& output) {
  Steady::time_point start = Steady::now();
  std::string bytes;
  for (;;) {
    bytes = ReadFileBytes(output.string());
    if ((!bytes.empty() && bytes.back() == '\x0C') || MsSince(start) > 30000) return bytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

class CupsPrintTest : public MachineTest {
 protected:
  void SetUp() override {
    if (CupsServer::Daemon().empty()) GTEST_SKIP() << "cupsd is not installed: printing through CUPS not tested";
    ASSERT_TRUE(sink.Ok());
    std::string net = "socket://127.0.0.1:" + std::to_string(sink.Port());
    ASSERT_TRUE(server.Start({
        {"anet", net, false, false},  // a network printer that refuses jobs
        {"local", "file:out-local", true, true},
        {"net", net, true, false},
        {"zdead", "socket://127.0.0.1:" + std::to_string(DeadPort()), true, false},
    })) << server.Error();
    UsePrinter(&cups);
  }

  std::string LocalOutput() { return OutputWhenDone(server.FileOutput("out-local")); }

  // Prints the file through the viewer's print button; gives the text where
  // the message box shows its line (the printer error, or the file's text).
  std::string PrintFromViewer(const std::string& name, bool expectError) {
    std::string message;
    term.Keys({kRight, kEnter});
    term.Action([&] { message = ScreenText(10, 25, 31); });
    if (expectError) term.Key(kEnter);  // closes the message; the viewer stays
    term.Key(kEsc);
    ViewTextFile(name, name);
    EXPECT_EQ(term.StepsLeft(), 0u);
    return message;
  }
  static constexpr const char* kPrinterError = "Ошибка печатающего устройства !";

  ByteSink sink;
  CupsServer server;
  CupsPrinter cups;
};

TEST_F(CupsPrintTest, HelpPrintsOnTheDefaultQueueThroughTheProgramsPrinter) {
  CupsPrinter programs;  // what the program installs: a CUPS printer as it comes
  UsePrinter(&programs);
  SelectPrinter();
  EXPECT_STREQ(PrinterName.data(), "PRN");
  Steady::time_point pressed;
  long long elapsed = -1;
  term.Key(kRight);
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
  std::printf("[  FIGURE  ] help file: Enter on the print button to the job taken by the server: %lld ms\n", elapsed);
  RecordProperty("help_print_ms", std::to_string(elapsed));
}

TEST_F(CupsPrintTest, NetReachesTheFirstNetworkQueueThatAcceptsJobs) {
  WriteFileBytes("PRINTER.STP", "Net");
  SelectPrinter();
  EXPECT_STREQ(PrinterName.data(), "net");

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
  EXPECT_STREQ(PrinterName.data(), "PRN");
  std::string report = "\xE1\xE3\xAC\xAC\xA0  1.00\r\n\xA8\xE2\xAE\xA3  2.00\r\nno end";
  WriteFileBytes("SELL_REP.TXT", report);
  EXPECT_NE(PrintFromViewer("SELL_REP.TXT", false), kPrinterError);
  EXPECT_EQ(LocalOutput(), report + "\x0C");
  EXPECT_TRUE(sink.Received().empty());
}

TEST_F(CupsPrintTest, StoppedServerGivesThePrinterError) {
  server.Stop();
  WriteFileBytes("PRINTER.STP", "Net");
  SelectPrinter();  // nothing to ask: silently the local printer
  EXPECT_STREQ(PrinterName.data(), "PRN");
  WriteFileBytes("R.TXT", "line\r\n");
  EXPECT_EQ(PrintFromViewer("R.TXT", true), kPrinterError);
  EXPECT_EQ(ReadFileBytes("R.TXT"), "line\r\n");
}

TEST_F(CupsPrintTest, MissingOrRefusingDestinationGivesThePrinterError) {
  WriteFileBytes("R.TXT", "line\r\n");
  for (const char* name : {"nosuch", "anet"}) {
    SCOPED_TRACE(name);
    std::strcpy(PrinterName.data(), name);
    EXPECT_EQ(PrintFromViewer("R.TXT", true), kPrinterError);
  }
  EXPECT_TRUE(sink.Received().empty());
}

// Stops or starts a queue's printer, as cupsdisable and cupsenable do; the
// queue keeps accepting jobs.
bool SetPrinterStopped(const char* queue, bool stopped) {
  ipp_t* request = ippNewRequest(stopped ? IPP_OP_PAUSE_PRINTER : IPP_OP_RESUME_PRINTER);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", queue);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
  return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

// The states of the queue's jobs that have not ended.
std::vector<int> ActiveJobStates(const char* queue) {
  cups_job_t* jobs = nullptr;
  int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ACTIVE);
  std::vector<int> states;
  for (int i = 0; i < count; ++i) states.push_back(jobs[i].state);
  cupsFreeJobs(count, jobs);
  return states;
}

// A job the server has taken whole is printed as far as the program is
// concerned, however long it then waits for its printer: on a stopped
// printer (as on a shared one busy with other jobs) it stays queued, no
// error is shown, the viewer answers at once, and the job comes out when the
// printer is started again.
TEST_F(CupsPrintTest, APrintToAStoppedPrinterStaysQueuedAndShowsNoError) {
  std::strcpy(PrinterName.data(), "local");
  ASSERT_TRUE(SetPrinterStopped("local", true)) << cupsLastErrorString();
  std::string report;
  for (int i = 0; i < 30; ++i) report += std::string(78, 'x') + "\r\n";
  WriteFileBytes("ALL_SELL.TXT", report);
  Steady::time_point pressed;
  long long elapsed = -1;
  std::string message;
  term.Key(kRight);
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
  std::strcpy(PrinterName.data(), "local");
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
  std::strcpy(PrinterName.data(), "zdead");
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
  if (CupsServer::Daemon().empty()) GTEST_SKIP() << "cupsd is not installed: printing through CUPS not tested";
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
