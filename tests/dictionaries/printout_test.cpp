// The dictionary printout: the bytes of REPORT.TXT, its showing in the
// viewer, and its failures.
#include "dictionaries/dictionary_printout.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/screen.h"
#include "dictionaries/dictionary_descriptor.h"
#include "dictionaries/dictionary_file.h"
#include "files/file_services.h"
#include "support/sweep.h"
#include "window_fixture.h"

namespace debitor::test {
namespace {

using namespace debitor::keys;

// The file's lines without their CR LF, as UTF-8; every line must end in CR LF.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF";
      break;
    }
    out.push_back(U(bytes.substr(at, end - at)));
    at = end + 2;
  }
  return out;
}

class PrintoutTest : public MachineTest {
 protected:
  PrintoutTest() { clock.SetToday(2024, 1, 31); }
  // Prints the dictionary file made of the words; the script must leave the viewer.
  void Print(const DictionaryDescriptor& d, const std::vector<std::string>& words) {
    WriteFileBytes(d.FileName, EntryBytes(words));
    DictionaryFile dict;
    ASSERT_EQ(OpenDictionaryFile(dict, d), kDictionaryOk);
    ASSERT_EQ(RefreshDictionary(dict), kDictionaryOk);
    PrintDictionary(dict);
    CloseDictionaryFile(dict);
  }
};

TEST_F(PrintoutTest, OneEntryGivesNineLines) {
  term.Action([] {
    // The viewer shows the printout under the dictionary's title.
    EXPECT_EQ(ScreenText(0, 0, 19), "Словарь Покупателей");
    EXPECT_EQ(ScreenText(8, 0, 17), "│Алексеев       │");
  });
  term.Key(kEsc);
  Print(CustomersDictionary(), {"Алексеев"});
  std::string bytes = ReadFileBytes("REPORT.TXT");
  EXPECT_EQ(bytes.size(), 9u * 19);
  EXPECT_EQ(Lines(bytes), (std::vector<std::string>{
                              "Словарь Покупател",
                              "  Распечатка за  ",
                              "    31.01.2024   ",
                              "┌───────────────┐",
                              "│   Покупатель  │",
                              "│               │",
                              "├───────────────┤",
                              "│Алексеев       │",
                              "└───────────────┘",
                          }));
}

