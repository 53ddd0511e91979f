// The help file: its bytes, its rewriting, and the write failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/cp866.h"
#include "console/screen.h"
#include "files/file_services.h"
#include "help/help.h"
#include "help/help_text.h"
#include "support/machine.h"

namespace debitor::test {
namespace {

using namespace debitor::keys;

class HelpTest : public MachineTest {};

std::string Line(const std::string& file, int k) { return file.substr(static_cast<size_t>(k) * 80, 80); }

// Builds a whole line in the file's code page: the text laid over 78 blanks, then the line end.
std::string Expected(int indent, const std::string& utf8) {
  std::string line(78, ' ');
  std::string text = Cp(utf8);
  // Replaces as many blanks as the text has bytes, so the line keeps its 78 as long as indent and
  // text fit in them.
  line.replace(static_cast<size_t>(indent), text.size(), text);
  return line + "\r\n";
}

TEST_F(HelpTest, WritesOneHundredFortyLinesOfEightyBytesAndShowsThem) {
  std::string title, row1, row2;
  // Queued before ShowHelp and run while the viewer is open; the Esc after it closes the viewer.
  // In the other order there would be no help left to look at.
  term.Action([&] {
    title = ScreenText(0, 0, 13);
    row1 = ScreenText(1, 0, 40);
    row2 = ScreenText(2, 0, 78);
  });
  term.Key(kEsc);
  ShowHelp();
  EXPECT_EQ(title, "SELLSMEN.HLP█");  // the rest of the bar is light grey
  EXPECT_EQ(row1, "        1. Описание работы в программе  ");
  EXPECT_EQ(row2, std::string(78, ' '));

  std::string file = ReadFileBytes("SELLSMEN.HLP");
  // 140 lines of 80 bytes.
  ASSERT_EQ(file.size(), 11200u);
  for (int k = 0; k < 140; ++k) {
    std::string line = Line(file, k);
    EXPECT_EQ(line.substr(78), "\r\n") << "line " << k + 1;
    // The length 3 is given because the set includes a zero byte, at which a plain C string would
    // end. Finding the first of the three at 78 shows there is none within the text.
    EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), 78u) << "line " << k + 1;
  }
  EXPECT_EQ(Line(file, 0), Expected(8, "1. Описание работы в программе"));
  EXPECT_EQ(Line(file, 1), Expected(0, ""));
  EXPECT_EQ(Line(file, 2), Expected(4, "Данная программа предназначена для учета товарных операций с внеш-"));
  EXPECT_EQ(Line(file, 3), Expected(0, "ними субъектами расчетов: покупателями, заказчиками, подрядчиками,"));
  EXPECT_EQ(Line(file, 34), Expected(8, "отбора (кнопка \"маска\")."));
  EXPECT_EQ(Line(file, 80), Expected(0, "\"Добавить\" этого меню. При введении новой записи выполняется контроль на"));
  EXPECT_EQ(Line(file, 102), Expected(8, "3. Системные требования и пояснения для программистов."));
  EXPECT_EQ(Line(file, 135), Expected(0, "тремя байтами в начале: \"Net\"."));
  EXPECT_EQ(Line(file, 139), Expected(0, ""));
  // The closing note: indent 4, then 0, within 77 characters.
  EXPECT_EQ(Line(file, 137).substr(0, 5), "    " + Cp("З"));
  // The last of the 78 columns stays blank, as the table's limit of 77 requires.
  EXPECT_EQ(Line(file, 137).substr(77, 1), " ");
  EXPECT_NE(Line(file, 138)[0], ' ');
  EXPECT_EQ(Line(file, 138).substr(77, 1), " ");
}

TEST_F(HelpTest, TableEntriesFitAndAreAllInTheCodePage) {
  int blanks = 0;
  for (int k = 0; k < kHelpLineCount; ++k) {
    const HelpEntry& e = kHelpEntries[k];
    std::string text = Cp(e.Text);
    // Counted in code page bytes, indent included.
    EXPECT_LE(e.Indent + text.size(), 77u) << "line " << k + 1;
    // A character the code page lacks would not survive the way there and back.
    EXPECT_EQ(Cp866ToUtf8(text), std::string(e.Text)) << "line " << k + 1;
    if (text.empty()) ++blanks;
  }
  EXPECT_EQ(blanks, 29);
}

