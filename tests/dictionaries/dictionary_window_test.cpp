// The dictionary window through the headless console: its drawing, the list
// navigation by key and by mouse, the first-letter jump, choosing, and the
// changes made through it with their refusals and failures.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "console/input.h"
#include "files/file_services.h"
#include "window_fixture.h"

namespace debitor::test {
namespace {

using namespace debitor::keys;

TEST_F(DictionaryWindowTest, DrawsTheWindowAndPutsTheScreenBack) {
  Given({"Алексеев", "Борисов", "Волков"});
  ClearScreen(0x1F << 8 | 'x');
  Cells before = ScreenCells();
  term.Action([this] {
    EXPECT_EQ(ScreenText(1, 31, 19), "Словарь Покупателей");
    EXPECT_EQ(AttrAt(31, 1), 0x79);
    EXPECT_EQ(ScreenText(3, 36, 10), "Покупатель");
    // The frame along rows 0 and 24, columns 23 and 57; the inside light grey.
    EXPECT_EQ(CellAt(23, 0), 0x79 << 8 | 0xDA);
    EXPECT_EQ(CellAt(57, 24), 0x79 << 8 | 0xD9);
    EXPECT_EQ(CellAt(24, 10), 0x07 << 8 | 0xDB);
    // The count line, its first letter yellow.
    EXPECT_EQ(ScreenText(19, 29, 25), "Всего показано:        3 ");
    EXPECT_EQ(AttrAt(29, 19), 0x7E);
    EXPECT_EQ(AttrAt(30, 19), 0x79);
    // The rows: the first current, an empty row framed; the fill left of the list.
    EXPECT_EQ(ScreenText(4, 32, 17), "│Алексеев       │");
    EXPECT_EQ(AttrAt(33, 4), 0x4F);
    EXPECT_EQ(AttrAt(33, 5), 0x9F);
    EXPECT_EQ(ScreenText(10, 32, 17), "│               │");
    EXPECT_EQ(CellAt(31, 10), 0x09 << 8 | 0xDB);
    // The scroll bar: arrows, track, the thumb under the up arrow.
    EXPECT_EQ(CellAt(49, 4), 0x9F << 8 | 0x18);
    EXPECT_EQ(CellAt(49, 17), 0x9F << 8 | 0x19);
    EXPECT_EQ(CellAt(49, 5), 0x9F << 8 | 0xDB);
    EXPECT_EQ(CellAt(49, 6), 0x9F << 8 | 0xB0);
    EXPECT_EQ(CellAt(49, 16), 0x9F << 8 | 0xB0);
    // The six buttons, the first highlighted.
    EXPECT_EQ(ScreenText(21, 25, 31), " Выбрать ██ Удалить ██ Изменить");
    EXPECT_EQ(ScreenText(23, 25, 31), "Добавить ██  Печать ██  Выход  ");
    EXPECT_EQ(AttrAt(25, 21), 0x4F);
    EXPECT_EQ(AttrAt(36, 21), 0x9F);
    EXPECT_EQ(CursorRow(), 50);
  });
  term.Key(kEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ScreenCells(), before);
  EXPECT_EQ(ScreenSaveDepth(), 1);
  EXPECT_EQ(chosen, std::string(15, '#'));
}

// Keys from the start of a list of 20 words in 14 rows, and where they lead.
struct NavigationCase {
  const char* name;
  std::vector<KeyStroke> keys;
  std::string firstRow;
  int cursorRow;
};

TEST_F(DictionaryWindowTest, NavigatesTwentyEntriesInFourteenRows) {
  auto downs = [](int n, std::vector<KeyStroke> then = {}) {
    std::vector<KeyStroke> k(static_cast<size_t>(n), kDown);
    k.insert(k.end(), then.begin(), then.end());
    return k;
  };
  const NavigationCase cases[] = {
      {"last page keeps the cursor row", {kCtrlPgDn}, "W06", 0},
      {"last page from row 3", {kDown, kDown, kDown, kCtrlPgDn}, "W06", 3},
      {"down to the last row", downs(13), "W00", 13},
      {"down on the last row scrolls", downs(14), "W01", 13},
      {"down stops with W19 on the last row", downs(25), "W06", 13},
      {"up on the first row scrolls back", {kCtrlPgDn, kUp}, "W05", 0},
      {"up at the start stays", {kUp}, "W00", 0},
      {"page down moves fourteen", {kPgDn}, "W01", 13},
      {"page down twice ends at W19", {kPgDn, kPgDn}, "W06", 13},
      {"page up after last page", {kCtrlPgDn, kDown, kPgUp}, "W00", 0},
      {"first page", {kPgDn, kPgDn, kCtrlPgUp}, "W00", 0},
      {"typed P acts as Down", {Typed('P')}, "W00", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Given(Numbered(20));
    ListView v;
    for (const auto& k : c.keys) term.Key(k);
    Look(v);
    term.Key(kEsc);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(v.firstRow, c.firstRow);
    EXPECT_EQ(v.cursorRow, c.cursorRow);
    EXPECT_EQ(v.shownRows, 14);
  }
}

TEST_F(DictionaryWindowTest, TheThumbRowFollowsTheCurrentEntryRoundingHalvesToEven) {
  const struct {
    int entries, current, thumbRow;
  } cases[] = {
      {1, 0, 5},    // one entry
      {11, 5, 11},  // 5 x 11 / 10 = 5.5 rounds to 6
      {23, 5, 7},   // 5 x 11 / 22 = 2.5 rounds to 2
      {23, 0, 5},  {23, 22, 16}, {2, 1, 16}, {20, 19, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entries << " entries, entry " << c.current);
    Given(Numbered(c.entries));
    for (int i = 0; i < c.current; ++i) term.Key(kDown);
    ListView v;
    Look(v);
    term.Key(kEsc);
    Run();
    EXPECT_EQ(v.thumbRow, c.thumbRow);
  }
}

TEST_F(DictionaryWindowTest, MouseOnTheListAndTheScrollBar) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> clicks;  // (col, row)
    std::string firstRow;
    int cursorRow;
  } cases[] = {
      {"a click on a row makes it current", {{40, 9}}, "W00", 5},
      {"on the left border too", {{32, 6}}, "W00", 2},
      {"the down arrow", {{49, 17}, {49, 17}}, "W00", 2},
      {"the up arrow after it", {{49, 17}, {49, 17}, {49, 4}}, "W00", 1},
      {"the track below the thumb pages down", {{49, 12}}, "W01", 13},
      {"the track above the thumb pages up", {{49, 12}, {49, 6}}, "W00", 0},
      {"the thumb does nothing", {{49, 5}}, "W00", 0},
      {"the column right of the scroll bar does nothing", {{50, 8}}, "W00", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Given(Numbered(20));
    for (auto [col, row] : c.clicks) term.Click(static_cast<uint16_t>(col), static_cast<uint16_t>(row));
    ListView v;
    Look(v);
    term.Key(kEsc);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(v.firstRow, c.firstRow);
    EXPECT_EQ(v.cursorRow, c.cursorRow);
  }
}

TEST_F(DictionaryWindowTest, AClickOnAnEmptyRowDoesNothing) {
  Given({"Алексеев", "Борисов", "Волков"});
  term.Key(kDown);
  term.Click(40, 8);  // row 4 of the list: no entry there
  ListView v;
  Look(v);
  term.Key(kEsc);
  Run();
  EXPECT_EQ(v.cursorRow, 1);
  EXPECT_EQ(v.current, "Борисов");
}

TEST_F(DictionaryWindowTest, ChoosingGivesTheCurrentWord) {
  Given({"Алексеев", "Борисов", "Волков"});
  term.Keys({kDown, kEnter});
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(U(chosen), U(Field("Борисов", 15)));
  EXPECT_EQ(ScreenSaveDepth(), 1);

  // With the mouse: the first click on the button highlights it, the second chooses.
  Given({"Алексеев", "Борисов", "Волков"});
  ListView v;
  term.Keys({kRight, kRight});  // the edit button is current
  term.Click(40, 6);
  term.Click(25, 21);
  Look(v);
  term.Click(26, 21);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(v.button, 1);
  EXPECT_EQ(U(chosen), U(Field("Волков", 15)));
}

TEST_F(DictionaryWindowTest, TheButtonsByKeysAndTheWaysOut) {
  // Left from the first button goes to the last; Enter there is the exit.
  Given({"Алексеев"});
  ListView v;
  term.Key(kLeft);
  Look(v);
  term.Key(kEnter);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(v.button, 6);
  // Right from the last goes to the first.
  Given({"Алексеев"});
  for (int i = 0; i < 6; ++i) term.Key(kRight);
  Look(v);
  term.Key(kEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(v.button, 1);
  // Two clicks on the exit button.
  Given({"Алексеев"});
  Press(6);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ScreenSaveDepth(), 1);
}

TEST_F(DictionaryWindowTest, JumpsByFirstLetter) {
  // In collation order: Latin before Cyrillic, Ё after Я.
  std::vector<std::string> words = {"Hewlett", "Pascal"};
  for (const auto& w : Numbered(13)) words.push_back(w);
  words.insert(words.end(), {"Анисимов", "Петров", "петрушин", "Сидоров", "Ёлкин"});
  const struct {
    const char* name;
    std::vector<KeyStroke> keys;
    std::string current;
    std::string firstRow;
  } cases[] = {
      // A hit goes onto the last row, unless it lies among the first 13.
      {"lower case finds the capital", {Typed(0xAF)}, "Петров", "W01"},  // п
      {"upper case as well", {Typed(0x8F)}, "Петров", "W01"},            // П
      {"the first of the letter", {Typed(0xE1)}, "Сидоров", "W03"},       // с
      {"Ё", {Typed(0xF0)}, "Ёлкин", "W04"},
      {"ё does not fold onto Ё", {Typed(0xF1)}, "Hewlett", "Hewlett"},
      {"near the start the list starts at 0", {Typed('W')}, "W00", "Hewlett"},
      {"a letter nobody starts with", {kDown, Typed(0x9E)}, "Pascal", "Hewlett"},  // Ю
      {"the Up key is no H", {kDown, kDown, kDown, kUp}, "W00", "Hewlett"},
      {"the Down key is no P", {kCtrlPgDn, kDown}, "W05", "W04"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Given(words);
    for (const auto& k : c.keys) term.Key(k);
    ListView v;
    Look(v);
    term.Key(kEsc);
    Run();
    EXPECT_EQ(v.current, c.current);
    EXPECT_EQ(v.firstRow, c.firstRow);
  }
}

TEST_F(DictionaryWindowTest, AddsInCollationOrderAndMakesTheNewEntryCurrent) {
  Given({"Алексеев", "Волков"});
  ListView v;
  Press(4);
  term.Action([] {
    EXPECT_EQ(ScreenText(10, 32, 18), "Добавление записи.");
    EXPECT_EQ(ScreenText(13, 24, 10), "Поставщик:");
  });
  TypeEntry("Борисов");
  Look(v);
  term.Key(kEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Words("salesmen.dic"), (std::vector<std::string>{"Алексеев", "Борисов", "Волков"}));
  EXPECT_EQ(v.current, "Борисов");
  EXPECT_EQ(v.cursorRow, 1);
  EXPECT_EQ(v.shownRows, 3);
  // The count line follows.
  Given({"Алексеев", "Волков"});
  Press(4);
  TypeEntry("Яковлев");
  term.Action([] { EXPECT_EQ(ScreenText(19, 29, 25), "Всего показано:        3 "); });
  Look(v);
  term.Key(kEsc);
  Run();
  EXPECT_EQ(v.current, "Яковлев");
  EXPECT_EQ(Words("salesmen.dic").back(), "Яковлев");
}

TEST_F(DictionaryWindowTest, RefusesDuplicatesAndBlankEntriesAndKeepsTheDialogOpen) {
  Given({"Алексеев", "Волков"});
  Press(4);
  TypeEntry("волков");  // differs only in the case of Cyrillic letters
  ExpectBox("Эта запись уже внесена !");
  CloseMessage();
  // The dialog is back with the refused text.
  term.Action([] {
    EXPECT_EQ(ScreenText(10, 32, 18), "Добавление записи.");
    EXPECT_EQ(ScreenText(13, 40, 15), "волков         ");
  });
  term.Key(kF1);
  term.Keys({kEnter, kEnter});
  ExpectBox(" Незаполненное поле !");  // the text begins with a blank
  CloseMessage();
  term.Keys({kEsc, kEsc});  // leaves the dialog: nothing changes
  term.Key(kEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Words("salesmen.dic"), (std::vector<std::string>{"Алексеев", "Волков"}));
}

TEST_F(DictionaryWindowTest, EditsAnEntryIntoItsNewPlace) {
  Given({"Алексеев", "Борисов", "Волков"});
  ListView v;
  term.Key(kDown);
  Press(3);
  term.Action([] {
    EXPECT_EQ(ScreenText(10, 32, 17), "Изменение записи.");
    EXPECT_EQ(ScreenText(13, 40, 15), "Борисов        ");
  });
  TypeEntry("Яшин");
  Look(v);
  term.Key(kEsc);
  Run();
  EXPECT_EQ(Words("salesmen.dic"), (std::vector<std::string>{"Алексеев", "Волков", "Яшин"}));
  EXPECT_EQ(v.current, "Яшин");
}

TEST_F(DictionaryWindowTest, AnEditSavedUnchangedIsADuplicate) {
  Given({"Алексеев", "Борисов"});
  term.Key(kDown);
  Press(3);
  term.Keys({kEnter, kEnter});
  ExpectBox("Эта запись уже внесена !");
  CloseMessage();
  term.Keys({kHome, kDelete});
  term.Type("б");  // only the case of a Cyrillic letter changed: still the same entry
  term.Keys({kEnter, kEnter});
  ExpectBox("Эта запись уже внесена !");
  CloseMessage();
  term.Keys({kEnter, kRight, kEnter});  // the exit button of the dialog
  ListView v;
  Look(v);
  term.Key(kEsc);
  Run();
  EXPECT_EQ(Words("salesmen.dic"), (std::vector<std::string>{"Алексеев", "Борисов"}));
  EXPECT_EQ(v.current, "Борисов");
}

TEST_F(DictionaryWindowTest, DeletesAfterConfirmation) {
  const struct {
    const char* name;
    int down;
    bool confirm;
    std::vector<std::string> after;
    std::string current;
  } cases[] = {
      {"the middle: the next one becomes current", 1, true, {"Алексеев", "Волков"}, "Волков"},
      {"the last: the list starts again", 2, true, {"Алексеев", "Борисов"}, "Алексеев"},
      {"the first", 0, true, {"Борисов", "Волков"}, "Борисов"},
      {"declined", 1, false, {"Алексеев", "Борисов", "Волков"}, "Борисов"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Given({"Алексеев", "Борисов", "Волков"});
    for (int i = 0; i < c.down; ++i) term.Key(kDown);
    Press(2);
    ExpectBox("Подтвердите удаление");
    if (c.confirm) Yes();
    else term.Key(kEnter);
    ListView v;
    Look(v);
    term.Key(kEsc);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Words("salesmen.dic"), c.after);
    EXPECT_EQ(v.current, c.current);
  }
}

TEST_F(DictionaryWindowTest, AfterDeletingTheLastEntryTheListStartsAgainWhateverWasAddedBefore) {
  Given({"Алексеев", "Волков", "Яшин"});
  Press(4);
  TypeEntry("Борисов");
  term.Keys({kDown, kDown});
  Press(2);
  Yes();
  ListView v;
  Look(v);
  term.Key(kEsc);
  Run();
  EXPECT_EQ(Words("salesmen.dic"), (std::vector<std::string>{"Алексеев", "Борисов", "Волков"}));
  EXPECT_EQ(v.current, "Алексеев");
}

TEST_F(DictionaryWindowTest, AnEmptyFileAsksForTheFirstEntry) {
  // A missing file is created empty; No ends the window.
  ExpectBox("Внести первую запись ?");
  term.Key(kEnter);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(FileExists("salesmen.dic"));
  EXPECT_EQ(ReadFileBytes("salesmen.dic"), "");
  EXPECT_EQ(ScreenSaveDepth(), 1);

  // Yes: the dialog, and the first entry goes in.
  ListView v;
  Yes();
  term.Action([] { EXPECT_EQ(ScreenText(10, 32, 18), "Добавление записи."); });
  TypeEntry("Алексеев");
  Look(v);
  term.Key(kEnter);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(v.current, "Алексеев");
  EXPECT_EQ(U(chosen), U(Field("Алексеев", 15)));

  // Esc in the first-entry dialog ends the window.
  WriteFileBytes("salesmen.dic", "");
  Yes();
  term.Keys({kEsc, kEsc});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ScreenSaveDepth(), 1);
}

TEST_F(DictionaryWindowTest, DeletingTheOnlyEntryAsksForTheFirstAgain) {
  Given({"Алексеев"});
  Press(2);
  Yes();
  ExpectBox("Внести первую запись ?");
  term.Key(kEnter);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadFileBytes("salesmen.dic"), "");
}

TEST_F(DictionaryWindowTest, ChoosingInAnEmptyListGivesNothing) {
  // The first-entry dialog left with its exit button leaves an empty list.
  Yes();
  term.Keys({kEnter, kRight, kEnter});
  term.Action([] {
    EXPECT_EQ(ScreenText(19, 29, 25), "Всего показано:        0 ");
    EXPECT_EQ(LookAtList().shownRows, 0);
  });
  term.Key(kEnter);  // the choose button
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(chosen, std::string(15, '#'));
  EXPECT_EQ(ScreenSaveDepth(), 1);
}

TEST_F(DictionaryWindowTest, DeleteAndEditInAnEmptyListChangeNothing) {
  // The current button outlives the emptied list; any event brings the
  // first-entry question back, Enter on delete or edit without acting.
  auto emptyList = [this] {
    ExpectBox("Внести первую запись ?");
    Yes();
    term.Keys({kEnter, kRight, kEnter});  // the dialog left with its exit button
  };
  Given({"Алексеев"});
  term.Keys({kRight, kEnter});  // delete the only entry
  Yes();
  emptyList();
  term.Key(kEnter);  // delete: no confirmation asked
  emptyList();
  term.Key(kRight);  // the edit button current
  emptyList();
  term.Key(kEnter);  // edit: no dialog
  ExpectBox("Внести первую запись ?");
  term.Key(kEnter);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadFileBytes("salesmen.dic"), "");
}

