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
    cups.SetCompletionTimeoutMs(10000);
    UsePrinter(&cups);
  }

  std::string LocalOutput() { return ReadFileBytes(server.FileOutput("out-local").string()); }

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
  std::printf("[  FIGURE  ] help file: Enter on the print button to job completed: %lld ms\n", elapsed);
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

TEST_F(CupsPrintTest, PrinterThatDoesNotAnswerTimesOutAndTheJobIsCancelled) {
  cups.SetCompletionTimeoutMs(1500);
  std::strcpy(PrinterName.data(), "zdead");
  WriteFileBytes("R.TXT", "line\r\n");
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "R.TXT"));
  Steady::time_point start = Steady::now();
  EXPECT_FALSE(PrintTextFile(h, 6));
  long long ms = MsSince(start);
  FileClose(h);
  EXPECT_GE(ms, 1400);
  EXPECT_LT(ms, 8000);
  cups_job_t* jobs = nullptr;
  int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "zdead", 0, CUPS_WHICHJOBS_ACTIVE);
  cupsFreeJobs(active, jobs);
  EXPECT_EQ(active, 0);
  EXPECT_EQ(cups.LastQueue(), "zdead");
}

// A server that keeps no job history forgets a job as soon as it has gone
// through its printer: that is a finished job, not one still waiting.
TEST_F(MachineTest, AServerWithoutJobHistoryStillReportsThePrintoutDone) {
  if (CupsServer::Daemon().empty()) GTEST_SKIP() << "cupsd is not installed: printing through CUPS not tested";
  CupsServer server;
  ASSERT_TRUE(server.Start({{"local", "file:out-local", true, true}}, "PreserveJobHistory No\n")) << server.Error();
  CupsPrinter cups;
  cups.SetCompletionTimeoutMs(6000);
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
  EXPECT_EQ(ReadFileBytes(server.FileOutput("out-local").string()), "line one\r\nline two\r\n\x0C");
  UsePrinter(&machine.printer);
}

}  // namespace
}  // namespace debitor::test
