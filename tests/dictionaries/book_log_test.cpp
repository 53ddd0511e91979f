// The book's log as the windows show it (REPORT.TXT): whole 80-byte lines,
// the book's entries only, or one record's; and under every fault the file
// is whole or empty, and the books and the log are as they were.
#include "dictionaries/undo_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "changelog/change_log.h"
#include "common/cp866.h"
#include "dictionaries/dictionary_descriptor.h"
#include "dictionaries/dictionary_file.h"
#include "files/file_services.h"
#include "support/machine.h"
#include "support/sweep.h"

namespace debitor {
namespace {

using test::ReadFileBytes;
using test::Sweep;
using test::SweepRun;
using test::WriteFileBytes;

std::string Word(const char* utf8) {
  std::string s = Cp(utf8);
  s.resize(15, ' ');
  return s;
}

class BookLog : public test::MachineTest {
 protected:
  void Changes() {
    WriteFileBytes("salesmen.dic", Word("Альфа") + Word("Гамма"));
    WriteFileBytes("towar.dic", Word("Доски"));
    for (const char* book : {"salesmen.dic", "towar.dic"}) {
      FileHandle h = kNoFile;
      ASSERT_TRUE(FileOpen(h, book));
      const std::string w = Word("Бета");
      ASSERT_EQ(ChangeBook(h, book, RecordChange{15, -1, 1, w.data()}), ChangeResult::Done);
      FileClose(h);
    }
  }
};

TEST_F(BookLog, TheBooksEntriesOrOneRecordsInWholeLines) {
  Changes();
  ASSERT_TRUE(WriteBookLog("salesmen.dic", nullptr));
  std::string all = ReadFileBytes("REPORT.TXT");
  EXPECT_EQ(all.size() % 80, 0u);
  EXPECT_NE(all.find(Cp("Журнал изменений: salesmen.dic")), std::string::npos);
  EXPECT_NE(all.find(Cp("   стало: Бета")), std::string::npos);
  EXPECT_EQ(all.find("towar.dic"), std::string::npos);  // the other book's entry is not there
  const std::string alpha = Word("Альфа");
  ASSERT_TRUE(WriteBookLog("salesmen.dic", &alpha));
  EXPECT_NE(ReadFileBytes("REPORT.TXT").find(Cp("Изменений нет.")), std::string::npos);
}

TEST_F(BookLog, SweepOfTheLogsText) {
  Changes();
  ASSERT_TRUE(WriteBookLog("salesmen.dic", nullptr));
  const std::string whole = ReadFileBytes("REPORT.TXT");
  const std::string log = ReadFileBytes(std::string(kChangeLogName)), book = ReadFileBytes("salesmen.dic");
  auto counts = Sweep(
      [&] {
        WriteFileBytes(std::string(kChangeLogName), log);
        WriteFileBytes("salesmen.dic", book);
        WriteFileBytes("REPORT.TXT", "an earlier file\r\n");
      },
      [&] { return WriteBookLog("salesmen.dic", nullptr); },
      [&](const SweepRun& run) {
        const std::string now = ReadFileBytes("REPORT.TXT");
        // (a view file is not made durable: a power cut may take it back)
        const bool cut = run.crashed() || test::IsPowerLoss(run.fault);
        if (run.succeeded && !cut) {
          EXPECT_EQ(now, whole);
        } else if (!cut) {
          // A failed text is emptied, or the earlier file was never opened.
          EXPECT_TRUE(now.empty() || now == "an earlier file\r\n") << now;
        } else {
          // Cut off (a crash, a power cut): the earlier file, or a part of
          // the text from its start (it is shown only when it was whole).
          EXPECT_TRUE(now == "an earlier file\r\n" || whole.compare(0, now.size(), now) == 0) << now;
        }
        EXPECT_EQ(ReadFileBytes("salesmen.dic"), book);
        EXPECT_EQ(ReadFileBytes(std::string(kChangeLogName)), log);
      });
  EXPECT_GT(counts.faulted, 3);
}

}  // namespace
}  // namespace debitor