TEST_F(DictionaryWindowTest, AFileThatCanBeNeitherOpenedNorCreatedEndsTheWindow) {
  ASSERT_EQ(mkdir("salesmen.dic", 0755), 0);
  ClearScreen(0x1F << 8 | 'x');
  Cells before = ScreenCells();
  ExpectBox("Ошибка чтения/записи");
  CloseMessage();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ScreenCells(), before);
  EXPECT_EQ(ScreenSaveDepth(), 1);
  EXPECT_EQ(term.StepsLeft(), 0u);
}

TEST_F(DictionaryWindowTest, NoDiskSpaceAtOpeningEndsTheWindow) {
  Given(Numbered(10));  // 150 bytes: a change needs 150 / 2 + 15 = 90 free
  FileFaults().freeSpaceSet = true;
  FileFaults().freeSpace = 89;
  ExpectBox("На диске нет места !");
  CloseMessage();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ScreenSaveDepth(), 1);
  EXPECT_EQ(term.StepsLeft(), 0u);
  // With just enough the window opens.
  FileFaults().freeSpace = 90;
  term.Key(kEsc);
  EXPECT_EQ(Run(), 0);
}

TEST_F(DictionaryWindowTest, NoDiskSpaceForAnInsertChangesNothing) {
  Given(Numbered(10));
  Press(4);
  term.Action([] {
    FileFaults().freeSpaceSet = true;
    FileFaults().freeSpace = 20;
  });
  TypeEntry("Борисов");
  ExpectBox("На диске нет места !");
  CloseMessage();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Words("salesmen.dic"), Numbered(10));
  EXPECT_EQ(ScreenSaveDepth(), 1);
  EXPECT_EQ(term.StepsLeft(), 0u);
}

