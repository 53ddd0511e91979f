// The command line as a script meets it: the dates it takes, the refusals
// (exit code and the one line on standard error), --help.
#include <gtest/gtest.h>

#include "cli/command_date.h"
#include "cli_fixture.h"

namespace debitor::test {
namespace {

// Each text goes through ParseCommandDate and the whole optional is compared, so one check covers
// both the parts of an accepted date and the refusal of a bad one. EXPECT_EQ lets the other rows
// run after a failure, and the text is printed to name the row.
TEST(CommandDate, TheThreeFormsAndTheCalendar) {
  struct Case {
    const char* text;
    // nullopt means the text must be refused. The century is chosen before the calendar is
    // checked: "29.02.00" becomes 2000, a leap year, and passes, while "29.02.90" becomes 1990 and
    // is refused.
    std::optional<CommandDate> date;
  } cases[] = {
      {"05.03.2026", CommandDate{2026, 3, 5}},
      {"2026-03-05", CommandDate{2026, 3, 5}},
      {"05.03.26", CommandDate{2026, 3, 5}},
      {"31.12.89", CommandDate{2089, 12, 31}},  // below 90: 20YY
      {"01.01.90", CommandDate{1990, 1, 1}},    // 90 and above: 19YY
      {"29.02.2024", CommandDate{2024, 2, 29}},
      {"29.02.00", CommandDate{2000, 2, 29}},  // 2000 is a leap year
      {"2028-02-29", CommandDate{2028, 2, 29}},
      {"29.02.2023", std::nullopt},
      {"29.02.1900", std::nullopt},  // not a leap year
      {"29.02.90", std::nullopt},
      {"31.04.2026", std::nullopt},
      {"00.01.2026", std::nullopt},
      {"01.13.2026", std::nullopt},
      {"2026-3-5", std::nullopt},
      {"5.3.2026", std::nullopt},
      {"05.03.026", std::nullopt},
      {"05-03-2026", std::nullopt},
      {"2026/03/05", std::nullopt},
      {"05.03.2O26", std::nullopt},
      {"", std::nullopt},
      {"0000-01-01", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCommandDate(c.text), c.date) << c.text;
}

class Refusals : public CliTest {};

// The whole table runs against one directory, so no refusal may change what the next one meets.
TEST_F(Refusals, EachIsItsCodeAndOneLine) {
  Book("SELL1.BAS", CliRecord("01.02.24", "N1", "Иванов", "Товар", "10.00"));
  // A directory under the book's name cannot be read as a file even by root, so this case does not
  // depend on who runs the tests.
  std::filesystem::create_directory(data / "SELL2.BAS");  // a book that cannot be read
  WriteFileBytes((dir / "plain").string(), "x");
  // Not a file an answer may take the place of.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
  // The one expected line that does not begin with "debitor: ".
  const std::string usage =
      "usage: debitor [--help | --version] | debitor [--data DIR] COMMAND ... (debitor --help lists the commands)";
  struct Case {
    // The --data that Run puts in front is why a row with its own "--data /x" is the second one
    // and is refused as given twice.
    std::vector<std::string> args;  // after --data DIR, unless `plain`
    // 2 when the words of the command line are wrong, 1 when they are understood but a directory,
    // a book or the output cannot be used.
    int code;
    std::string line;
    bool plain = false;
  } cases[] = {
      {{"bogus"}, 2, usage},
      {{"export"}, 2, "debitor: export needs one of sales|payments|customers|goods|payment-forms"},
      {{"export", "bogus"}, 2, "debitor: unknown command 'export bogus' (debitor --help lists the commands)"},
      {{"export", "sales", "--bogus"}, 2, "debitor: unknown option '--bogus' for export"},
      {{"export", "sales", "--from", "01.01.2024"}, 2, "debitor: unknown option '--from' for export"},
      {{"export", "sales", "--format", "pdfx"}, 2, "debitor: unknown format 'pdfx'"},
      {{"export", "sales", "--format=CSV"}, 2, "debitor: unknown format 'CSV'"},
      {{"export", "sales", "--format"}, 2, "debitor: --format needs F"},
      {{"export", "sales", "--format", "csv", "--format", "csv"}, 2, "debitor: --format is given twice"},
      {{"export", "sales", "extra"}, 2, "debitor: unexpected argument 'extra' for export"},
      {{"export", "sales", "--output"}, 2, "debitor: --output needs FILE"},
      {{"--data", "/x", "export", "sales"}, 2, "debitor: --data is given twice"},
      {{"--data"}, 2, "debitor: --data needs a directory", true},
      {{"--data", "/no/such/dir", "export", "sales"}, 1, "debitor: no such data directory: /no/such/dir", true},
      {{"--data", "plain", "export", "sales"}, 1, "debitor: the data directory plain is not a directory", true},
      {{"export", "payments"}, 1, "debitor: cannot read SELL2.BAS in " + data.string()},
      {{"export", "sales", "--output", "books/SELL1.BAS"}, 1,
       "debitor: the output " + (data / "SELL1.BAS").string() + " is a file of the books in the data directory"},
      {{"export", "sales", "--output", "books/sell2.bas.UNDO"}, 1,
       "debitor: the output " + (data / "sell2.bas.UNDO").string() + " is a file of the books in the data directory"},
      {{"export", "sales", "--output", "books"}, 1, "debitor: the output " + data.string() + " is a directory"},
      {{"export", "sales", "--output", "pipe"}, 1, "debitor: the output " + (dir / "pipe").string() + " is not a regular file"},
  };
  // Taken after the set-up and compared once after the loop: a write by any row shows there, even
  // in a row whose message was right.
  const auto before = DirectoryState(data);
  for (const Case& c : cases) {
    CliResult r = c.plain ? RunPlain(c.args) : Run(c.args);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(r.code, c.code) << shown;
    // The whole of standard error is compared, so a second line or a missing newline fails as
    // well.
    EXPECT_EQ(r.err, c.line + "\n") << shown;
    EXPECT_EQ(r.out, "") << shown;
  }
  EXPECT_EQ(DirectoryState(data), before);
  // lstat looks at the name itself. The pipe must still be one: an answer renamed onto that name
  // would have left a regular file.
  struct stat pipe {};
  EXPECT_EQ(lstat((dir / "pipe").c_str(), &pipe), 0);
  EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
  EXPECT_FALSE(std::filesystem::exists(dir / ".pipe.new"));
}

// The help shows an option a command needs without brackets; the command
// still takes it, and refuses to run without it.
TEST_F(Refusals, AnOptionACommandNeedsIsShownAsNeeded) {
  CliResult help = RunPlain({"--help"});
  ASSERT_EQ(help.code, 0) << help.err;
  // The newline in the searched text pins the end of the help line, so nothing may follow --to
  // DIR.
  EXPECT_NE(help.out.find("debitor [--data DIR] backup restore NAME --to DIR\n"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("[--to DIR]"), std::string::npos) << help.out;
  // Both runs name the same absent snapshot, so the option alone makes the difference: without it
  // the command line is refused with 2, with it the command gets as far as the snapshot and fails
  // with 1.
  CliResult without = Run({"backup", "restore", "nosuch"});
  EXPECT_EQ(without.code, 2);
  EXPECT_EQ(without.err, "debitor: backup restore needs --to DIR\n");
  CliResult with = Run({"backup", "restore", "nosuch", "--to", (dir / "into").string()});
  EXPECT_EQ(with.code, 1) << with.err;  // taken: no such snapshot
}

}  // namespace
}  // namespace debitor::test
