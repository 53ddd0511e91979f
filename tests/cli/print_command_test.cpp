// debitor print through a private CUPS server: a file and a report printed
// by the real program, a PDF to the queue that takes PDF and the bytes and
// a form feed to a raw queue, the copies, PRINTER.STP's choice, and the
// reason on standard error when printing cannot be done.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixture.h"
#include "support/cups_server.h"
#include "support/promised.h"
#include "support/poppler.h"

namespace debitor::test {
namespace {

// The output of a file queue once it ends as `last` says, at most 30 s.
std::string WaitForOutput(const std::filesystem::path& path, const std::string& last, size_t atLeast = 1) {
  auto start = std::chrono::steady_clock::now();
  std::string bytes;
  for (;;) {
    // The whole file is read anew on each round, since the printing goes on in another process
    // after the command has returned.
    bytes = ReadFileBytes(path.string());
    // The ending alone does not prove that a job of several copies is complete: the first copy
    // already ends in a form feed. atLeast holds the wait until all the bytes are there. The size
    // is compared with last.size() before the subtraction, which would otherwise wrap round.
    bool ends = bytes.size() >= atLeast && bytes.size() >= last.size() &&
                bytes.compare(bytes.size() - last.size(), last.size(), last) == 0;
    // On a timeout the bytes read so far are returned, so the caller's comparison fails and shows
    // them.
    if (ends || std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) return bytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Each test gets a server of its own with four queues: a stopped one, the default one, one that
// sends to the socket of sink, and one that takes PDF.
class PrintCommand : public CliTest {
 protected:
  void SetUp() override {
    if (CupsServer::Daemon().empty()) DEBITOR_SKIP_PROMISED("cupsd is not installed: printing through CUPS not tested");
    ASSERT_TRUE(sink.Ok());
    // The sink has to be listening before the server starts, because its port becomes part of the
    // net queue's address.
    std::string net = "socket://127.0.0.1:" + std::to_string(sink.Port());
    // The first flag is false for the queue that is to be stopped, and the second is true for the
    // default one. A print without --printer therefore goes to "local" as long as no PRINTER.STP
    // says otherwise.
    ASSERT_TRUE(server.Start({
        {"closed", "file:out-closed", false, false},
        {"local", "file:out-local", true, true},
        {"net", net, true, false},
        {"pdf", "file:out-pdf", true, false, QueueDriver::Pdf},
    })) << server.Error();
  }
  // Members are destroyed in reverse order, so the server goes first and the sink it prints to
  // outlives it.
  ByteSink sink;
  CupsServer server;
};

std::string Text(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    std::string line = Cp("│ Покупатель ") + std::to_string(i) + Cp(" │ Ёлка │");
    // The text is CP866, one byte to a character, so every line is padded to 78 columns and takes
    // 80 bytes with its CR and LF. Text(100) is thus 8000 bytes, and its first line is substr(0,
    // 78).
    line.resize(78, ' ');
    text += line + "\r\n";
  }
  return text;
}

TEST_F(PrintCommand, AFileGoesRawToTheDefaultQueueAndAsAPdfToThePdfQueue) {
  const std::string text = Text(100);
  WriteFileBytes((dir / "R.TXT").string(), text);
  CliResult raw = Run({"print", "R.TXT", "--copies", "2"});
  ASSERT_EQ(raw.code, 0) << raw.err;
  EXPECT_EQ(raw.out, "");
  // Two copies of 8000 bytes, each with its form feed, make 16002 bytes; a shorter file is not yet
  // the whole job.
  EXPECT_EQ(WaitForOutput(server.FileOutput("out-local"), "\x0C", 2 * (text.size() + 1)),
            text + "\x0C" + text + "\x0C");

  CliResult pdf = Run({"print", (dir / "R.TXT").string(), "--printer", "pdf", "--copies", "3"});
  ASSERT_EQ(pdf.code, 0) << pdf.err;
  std::string bytes = WaitForOutput(server.FileOutput("out-pdf"), "%%EOF\n");
  ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u);
  // The raw queue's copies are seen in the bytes themselves; here the number is read from the job.
  EXPECT_EQ(LastJobCopies("pdf"), 3);
  // The checks above need no poppler, so they have been made by the time the test is skipped here.
  if (!PopplerInstalled()) DEBITOR_SKIP_PROMISED("poppler-utils is not installed: the PDF is not read back");
  const std::string path = server.FileOutput("out-pdf").string();
  // 100 lines at 64 to a page are 64 and 36, hence two pages.
  EXPECT_EQ(PdfInfoField(path, "Pages"), "2");
  // The file was named with its full path, yet the title is the file name alone.
  EXPECT_EQ(PdfInfoField(path, "Title"), "R.TXT");
  std::vector<std::vector<std::string>> pages = PdfTextPages(path);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), 64u);
  // The source line still has its padding, while the line read back has lost its trailing blanks,
  // so the expected text is cut to the length of the latter.
  EXPECT_EQ(pages[0][0], Cp866ToUtf8(text.substr(0, 78)).substr(0, pages[0][0].size()));
  EXPECT_EQ(pages[1].back().rfind("│ Покупатель 100 │ Ёлка │", 0), 0u) << pages[1].back();
}