TEST_F(DictionaryWindowTest, ACurrentEntryThatCannotBeReadIsNeitherChosenNorEdited) {
  for (int button : {1, 3}) {
    SCOPED_TRACE(button);
    Given({"Алексеев", "Волков"});
    for (int i = 1; i < button; ++i) term.Key(kRight);
    // The next read is the current entry's, after the Enter.
    term.Action([] { FileFaults().failReadAt = FileFaults().reads + 1; });
    term.Key(kEnter);
    ExpectBox("Ошибка чтения/записи");
    CloseMessage();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(chosen, std::string(15, '#'));
    EXPECT_EQ(ScreenSaveDepth(), 1);
    ResetFileFaults();
  }
}

// A read that fails in a first-letter jump or in drawing a page is no "no
// match" and no blank row: the message, and the window ends.
TEST_F(DictionaryWindowTest, AFailedReadInAJumpOrAPageIsSaidSo) {
  const struct {
    const char* name;
    KeyStroke key;
    long failingRead;  // counted from the key on
  } cases[] = {
      {"the jump's pass", Typed(0xAF), 1},  // п
      {"a row of the next page", kPgDn, 2},   // after the current entry's read
      {"the jump's new page", Typed(0xAF), 3},  // after the pass and the current entry
  };
  std::vector<std::string> words = Numbered(20);
  words.push_back("Петров");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Given(words);
    const std::string before = ReadFileBytes("salesmen.dic");
    const long failingRead = c.failingRead;
    term.Action([failingRead] { FileFaults().failReadAt = FileFaults().reads + failingRead; });
    term.Key(c.key);
    ExpectBox("Ошибка чтения/записи");
    CloseMessage();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_EQ(ScreenSaveDepth(), 1);
    ResetFileFaults();
    EXPECT_EQ(ReadFileBytes("salesmen.dic"), before);
  }
}