TEST_F(HelpTest, EveryCallRewritesTheSameFile) {
  term.Key(kEsc);
  ShowHelp();
  std::string first = ReadFileBytes("SELLSMEN.HLP");
  // Longer than the 11200 bytes of the help, so a rewrite that did not cut the file would leave a
  // tail of x.
  WriteFileBytes("SELLSMEN.HLP", std::string(20000, 'x'));
  term.Key(kEsc);
  ShowHelp();
  EXPECT_EQ(ReadFileBytes("SELLSMEN.HLP"), first);
  EXPECT_EQ(term.StepsLeft(), 0u);
}

// Right and Enter press the viewer's second button, Esc leaves. The one job holds the file's bytes
// followed by a form feed.
TEST_F(HelpTest, PrintsFromTheViewer) {
  term.Keys({kRight, kEnter, kEsc});
  ShowHelp();
  ASSERT_EQ(machine.printer.Jobs().size(), 1u);
  EXPECT_EQ(machine.printer.Jobs()[0].bytes, ReadFileBytes("SELLSMEN.HLP") + "\x0C");
}

TEST_F(HelpTest, WriteFailuresShowTheDiskErrorAndNoHelp) {
  struct Case {
    const char* name;
    // Counts writes from 1. Creating the file is the first, so line n is write n + 1: 51 stops at
    // the 50th line, with 49 whole lines and 40 bytes of the next in the file.
    long failWriteAt;
    bool shortTransfer;
    size_t sizeLeft;
  };
  const Case cases[] = {
      // (the file's create is the first write)
      {"the file cannot be created", 1, false, 0},
      {"the first line cannot be written", 2, false, 0},
      {"a line half written", 51, true, 49 * 80 + 40},
      {"the last line", 141, false, 139 * 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the counters back before each case; otherwise the writes of the case before would be
    // counted too.
    ResetFileFaults();
    FileFaults().failWriteAt = c.failWriteAt;
    FileFaults().shortTransfer = c.shortTransfer;
    std::string message, title;
    term.Action([&] {
      message = ScreenText(10, 25, 30);
      title = ScreenText(0, 0, 12);
    });
    term.Key(kEnter);
    ShowHelp();
    EXPECT_EQ(message, "Ошибка чтения/записи на диск !");
    EXPECT_NE(title, "SELLSMEN.HLP");
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_EQ(ReadFileBytes("SELLSMEN.HLP").size(), c.sizeLeft);
    // The handle must be given back after a failure as well.
    EXPECT_EQ(ReportHandle(), kNoFile);
  }
}

// A help file that cannot be created, or that is not a file of its own,
// shows the disk error; a dictionary it names keeps its bytes.
TEST_F(HelpTest, CreateFailureShowsTheDiskError) {
  enum Kind { kDirectory, kFifo, kLinkToADictionary };
  for (Kind kind : {kDirectory, kFifo, kLinkToADictionary}) {
    SCOPED_TRACE(kind);
    // Takes away what the last round left under this name. For the link it removes the link
    // itself, not the dictionary.
    std::filesystem::remove("SELLSMEN.HLP");
    WriteFileBytes("towar.dic", "goods dictionary");
    if (kind == kDirectory) std::filesystem::create_directory("SELLSMEN.HLP");
    if (kind == kFifo) {
      ASSERT_EQ(mkfifo("SELLSMEN.HLP", 0644), 0);
    }
    if (kind == kLinkToADictionary) std::filesystem::create_symlink("towar.dic", "SELLSMEN.HLP");
    std::string message;
    term.Action([&] { message = ScreenText(10, 25, 30); });
    term.Key(kEnter);
    ShowHelp();
    EXPECT_EQ(message, "Ошибка чтения/записи на диск !");
    EXPECT_EQ(term.StepsLeft(), 0u);
    // Opening the link for writing and cutting its target would have emptied the dictionary.
    EXPECT_EQ(ReadFileBytes("towar.dic"), "goods dictionary");
    EXPECT_EQ(ReportHandle(), kNoFile);
  }
}

}  // namespace
}  // namespace debitor::test
