// The dictionary window and the change log: add, edit and delete through the
// window each leave their entry, and Ctrl+Z undoes each after its question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "changelog/change_log.h"
#include "window_fixture.h"

namespace debitor::test {
namespace {

using keys::kDown;
using keys::kEnter;
using keys::kEsc;
using keys::kLeft;

std::vector<LogEntry> Log() {
  std::vector<LogEntry> all;
  LogReader reader;
  LogEntry e;
  if (reader.Open())
    while (reader.Next(e) == LogReader::Entry) all.push_back(e);
  return all;
}

class DictionaryUndo : public DictionaryWindowTest {};

TEST_F(DictionaryUndo, EachChangeThroughTheWindowIsLoggedAndCtrlZUndoesIt) {
  const std::vector<std::string> start = {"Алексеев", "Борисов", "Волков"};
  struct Case {
    const char* name;
    int button;  // 4 add, 3 edit the second, 2 delete the second
    LogOperation op;
  } cases[] = {
      {"add", 4, LogOperation::Insert},
      {"edit", 3, LogOperation::Edit},
      {"delete", 2, LogOperation::Delete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(std::string(kChangeLogName));
    Given(start);
    if (c.button != 4) term.Key(kDown);
    Press(c.button);
    if (c.button == 2) {
      term.Keys({kLeft, kEnter});  // yes to the delete
    } else {
      TypeEntry("Яшин");
    }
    term.Action([] { EXPECT_EQ(ScreenText(24, 24, 33), " ^Z отмена ^B возврат ^L^R журнал"); });
    term.Key(keys::Typed(0x1A));
    ExpectBox("Отменить изменение ?");
    term.Keys({kLeft, kEnter});
    term.Key(kEsc);
    Run();
    EXPECT_EQ(Words("salesmen.dic"), start);
    std::vector<LogEntry> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Operation, c.op);
    EXPECT_EQ(log[0].Book, "salesmen.dic");
    EXPECT_EQ(log[1].Operation, LogOperation::Undo);
    EXPECT_EQ(log[1].Target, 1u);
  }
}

}  // namespace
}  // namespace debitor::test