TEST_F(DictionaryWindowTest, AFailedWriteEndsTheWindowWithTheEntriesAsBefore) {
  const std::vector<std::string> before = {"Алексеев", "Волков"};
  const struct {
    const char* name;
    std::function<void(DictionaryWindowTest&)> start;  // up to the change's last key
    std::function<void(DictionaryWindowTest&)> last;
    bool message;
  } cases[] = {
      {"add", [](DictionaryWindowTest& t) { t.Press(4); },
       [](DictionaryWindowTest& t) { t.TypeEntry("Борисов"); }, true},
      {"edit", [](DictionaryWindowTest& t) { t.Press(3); },
       [](DictionaryWindowTest& t) { t.TypeEntry("Борисов"); }, true},
      {"delete, without a message", [](DictionaryWindowTest& t) { t.Press(2); },
       [](DictionaryWindowTest& t) { t.Yes(); }, false},
  };
  for (const auto& c : cases) {
    for (bool sticky : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (sticky ? ", every write failing" : ", one write failing"));
      Given(before);
      c.start(*this);
      // The first write of the change fails (it is the safety copy's).
      term.Action([sticky] {
        FileFaults().failWriteAt = FileFaults().writes + 1;
        FileFaults().sticky = sticky;
      });
      c.last(*this);
      if (c.message) {
        ExpectBox("Ошибка чтения/записи");
        CloseMessage();
      }
      EXPECT_EQ(Run(), 0);
      EXPECT_EQ(ScreenSaveDepth(), 1);
      EXPECT_EQ(term.StepsLeft(), 0u);
      ResetFileFaults();
      EXPECT_EQ(Words("salesmen.dic"), before);
    }
  }
}

}  // namespace
}  // namespace debitor::test
