// Choosing the printer from PRINTER.STP, with the print system's network
// printers played by the recording printer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "output/printing.h"
#include "output/viewer.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

class SelectPrinterTest : public MachineTest {};

struct SetupCase {
  const char* name;
  std::optional<std::string> setupFile;  // none: no PRINTER.STP
  bool readOnly;
  std::vector<std::string> networkPrinters;
  const char* expected;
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
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.readOnly && geteuid() == 0) {
      std::printf("[ SKIPPED CASE ] %s: root opens read-only files for writing\n", c.name);
      continue;
    }
    std::filesystem::remove("PRINTER.STP");
    if (c.setupFile) {
      WriteFileBytes("PRINTER.STP", *c.setupFile);
      if (c.readOnly) chmod("PRINTER.STP", 0444);
    }
    machine.printer.networkPrinters = c.networkPrinters;
    std::strcpy(PrinterName.data(), "stale");
    SelectPrinter();
    EXPECT_STREQ(PrinterName.data(), c.expected);
  }
}

TEST_F(SelectPrinterTest, NetworkNameIsPaddedWithBlanksAfterItsNul) {
  WriteFileBytes("PRINTER.STP", "Net");
  machine.printer.networkPrinters = {"office"};
  SelectPrinter();
  EXPECT_EQ(std::string(PrinterName.data(), 7), std::string("office\0", 7));
  EXPECT_EQ(PrinterName[127], ' ');

  // And the local name leaves nothing of it behind.
  std::filesystem::remove("PRINTER.STP");
  SelectPrinter();
  EXPECT_EQ(std::string(PrinterName.data(), 4), std::string("PRN\0", 4));
  EXPECT_EQ(PrinterName[10], 0);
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