TEST_F(PrintoutTest, ATitleStartingBeforeTheLineIsClippedAtBothEnds) {
  term.Key(kEsc);
  Print(GoodsDictionary(), {"Гвозди", "Шурупы"});
  std::vector<std::string> lines = Lines(ReadFileBytes("REPORT.TXT"));
  ASSERT_EQ(lines.size(), 10u);
  // "Словарь Товаров и Услуг" from position -1: its 3rd to 19th characters.
  EXPECT_EQ(lines[0], "оварь Товаров и У");
  EXPECT_EQ(lines[4], "│ Товар/Услуга  │");
  EXPECT_EQ(lines[7], "│Гвозди         │");
  EXPECT_EQ(lines[8], "│Шурупы         │");

  term.Key(kEsc);
  Print(PaymentFormsDictionary(), {});
  lines = Lines(ReadFileBytes("REPORT.TXT"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "оварь Форм оплаты");
  EXPECT_EQ(lines[4], "│ Форма оплаты  │");
  EXPECT_EQ(lines[7], "└───────────────┘");
}

TEST_F(PrintoutTest, EveryFailureAndCrashShowsAMessageAndNeverThePrintout) {
  const DictionaryDescriptor& d = CustomersDictionary();
  const std::string dictionary = EntryBytes({"Алексеев", "Борисов"});
  std::string complete;
  std::string shown;
  auto operation = [&] {
    // The dictionary opened with the planted fault held back: it is meant
    // for the printout and the viewer.
    FileFaultPlan plan = FileFaults();
    ResetFileFaults();
    DictionaryFile dict;
    bool opened = OpenDictionaryFile(dict, d) == kDictionaryOk && RefreshDictionary(dict) == kDictionaryOk;
    FileFaults() = plan;
    if (!opened) return false;
    // One wait in every case: the viewer (Enter leaves it) or a message.
    term.Action([&shown] { shown = BoxText().empty() ? U(RowText(0, 0, 19)) : BoxText(); });
    term.Key(kEnter);
    PrintDictionary(dict);
    CloseDictionaryFile(dict);
    return true;
  };
  auto counts = Sweep(
      [&] {
        WriteFileBytes(d.FileName, dictionary);
        std::remove("REPORT.TXT");
        shown.clear();
      },
      operation,
      [&](const SweepRun& run) {
        ASSERT_TRUE(run.succeeded);
        EXPECT_EQ(ReadFileBytes(d.FileName), dictionary);
        EXPECT_EQ(ReportHandle(), kNoFile);
        EXPECT_EQ(ScreenSaveDepth(), 1);
        if (!run.reached) {
          EXPECT_EQ(shown, "Словарь Покупателей");
          complete = ReadFileBytes("REPORT.TXT");
          return;
        }
        // A printout that failed is never shown.
        EXPECT_TRUE(shown == "Ошибка чтения/записи" || shown == "Ошибка чтения с диска !") << shown;
        if (run.fault == SweepFault::FailWrite || run.fault == SweepFault::TornWrite ||
            run.fault == SweepFault::FullDisk) {
          EXPECT_EQ(shown, "Ошибка чтения/записи");
        }
        // A printout that stopped leaves nothing of itself behind where the
        // disk still takes writes.  (A read fault in the viewer comes after
        // a complete printout.)
        if (shown == "Ошибка чтения/записи" && run.fault != SweepFault::FullDisk && run.fault != SweepFault::Crash &&
            run.fault != SweepFault::TornCrash) {
          EXPECT_EQ(ReadFileBytes("REPORT.TXT"), "");
        }
      });
  EXPECT_EQ(Lines(complete).size(), 10u);
  EXPECT_EQ(counts.writes, 11);  // the create (its cut), then one write per line
  EXPECT_GT(counts.faulted, 40);
}

TEST_F(PrintoutTest, AReportFileThatCannotBeCreated) {
  ASSERT_EQ(mkdir("REPORT.TXT", 0755), 0);
  term.Action([] { EXPECT_EQ(BoxText(), "Ошибка чтения/записи"); });
  term.Key(kEnter);
  Print(CustomersDictionary(), {"Алексеев"});
  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_EQ(ReportHandle(), kNoFile);
}

TEST_F(PrintoutTest, AReportFileThatIsAnotherNameOfABookIsRefusedAndTheBookKept) {
  // Cutting REPORT.TXT through a link would empty the dictionary being
  // printed, or a journal.
  struct Case {
    const char* target;
    bool hard;
  };
  const Case cases[] = {{"salesmen.dic", false}, {"salesmen.dic", true}, {"SELL1.BAS", false}, {"SELL2.BAS", true},
                        {"towar.dic", false}};
  const std::string dictionary = EntryBytes({"Алексеев", "Борисов"});
  const std::string journal(140, 'J');
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + (c.hard ? " (hard link)" : " (symbolic link)"));
    std::remove("REPORT.TXT");
    WriteFileBytes("salesmen.dic", dictionary);
    WriteFileBytes("SELL1.BAS", journal);
    WriteFileBytes("SELL2.BAS", journal);
    WriteFileBytes("towar.dic", dictionary);
    if (c.hard)
      std::filesystem::create_hard_link(c.target, "REPORT.TXT");
    else
      std::filesystem::create_symlink(c.target, "REPORT.TXT");
    std::string shown;
    term.Action([&shown] { shown = BoxText(); });
    term.Key(kEnter);
    // (Print writes the dictionary again in place: the link still holds.)
    Print(CustomersDictionary(), {"Алексеев", "Борисов"});
    EXPECT_EQ(shown, "Ошибка чтения/записи");
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_EQ(ReportHandle(), kNoFile);
    EXPECT_EQ(ReadFileBytes("salesmen.dic"), dictionary);
    EXPECT_EQ(ReadFileBytes("towar.dic"), dictionary);
    EXPECT_EQ(ReadFileBytes("SELL1.BAS"), journal);
    EXPECT_EQ(ReadFileBytes("SELL2.BAS"), journal);
  }
}

TEST_F(PrintoutTest, AFailedPrintoutLeavesNoPartOfItselfOnTheDisk) {
  // A printout that stops on a full disk must not keep the space it took:
  // the next opening of a dictionary checks the free space.
  for (long failAt : {1L, 4L, 9L}) {
    SCOPED_TRACE(failAt);
    ResetFileFaults();
    FileFaults().failWriteAt = failAt;
    term.Action([] { EXPECT_EQ(BoxText(), "Ошибка чтения/записи"); });
    term.Key(kEnter);
    Print(CustomersDictionary(), {"Алексеев", "Борисов"});
    ResetFileFaults();
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_EQ(ReadFileBytes("REPORT.TXT"), "");
    EXPECT_EQ(ReadFileBytes("salesmen.dic"), EntryBytes({"Алексеев", "Борисов"}));
  }
}

TEST_F(PrintoutTest, ThePrintButtonOfTheWindow) {
  WriteFileBytes("salesmen.dic", EntryBytes({"Алексеев", "Борисов"}));
  term.Keys({kRight, kRight, kRight, kRight, kEnter});
  term.Action([] { EXPECT_EQ(ScreenText(9, 0, 17), "│Борисов        │"); });
  term.Key(kEsc);
  ListView v;
  term.Action([&v] { v = LookAtList(); });
  term.Key(kEsc);
  uint8_t chosen[15];
  EXPECT_EQ(RunDictionary(CustomersDictionary(), chosen), 0);
  EXPECT_EQ(Lines(ReadFileBytes("REPORT.TXT")).size(), 10u);
  EXPECT_EQ(v.button, 5);
  EXPECT_EQ(v.current, "Алексеев");
}

}  // namespace
}  // namespace debitor::test
