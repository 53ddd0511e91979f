// The journal window and the change log: each change through the window
// leaves its entry, Ctrl+Z undoes the latest one after the question that
// shows it, and Ctrl+L shows the journal's log in the viewer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "changelog/change_log.h"
#include "journal_browser_fixture.h"
#include "journal_screen_fixture.h"
#include "journals/journal_browser.h"

namespace debitor::test {
namespace {

class JournalUndo : public JournalBrowserTest {
 protected:
  void Press(int button) {
    for (int i = 1; i < button; ++i) term.Key(keys::kRight);
    term.Key(keys::kEnter);
  }
  static std::vector<LogEntry> Log() {
    std::vector<LogEntry> all;
    LogReader reader;
    LogEntry e;
    if (reader.Open())
      while (reader.Next(e) == LogReader::Entry) all.push_back(e);
    return all;
  }
};

const KeyStroke kCtrlZ = keys::Typed(0x1A);
const KeyStroke kCtrlL = keys::Typed(0x0C);

TEST_F(JournalUndo, EachChangeThroughTheWindowIsLoggedAndCtrlZUndoesIt) {
  const std::vector<std::string> start = Dated(3);
  struct Case {
    const char* name;
    bool add;  // else delete the second record
    LogOperation op;
  } cases[] = {
      {"add", true, LogOperation::Insert},
      {"delete the second", false, LogOperation::Delete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(std::string(kChangeLogName));
    WriteJournal(start);
    std::string confirm;  // (the script's steps fill it while the window runs)
    if (c.add) {
      Press(5);
      FillEntry("020398", "NEW", "Петров", "Доски", "7");
    } else {
      term.Key(keys::kDown);
      Press(2);
      Answer(true, confirm);
    }
    std::string window, question;
    Snap(window);
    term.Key(kCtrlZ);
    Answer(true, question);
    term.Key(keys::kEsc);
    RunJournal(SalesJournal());
    EXPECT_EQ(JournalRecords(), start);
    // The key line, and the question with what is undone under it.
    EXPECT_NE(window.find("^Z отмена ^B возврат ^L^R журнал"), std::string::npos) << window;
    EXPECT_NE(question.find("Отменить изменение ?"), std::string::npos) << question;
    EXPECT_NE(question.find("Отменяется"), std::string::npos) << question;
    EXPECT_NE(question.find("SELL1.BAS"), std::string::npos) << question;
    std::vector<LogEntry> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Operation, c.op);
    EXPECT_EQ(log[0].User, "operator");
    EXPECT_EQ(log[1].Operation, LogOperation::Undo);
    EXPECT_EQ(log[1].Target, 1u);
  }
}

TEST_F(JournalUndo, NothingToUndoIsSaidAndADeclinedUndoChangesNothing) {
  WriteJournal(Dated(3));
  std::string nothing, question, shown;
  term.Key(kCtrlZ);
  Message(nothing);
  Press(5);
  FillEntry("020398", "NEW", "Петров", "Доски", "7");
  term.Key(kCtrlZ);
  Answer(false, question);
  term.Key(kCtrlL);
  Snap(shown);
  term.Key(keys::kEsc);  // the viewer
  term.Key(keys::kEsc);  // the window
  RunJournal(SalesJournal());
  EXPECT_NE(nothing.find("Отменять нечего !"), std::string::npos) << nothing;
  EXPECT_EQ(JournalRecords().size(), 4u);
  ASSERT_EQ(Log().size(), 1u);
  // The viewer shows the journal's log: the entry with its new record.
  EXPECT_NE(shown.find("Журнал изменений: SELL1.BAS"), std::string::npos) << shown;
  EXPECT_NE(shown.find("добавление"), std::string::npos) << shown;
  EXPECT_NE(shown.find("стало: 02.03.98 | NEW | Петров | Доски | 7.00"), std::string::npos) << shown;
}

TEST_F(JournalUndo, ADeletedRecordIsBroughtBackFromTheLog) {
  const std::vector<std::string> start = Dated(3);
  WriteJournal(start);
  std::string confirm, question, none;
  term.Key(keys::kDown);
  Press(2);
  Answer(true, confirm);        // the second record deleted
  term.Key(keys::Typed(0x02));  // Ctrl+B
  Answer(true, question);
  term.Key(keys::Typed(0x02));  // nothing more to bring back
  Message(none);
  term.Key(keys::kEsc);
  RunJournal(SalesJournal());
  EXPECT_EQ(JournalRecords(), start);
  EXPECT_NE(question.find("Вернуть эту запись ?"), std::string::npos) << question;
  EXPECT_NE(question.find("Взята из книги: удаление"), std::string::npos) << question;
  EXPECT_NE(none.find("Удаленных записей больше нет !"), std::string::npos) << none;
  std::vector<LogEntry> log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Operation, LogOperation::Delete);
  EXPECT_EQ(log[1].Operation, LogOperation::Insert);  // back through the insert, at its date place
  EXPECT_EQ(log[1].After, start[1]);
}

}  // namespace
}  // namespace debitor::test