TEST_F(PrintCommand, AReportIsPrintedAsItsTxtAnswerAndPrinterStpKeepsItsMeaning) {
  Book("salesmen.dic", CliField("Петров", 15) + CliField("Сидоров", 15));
  Book("SELL1.BAS", CliRecord("01.02.26", "N-1", "Петров", "Гвозди", "100.00") +
                        CliRecord("02.02.26", "N-2", "Сидоров", "Гвозди", "250.50"));
  Book("SELL2.BAS", CliRecord("03.02.26", "P-1", "Петров", "Наличные", "40.00"));
  CliResult txt = Run({"report", "all-customers", "--from", "01.01.2026", "--to", "31.12.2026"});
  ASSERT_EQ(txt.code, 0) << txt.err;
  ASSERT_FALSE(txt.out.empty());
  CliResult printed = Run({"print", "report", "all-customers", "--from", "01.01.2026", "--to", "31.12.2026"});
  ASSERT_EQ(printed.code, 0) << printed.err;
  // The printed bytes are the command's txt answer with one form feed after it and nothing else.
  EXPECT_EQ(WaitForOutput(server.FileOutput("out-local"), "\x0C"), txt.out + "\x0C");

  // "Net" in the data directory's set-up file (in the help's small
  // letters): the first network printer.
  WriteFileBytes((data / "printer.stp").string(), "Net");
  // No --printer is given, so the choice is left to the set-up file just written.
  CliResult customer = Run({"print", "report", "customer", "Петров", "--full"});
  ASSERT_EQ(customer.code, 0) << customer.err;
  CliResult customerTxt = Run({"report", "customer", "Петров", "--full"});
  // A fatal check: at(0) below must not be reached when nothing has arrived.
  ASSERT_TRUE(sink.WaitFor(1, 30000));
  EXPECT_EQ(sink.Received().at(0), customerTxt.out + "\x0C");
}

TEST_F(PrintCommand, WhyPrintingCannotBeDoneIsSaidOnStandardError) {
  WriteFileBytes((dir / "R.TXT").string(), Text(3));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // Extra environment for the run. Just the "no server" case has one: it points CUPS_SERVER at a
    // socket that does not exist in the test's directory.
    std::vector<std::string> env;
    // In this table 2 stands for a command line that is refused, and 1 for a print that was
    // understood but could not be done.
    int code;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"a stopped queue", {"print", "R.TXT", "--printer", "closed"}, {}, 1,
       "debitor: Очередь принтера остановлена\n"},
      {"no such printer", {"print", "R.TXT", "--printer", "nosuch"}, {}, 1, "debitor: Принтер не найден\n"},
      {"no server", {"print", "R.TXT"}, {"CUPS_SERVER=" + (dir / "no-server.sock").string()}, 1,
       "debitor: Нет связи с сервером печати\n"},
      {"no such file", {"print", "MISSING.TXT"}, {}, 1, "debitor: cannot open MISSING.TXT: no such file or directory\n"},
      {"no copies", {"print", "R.TXT", "--copies", "0"}, {}, 2,
       "debitor: --copies takes a number from 1 to 999, not '0'\n"},
      {"too many copies", {"print", "R.TXT", "--copies", "1000"}, {}, 2,
       "debitor: --copies takes a number from 1 to 999, not '1000'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliOptions options;
    options.env = c.env;
    CliResult r = Run(c.args, options);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  // The queues' files were never made, so no refused command left a job behind, not even those
  // with a wrong number of copies, which name no printer and would have gone to the default queue.
  EXPECT_FALSE(std::filesystem::exists(server.FileOutput("out-local")));
  EXPECT_FALSE(std::filesystem::exists(server.FileOutput("out-closed")));
}

// Built on CliTest and not on PrintCommand, whose SetUp creates queues: this case needs a server
// that runs but has none.
TEST_F(CliTest, NoPrinterSetUpIsSaidOnStandardError) {
  if (CupsServer::Daemon().empty()) DEBITOR_SKIP_PROMISED("cupsd is not installed: printing through CUPS not tested");
  CupsServer empty;
  ASSERT_TRUE(empty.Start({})) << empty.Error();
  WriteFileBytes((dir / "R.TXT").string(), "line\r\n");
  CliResult r = Run({"print", "R.TXT"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "debitor: Принтер не настроен\n");
}

}  // namespace
}  // namespace debitor::test
