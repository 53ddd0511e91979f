// Choosing the printer from PRINTER.STP, with the print system's network
// printers played by the recording printer.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <strings.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "output/printing.h"
#include "output/viewer.h"
#include "support/machine.h"
#include "support/promised.h"

namespace debitor::test {
namespace {

class SelectPrinterTest : public MachineTest {};

constexpr uid_t kUnprivileged = 65534;  // nobody

// Root opens a read-only file for writing anyway: the choice is made in a
// child that owns the directory's files and has become an unprivileged
// user.  The printer's name it chose, or "cannot drop privileges".
std::string SelectAsUnprivileged(const char* fileName) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  std::error_code ec;
  std::filesystem::permissions(".", std::filesystem::perms::all, ec);
  const pid_t pid = fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    close(pipeFds[0]);
    alarm(30);
    for (const auto& e : std::filesystem::directory_iterator(".", ec))
      if (lchown(e.path().c_str(), kUnprivileged, kUnprivileged) != 0) _exit(3);
    if (setgroups(0, nullptr) != 0 || setresgid(kUnprivileged, kUnprivileged, kUnprivileged) != 0 ||
        setresuid(kUnprivileged, kUnprivileged, kUnprivileged) != 0)
      _exit(3);
    if (chmod(fileName, 0444) != 0) _exit(4);
    SetPrinterName("stale");
    SelectPrinter();
    const std::string chosen(PrinterName().data());
    _exit(write(pipeFds[1], chosen.data(), chosen.size()) == static_cast<ssize_t>(chosen.size()) ? 0 : 4);
  }
  close(pipeFds[1]);
  std::string chosen;
  char buffer[256];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) chosen.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
  if (WEXITSTATUS(status) == 3) return "cannot drop privileges";
  if (WEXITSTATUS(status) != 0) return "exit code " + std::to_string(WEXITSTATUS(status));
  return chosen;
}

struct SetupCase {
  const char* name;
  std::optional<std::string> setupFile;  // none: no PRINTER.STP
  bool readOnly;
  std::vector<std::string> networkPrinters;
  const char* expected;
  const char* fileName = "PRINTER.STP";  // the name the file has on disk
};

TEST_F(SelectPrinterTest, SetupFileChoosesBetweenLocalAndNetwork) {
  const SetupCase cases[] = {
      {"no set-up file", std::nullopt, false, {"office"}, "PRN"},
      {"Net with a network printer", std::string("Net"), false, {"office", "hall"}, "office"},
      {"Net and more bytes", std::string("Net printer please\r\n"), false, {"office"}, "office"},
      {"Net without a network printer", std::string("Net"), false, {}, "PRN"},
      {"NET in capitals", std::string("NET"), false, {"office"}, "PRN"},
      {"net in small letters", std::string("net"), false, {"office"}, "PRN"},
      {"two bytes", std::string("Ne"), false, {"office"}, "PRN"},
      {"empty file", std::string(""), false, {"office"}, "PRN"},
      {"read-only set-up file", std::string("Net"), true, {"office"}, "PRN"},
      // The name as the help writes it, and in any other letter case.
      {"printer.stp in small letters", std::string("Net"), false, {"office"}, "office", "printer.stp"},
      {"Printer.Stp in mixed case", std::string("Net"), false, {"office"}, "office", "Printer.Stp"},
      {"pRINTER.sTP", std::string("Net"), false, {"office"}, "office", "pRINTER.sTP"},
      {"printer.stp without Net", std::string("Ne"), false, {"office"}, "PRN", "printer.stp"},
  };
  bool unprivilegedRefused = false;
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (strcasecmp(entry.path().filename().c_str(), "PRINTER.STP") == 0) std::filesystem::remove(entry.path());
    machine.printer.networkPrinters = c.networkPrinters;
    if (c.setupFile) WriteFileBytes(c.fileName, *c.setupFile);
    if (c.readOnly && geteuid() == 0) {
      const std::string chosen = SelectAsUnprivileged(c.fileName);
      if (chosen == "cannot drop privileges") {
        unprivilegedRefused = true;
        continue;
      }
      EXPECT_EQ(chosen, c.expected);
      continue;
    }
    if (c.readOnly) chmod(c.fileName, 0444);
    SetPrinterName("stale");
    SelectPrinter();
    EXPECT_STREQ(PrinterName().data(), c.expected);
  }
  // Every other case has run and been checked.
  if (unprivilegedRefused)
    DEBITOR_SKIP_PROMISED("the read-only case did not run: running as root, and the child could not become uid " +
                          std::to_string(kUnprivileged));
}

// The set-up file's name is matched letter for letter, A-Z with a-z, in any
// locale: in a Turkish one the C library takes "i" and "I" for different
// letters, and printer.stp would be missed.
TEST_F(SelectPrinterTest, SetupFileNameInSmallLettersIsFoundInATurkishLocale) {
  char pattern[] = "/tmp/debitor-locale-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::string command = "localedef -i tr_TR -f UTF-8 " + folder + "/tr_TR.UTF-8 >/dev/null 2>&1";
  const bool built = std::system(command.c_str()) == 0;
  setenv("LOCPATH", folder.c_str(), 1);
  const bool loaded = built && setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
  if (loaded) {
    WriteFileBytes("printer.stp", "Net");
    machine.printer.networkPrinters = {"office"};
    SelectPrinter();
    EXPECT_STREQ(PrinterName().data(), "office");
  }
  setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  std::filesystem::remove_all(folder);
  if (!loaded) DEBITOR_SKIP_PROMISED("localedef could not build tr_TR.UTF-8 (is the locales package installed?)");
}

TEST_F(SelectPrinterTest, NetworkNameIsPaddedWithBlanksAfterItsNul) {
  WriteFileBytes("PRINTER.STP", "Net");
  machine.printer.networkPrinters = {"office"};
  SelectPrinter();
  EXPECT_EQ(std::string(PrinterName().data(), 7), std::string("office\0", 7));
  EXPECT_EQ(PrinterName()[127], ' ');

  // And the local name leaves nothing of it behind.
  std::filesystem::remove("PRINTER.STP");
  SelectPrinter();
  EXPECT_EQ(std::string(PrinterName().data(), 4), std::string("PRN\0", 4));
  EXPECT_EQ(PrinterName()[10], 0);
}

TEST_F(SelectPrinterTest, PrintingGoesToTheChosenDestination) {
  WriteFileBytes("PRINTER.STP", "Net");
  machine.printer.networkPrinters = {"office"};
  SelectPrinter();
  WriteFileBytes("R.TXT", "one\r\ntwo\r\n");
  term.Keys({keys::kRight, keys::kEnter, keys::kEsc});
  ViewTextFile("R.TXT", "R.TXT");
  ASSERT_EQ(machine.printer.Jobs().size(), 1u);
  EXPECT_EQ(machine.printer.Jobs()[0].destination, "office");
  EXPECT_EQ(machine.printer.Jobs()[0].bytes, "one\r\ntwo\r\n\x0C");
}

}  // namespace
}  // namespace debitor::test
