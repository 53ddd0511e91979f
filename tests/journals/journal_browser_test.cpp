// The journal browser over real files: opening, the first record, adding,
// duplicating, editing, deleting, the refusals, navigation, printing, the
// mask dialog, and the failures that end it.
#include "journals/journal_browser.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/cp866.h"
#include "console/screen.h"
#include "files/file_services.h"
#include "journal_browser_fixture.h"

namespace debitor::test {
namespace {

class JournalBrowser : public JournalBrowserTest {};

TEST_F(JournalBrowser, AnEmptyDirectoryAsksForTheFirstRecordAndNoReturns) {
  // A known screen to start from, so that anything the browser leaves behind shows in the
  // comparison at the end.
  ClearScreen(0x1720);
  Cells before = ScreenCells();
  std::string question;
  Answer(false, question);
  RunJournal(SalesJournal());
  EXPECT_NE(question.find("Внести первую запись ?"), std::string::npos) << question;
  EXPECT_NE(question.find("Закуплено товаров, услуг"), std::string::npos);
  EXPECT_NE(question.find("Даты от: все"), std::string::npos);
  // Opening creates the journal; declining the first record leaves it there, empty.
  EXPECT_TRUE(std::filesystem::exists("SELL1.BAS"));
  EXPECT_EQ(ReadFileBytes("SELL1.BAS").size(), 0u);
  EXPECT_EQ(ReadFileBytes("COORD.DAT").size(), 0u);
  EXPECT_EQ(ScreenCells(), before);
  // The depth is back at 1, so the windows that saved the screen have restored it.
  EXPECT_EQ(ScreenSaveDepth(), 1);
}

// The date is typed without dots and the amount without decimals; the record must hold "05.03.98"
// and "1250.00". The two picks come in the order of the fields: customers first, then goods.
TEST_F(JournalBrowser, TheFirstRecordIsEnteredAndListed) {
  std::string question, form, list;
  Answer(true, question);
  Snap(form);
  FillEntry("050398", "A-17", "Иванов", "Гвозди", "1250");
  Snap(list);
  term.Key(keys::kEsc);
  RunJournal(SalesJournal());

  EXPECT_NE(form.find("Добавление записи."), std::string::npos) << form;
  EXPECT_NE(form.find("Номер документа:"), std::string::npos) << form;
  ASSERT_EQ(JournalRecords().size(), 1u);
  EXPECT_EQ(JournalRecords()[0], JRecord("05.03.98", "A-17", "Иванов", "Гвозди", "1250.00"));
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[0], &CustomersDictionary());
  EXPECT_EQ(picked[1], &GoodsDictionary());
  EXPECT_NE(list.find("│05.03.98│A-17          │Иванов         │Гвозди         │1250.00          │"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("Всего показано:        1 "), std::string::npos) << list;
  EXPECT_EQ(ReadFileBytes("COORD.DAT").size(), 0u);  // emptied at the end
}

// Add is the fifth button: Right four times from the first, then Enter.
void PressButton(HeadlessTerminal& term, int button) {
  // Counts from the first button, so it fits when that one is current, as it is when the browser
  // opens.
  for (int i = 1; i < button; ++i) term.Key(keys::kRight);
  term.Key(keys::kEnter);
}

// Each case offers one faulty record to a journal holding a single good one. After the message the
// form must come back with the cursor on the field to correct, and the journal must stay as it
// was.
TEST_F(JournalBrowser, RefusedRecordsBringTheFormBackOnTheRefusedField) {
  struct Case {
    const char* name;
    const char* date;
    const char* doc;
    const char* amount;
    const char* message;
    // Screen row 8 is the date, 10 the document number and 12 the customer.
    int fieldRow;  // the row of the field the form opens on again
  };
  const Case cases[] = {
      {"a duplicate", "01.03.98", "N0", "1.00", "Эта запись уже внесена !", 8},
      {"a duplicate in other Cyrillic case", "01.03.98", "N0", "1.00", "Эта запись уже внесена !", 8},
      {"no document number", "05.03.98", nullptr, "1.00", " Незаполненное поле !", 10},
      {"no date", nullptr, "B-1", "1.00", "    Неуказана дата !", 8},
      {"31.02.98 is no date", "310298", "B-1", "1.00", "    Неуказана дата !", 8},
      {"29.02.98 is no date", "290298", "B-1", "1.00", "    Неуказана дата !", 8},
      {"no customer", "05.03.98", "B-1", "1.00", " Незаполненное поле !", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The duplicate cases repeat this record's date, document, customer, goods and amount.
    const std::string existing = JRecord("01.03.98", "N0", "Иванов", "Гвозди", "1.00");
    WriteJournal({existing});
    PressButton(term, 5);
    std::string seen;
    const std::string name = c.name;
    // The customer is chosen by the case's name, so renaming one of these two cases changes what
    // it types.
    std::string customer = name == "a duplicate in other Cyrillic case" ? "иВАНОВ" : name == "no customer" ? "" : "Иванов";
    FillEntry(c.date, c.doc, customer.c_str(), "Гвозди", c.amount);
    Message(seen);
    // Start values that are no screen position, so a step that never ran does not match by chance.
    int cursorRow = -1, cursorCol = -1;
    std::string form;
    term.Action([&] {
      cursorRow = CursorRow();
      cursorCol = CursorCol();
      form = WholeScreen();
    });
    // Three Escs are needed because the form is open again; with a form that had closed, some of
    // them would be left over and StepsLeft would tell.
    term.Key(keys::kEsc);  // to the buttons
    term.Key(keys::kEsc);  // the form closes
    term.Key(keys::kEsc);  // the browser ends
    RunJournal(SalesJournal());
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_NE(seen.find(c.message), std::string::npos) << seen;
    EXPECT_NE(form.find("Добавление записи."), std::string::npos) << form;
    EXPECT_EQ(cursorRow, c.fieldRow);
    EXPECT_EQ(cursorCol, 35);
    EXPECT_EQ(JournalRecords(), std::vector<std::string>{existing});
  }
}

// The journal is kept in date order, and a new record goes behind those of its own date. The list
// must then show it as current, scrolled as needed.
TEST_F(JournalBrowser, TheNewRecordIsCurrentAfterAnAdd) {
  struct Case {
    const char* name;
    int before;        // records dated 01.03.98 ... in the journal
    const char* date;  // of the new record
    // Counted from 0 in the file. With twenty records from 01.03.98 on, one dated 05.03.98 follows
    // the five up to that day and lands at 5.
    int index;         // where it goes
    // Equal to the index while that fits the 13 rows; a record at index 20 is shown on the last
    // row, 12.
    int row;           // the list row it is current on
  };
  const Case cases[] = {
      {"into an empty list position 0", 5, "010298", 0, 0},
      {"after the same date", 20, "050398", 5, 5},
      {"12 records before it: the last row", 20, "120398", 12, 12},
      {"last of all", 20, "250398", 20, 12},
      {"01.01.00 after 31.12.99", 20, "010100", 20, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteJournal(Dated(c.before));
    PressButton(term, 5);
    FillEntry(c.date, "NEW", "Петров", "Доски", "7");
    // CurrentRow answers -1 when no row is current, so -2 means that the snapshot was not taken.
    int row = -2;
    std::string list;
    SnapCurrentRow(row);
    Snap(list);
    term.Key(keys::kEsc);
    RunJournal(SalesJournal());
    std::vector<std::string> records = JournalRecords();
    ASSERT_EQ(records.size(), static_cast<size_t>(c.before + 1));
    // The document number follows the 8 bytes of the date.
    EXPECT_EQ(records[static_cast<size_t>(c.index)].substr(8, 3), "NEW");
    EXPECT_EQ(row, c.row);
    EXPECT_NE(list.find("│NEW"), std::string::npos);
  }
}

// After a delete the record that moved up takes the place of the deleted one; at the end of the
// journal, where nothing follows, the new last record does.
TEST_F(JournalBrowser, DeletingMakesTheFollowingOrTheNewLastRecordCurrent) {
  struct Case {
    const char* name;
    int records;
    int downs;       // Down presses from the first record
    int rowAfter;    // the current list row after the delete
    std::string currentDoc;
  };
  const Case cases[] = {
      {"the middle of three: the third follows", 3, 1, 1, "N2"},
      {"the first", 3, 0, 0, "N1"},
      {"the last of three: the new last", 3, 2, 1, "N1"},
      {"the last of twenty: the new last on the last row", 20, 19, 12, "N18"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteJournal(Dated(c.records));
    // Nineteen presses bring the list of twenty to N19 on the bottom row. With N19 deleted, N18 is
    // drawn on that same row.
    for (int i = 0; i < c.downs; ++i) term.Key(keys::kDown);
    PressButton(term, 2);
    std::string question;
    Answer(true, question);
    int row = -2;
    std::string list;
    SnapCurrentRow(row);
    Snap(list);
    term.Key(keys::kEsc);
    RunJournal(SalesJournal());
    EXPECT_NE(question.find("Подтвердите удаление"), std::string::npos);
    EXPECT_EQ(JournalRecords().size(), static_cast<size_t>(c.records - 1));
    EXPECT_EQ(row, c.rowAfter);
    std::vector<std::string> lines;
    // Cuts the kept screen into its 25 lines, so the record can be looked for on the very line
    // that is marked as current.
    for (size_t at = 0, next; (next = list.find('\n', at)) != std::string::npos; at = next + 1)
      lines.push_back(list.substr(at, next - at));
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_NE(lines[static_cast<size_t>(5 + c.rowAfter)].find("│" + c.currentDoc + " "), std::string::npos)
        << lines[static_cast<size_t>(5 + c.rowAfter)];
  }
}

// With no record left there is nothing to list: after the confirmed delete come the message about
// the mask and then the question asked of an empty journal. The script must answer all three in
// this order.
TEST_F(JournalBrowser, DeletingTheOnlyRecordResetsTheMaskAndAsksAgain) {
  WriteJournal(Dated(1));
  PressButton(term, 2);
  std::string confirm, reset, question;
  Answer(true, confirm);
  Message(reset);
  Answer(false, question);
  RunJournal(SalesJournal());
  EXPECT_NE(reset.find("Маска будет сброшена !"), std::string::npos) << reset;
  EXPECT_NE(question.find("Внести первую запись ?"), std::string::npos) << question;
  EXPECT_EQ(ReadFileBytes("SELL1.BAS").size(), 0u);
}

TEST_F(JournalBrowser, ADeclinedDeleteChangesNothing) {
  WriteJournal(Dated(3));
  PressButton(term, 2);
  std::string confirm;
  Answer(false, confirm);
  term.Key(keys::kEsc);
  RunJournal(SalesJournal());
  // The comparison is of whole records, so a changed byte would show as well as a missing record.
  EXPECT_EQ(JournalRecords(), Dated(3));
}

TEST_F(JournalBrowser, EditAndDuplicate) {
  // An edit saved unchanged closes the form and writes nothing; a new date
  // moves the record behind every record up to that date, and it is current
  // there.
  WriteJournal(Dated(5));
  // The fourth button edits. Right is pressed three times from the first.
  PressButton(term, 4);
  std::string title, afterUnchanged;
  // Set by the two steps below. The check that the first is no longer -1 shows that the form was
  // reached, so that two untouched values cannot pass for equal counts.
  long writesAtForm = -1, writesAfterUnchanged = -1;
  Snap(title);
  term.Action([&] { writesAtForm = FileFaults().writes; });
  // Five Enters pass the five fields and the sixth presses the form's first button.
  term.Keys({keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter});
  Snap(afterUnchanged);
  term.Action([&] { writesAfterUnchanged = FileFaults().writes; });
  // The edit button is still current: the form again, on the first field, a
  // later day (the full segment emptied first, since the editor inserts).
  term.Key(keys::kEnter);
  term.Keys({keys::kDelete, keys::kDelete});
  term.Type("04");
  // Only the day was typed; the six Enters again pass the fields and press the button.
  for (int i = 0; i < 6; ++i) term.Key(keys::kEnter);
  int row = -2;
  SnapCurrentRow(row);
  // Duplicate the current record with another document number.
  term.Key(keys::kLeft);  // the fourth button is current: to the third
  term.Key(keys::kEnter);
  std::string duplicateTitle;
  Snap(duplicateTitle);
  term.Key(keys::kEnter);
  // The Enter before it passed the date. The editor inserts, so typing X in front of "N0" makes
  // the number "XN0", and the record is no duplicate.
  term.Type("X");
  for (int i = 0; i < 5; ++i) term.Key(keys::kEnter);
  term.Key(keys::kEsc);
  RunJournal(SalesJournal());

  EXPECT_NE(title.find("Изменение записи."), std::string::npos) << title;
  EXPECT_EQ(afterUnchanged.find("Изменение записи."), std::string::npos) << afterUnchanged;
  EXPECT_EQ(afterUnchanged.find("Эта запись уже внесена !"), std::string::npos) << afterUnchanged;
  EXPECT_NE(afterUnchanged.find("│01.03.98│N0 "), std::string::npos) << afterUnchanged;
  EXPECT_GE(writesAtForm, 0);
  // The count of writes is the same before and after, so saving an unchanged record touches
  // neither the journal nor the index.
  EXPECT_EQ(writesAfterUnchanged, writesAtForm);
  EXPECT_NE(duplicateTitle.find("Размножение записи."), std::string::npos) << duplicateTitle;
  std::vector<std::string> records = JournalRecords();
  ASSERT_EQ(records.size(), 6u);
  // N0, now dated 04.03.98, stands behind N3 of the same day and before N4 of the 5th. Its copy
  // has the same date and goes behind it.
  const std::vector<std::string> docs = {"N1", "N2", "N3", "N0", "XN0", "N4"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(records[i].substr(8, 15), JField(docs[i], 15)) << i;
  EXPECT_EQ(records[3].substr(0, 8), "04.03.98");
  EXPECT_EQ(row, 3);
}

// Delete, duplicate and edit on a current record that cannot be read through
// the index: the message, no question and no form, and nothing changes.
TEST_F(JournalBrowser, ARecordThatCannotBeReadIsSaidSoByDeleteDuplicateAndEdit) {
  // Dated later than the three records, so the grown journal is still in date order.
  const std::string added = JRecord("09.03.98", "Z", "Петров", "Доски", "5.00");
  // Two ways to spoil the read, each tried with the second, third and fourth button: delete,
  // duplicate and edit.
  for (bool grown : {true, false}) {
    for (int button : {2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << "button " << button
                                      << (grown ? ", the journal grown behind it" : ", the read failing"));
      WriteJournal(Dated(3));
      // The button is chosen first and the fault set afterwards, so that opening and drawing the
      // list are not disturbed and the next Enter meets it.
      for (int i = 1; i < button; ++i) term.Key(keys::kRight);
      term.Action([&] {
        // The journal becomes longer than it was when the browser made its index.
        if (grown) WriteFileBytes("SELL1.BAS", ReadFileBytes("SELL1.BAS") + added);
        else FileFaults().failReadAt = FileFaults().reads + 1;  // the index entry of the current record
      });
      term.Key(keys::kEnter);
      std::string seen, after;
      Message(seen);
      Snap(after);
      term.Key(keys::kEsc);
      RunJournal(SalesJournal());
      // Clears the read fault, which would otherwise last into the next round.
      ResetFileFaults();
      EXPECT_EQ(term.StepsLeft(), 0u);
      EXPECT_NE(seen.find("Ошибка чтения/записи"), std::string::npos) << seen;
      EXPECT_EQ(seen.find("Подтвердите удаление"), std::string::npos) << seen;
      EXPECT_EQ(after.find("записи."), std::string::npos) << after;  // no entry form
      std::vector<std::string> want = Dated(3);
      // The record added behind the browser's back is expected to stay; nothing else may differ.
      if (grown) want.push_back(added);
      EXPECT_EQ(JournalRecords(), want);
    }
  }
}

// The three ways out must leave the same state: script used up, screen restored, index file
// emptied.
TEST_F(JournalBrowser, ExitByEscByTheExitButtonAndBySecondClick) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    WriteJournal(Dated(2));
    if (way == 0) term.Key(keys::kEsc);
    if (way == 1) {
      // Left from the first button goes round to the last.
      term.Key(keys::kLeft);  // from the first to the seventh
      term.Key(keys::kEnter);
    }
    if (way == 2) {
      // The first click makes the button current and the second one presses it, although it falls
      // on another column.
      term.Click(70, 23);
      term.Click(76, 23);
    }
    RunJournal(SalesJournal());
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_EQ(ScreenSaveDepth(), 1);
    EXPECT_EQ(ReadFileBytes("COORD.DAT").size(), 0u);
  }
}

// One step of the list reads the current record and the shown rows, however
// long the journal is.
TEST_F(JournalBrowser, AStepOfTheListReadsOnlyTheShownRows) {
  // The longer journal must not cost more reads than the short one. A step that went through the
  // whole index or file would give itself away with 3000 records.
  for (int count : {20, 3000}) {
    SCOPED_TRACE(count);
    WriteJournal(Dated(count));
    std::vector<long> reads;
    // Notes the count of reads so far; the differences between neighbouring marks are the cost of
    // Down, PgDn and Ctrl+PgDn.
    auto mark = [&] { reads.push_back(FileFaults().reads); };
    term.Action(mark);
    term.Key(keys::kDown);
    term.Action(mark);
    term.Key(keys::kPgDn);
    term.Action(mark);
    term.Key(keys::kCtrlPgDn);
    term.Action(mark);
    term.Key(keys::kEsc);
    RunJournal(SalesJournal());
    ASSERT_EQ(reads.size(), 4u);
    for (size_t i = 1; i < reads.size(); ++i) {
      // The current record, then 13 rows: an index entry and a record each.
      EXPECT_EQ(reads[i] - reads[i - 1], 2 * (1 + 13)) << "step " << i;
    }
  }
}

// Thirteen rows show twenty records, so the last page begins with record 7. The jump to the end
// keeps the cursor on its row, here row 4 after four Downs.
TEST_F(JournalBrowser, NavigationOverTwentyRecords) {
  WriteJournal(Dated(20));
  std::string afterLast, afterDowns;
  int rowLast = -1, rowDowns = -1;
  for (int i = 0; i < 4; ++i) term.Key(keys::kDown);
  term.Key(keys::kCtrlPgDn);
  Snap(afterLast);
  SnapCurrentRow(rowLast);
  term.Key(keys::kCtrlPgUp);
  // More presses than the 19 that lead to the last record; the extra ones must change nothing.
  for (int i = 0; i < 25; ++i) term.Key(keys::kDown);
  Snap(afterDowns);
  SnapCurrentRow(rowDowns);
  term.Key(keys::kEsc);
  RunJournal(SalesJournal());
  // Ctrl+PgDn shows records 7..19 with the cursor row kept.
  EXPECT_NE(afterLast.find("│08.03.98│N7 "), std::string::npos);
  EXPECT_EQ(afterLast.find("│07.03.98│N6 "), std::string::npos);
  EXPECT_EQ(rowLast, 4);
  // Down stops with record 19 on the last row; the thumb above the down arrow.
  EXPECT_EQ(rowDowns, 12);
  EXPECT_NE(afterDowns.find("│20.03.98│N19"), std::string::npos);
  EXPECT_NE(afterDowns.find("Всего показано:       20 "), std::string::npos);
}

// The click on the list selects record 4. The click below the thumb moves on by 13 to record 17,
// which is drawn on the last row.
TEST_F(JournalBrowser, PressesOnTheListAndTheScrollBar) {
  WriteJournal(Dated(20));
  int rowClicked = -1, rowPgDn = -1;
  std::string pageDown;
  term.Click(30, 9);   // list row 4
  SnapCurrentRow(rowClicked);
  term.Click(78, 15);  // the track below the thumb: PgDn
  SnapCurrentRow(rowPgDn);
  Snap(pageDown);
  term.Key(keys::kEsc);
  RunJournal(SalesJournal());
  EXPECT_EQ(rowClicked, 4);
  EXPECT_EQ(rowPgDn, 12);
  EXPECT_NE(pageDown.find("│18.03.98│N17"), std::string::npos);  // record 4 + 13
}

TEST_F(JournalBrowser, PrintShowsTheListingUnderTheJournalsTitle) {
  WriteJournal(Dated(3), "SELL2.BAS");
  // The sixth button prints, which opens the listing in the viewer.
  PressButton(term, 6);
  std::string viewer;
  Snap(viewer);
  term.Key(keys::kEsc);
  std::string back;
  Snap(back);
  term.Key(keys::kEsc);
  RunJournal(PaymentsJournal());
  // The title has to stand at the very start of the screen's first line.
  EXPECT_EQ(viewer.substr(0, viewer.find('\n')).find("Оплачено за товар, услугу"), 0u) << viewer;
  // Lines of 77 bytes: three for the records and eight for the heading and the end.
  EXPECT_EQ(ReadFileBytes("REPORT.TXT").size(), 11u * 77);
  // The list must be drawn again once the viewer is closed.
  EXPECT_NE(back.find("Всего показано:        3 "), std::string::npos) << back;
}

// Runs the same steps on the other journal: its own file, title and column heading, and a second
// pick from the forms of payment in place of the goods.
TEST_F(JournalBrowser, ThePaymentsJournalHasItsOwnLabelsAndDictionary) {
  std::string question, form, list;
  Answer(true, question);
  Snap(form);
  FillEntry("050398", "P-1", "Иванов", "Наличные", "300");
  Snap(list);
  term.Key(keys::kEsc);
  RunJournal(PaymentsJournal());
  EXPECT_NE(form.find("Форма оплаты:"), std::string::npos) << form;
  EXPECT_EQ(form.find("Товар(Услуга):"), std::string::npos) << form;
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[1], &PaymentFormsDictionary());
  EXPECT_NE(list.find("Оплачено за товар, услугу"), std::string::npos);
  EXPECT_NE(list.find("Форма"), std::string::npos);
  EXPECT_NE(list.find("оплаты"), std::string::npos);
  EXPECT_NE(list.find("Форма оплаты: все"), std::string::npos) << list;
  EXPECT_EQ(JournalRecords("SELL2.BAS"), std::vector<std::string>{JRecord("05.03.98", "P-1", "Иванов", "Наличные", "300.00")});
  // Working on the payments must not create the file of the sales.
  EXPECT_FALSE(std::filesystem::exists("SELL1.BAS"));
}

// A journal or an index that can be neither opened nor created: the message
// and back, nothing made elsewhere.
TEST_F(JournalBrowser, FilesThatCannotBeOpenedOrCreated) {
  for (const char* blocked : {"SELL1.BAS", "COORD.DAT"}) {
    SCOPED_TRACE(blocked);
    // A directory under the file's name can be neither opened as a file nor replaced by a new one.
    std::filesystem::create_directory(blocked);
    std::string seen;
    Message(seen);
    Cells before = ScreenCells();
    RunJournal(SalesJournal());
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_NE(seen.find("Ошибка чтения/записи"), std::string::npos) << seen;
    EXPECT_EQ(ScreenCells(), before);
    EXPECT_EQ(ScreenSaveDepth(), 1);
    std::filesystem::remove(blocked);
    // With the blocking directory gone, an index that could not be opened leaves nothing behind,
    // so no journal was created either. With the journal blocked, one file may remain.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()),
              std::string(blocked) == "COORD.DAT" ? 0 : 1);
    // Empties the directory for the next round.
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
  }
}

// A journal past what the index holds (a sparse file: no disk is used):
// the message says so inside the message window, its right frame whole.
TEST_F(JournalBrowser, AJournalTooLargeForTheIndexIsSaidInsideTheMessageWindow) {
  WriteJournal(Dated(1));
  // 2^32 / 70 is 61356675 whole records. Two more give 4294967390 bytes, just past 4294967296 and
  // still a multiple of the record length.
  std::filesystem::resize_file("SELL1.BAS", ((uint64_t{1} << 32) / 70 + 2) * 70);
  std::string text, frame;
  term.Action([&] {
    text = test::ScreenText(10, 25, 34);
    // The text takes columns 25 to 58, so column 59 is where the frame must still be whole.
    frame = test::ScreenText(10, 59, 1);
  });
  term.Key(keys::kEnter);
  RunJournal(SalesJournal());
  EXPECT_EQ(text, "Журнал свыше 4 Гбайт для индекса !");
  EXPECT_EQ(frame, "│");
}

// Ten records are 700 bytes. The free space is set to 419, one byte below half of that plus one
// record of 70, and opening must refuse with its own message.
TEST_F(JournalBrowser, NoSpaceAtOpeningEndsTheBrowser) {
  WriteJournal(Dated(10));
  FileFaults().freeSpaceSet = true;
  FileFaults().freeSpace = 700 / 2 + 70 - 1;
  std::string seen;
  Message(seen);
  Cells before = ScreenCells();
  RunJournal(SalesJournal());
  EXPECT_NE(seen.find("На диске нет места !"), std::string::npos) << seen;
  EXPECT_EQ(ScreenCells(), before);
  EXPECT_EQ(JournalRecords(), Dated(10));
}

// Every failing write of the refresh at opening (the index): the message,
// the browser ends, the journal is untouched.
TEST_F(JournalBrowser, ARefreshWhoseIndexWriteFailsEndsTheBrowser) {
  // So many records that the index takes several writes; with a small journal there would be
  // hardly a write in the middle to fail.
  const std::vector<std::string> records = Dated(40000);
  WriteJournal(records);
  ResetFileFaults();
  term.Key(keys::kEsc);
  RunJournal(SalesJournal());
  // A run without faults counts the writes from opening to the end. The loop then repeats the run
  // once for each of them, with that one failing.
  const long writes = FileFaults().writes;
  ASSERT_GE(writes, 3) << "writes " << writes;
  for (long n = 1; n <= writes; ++n) {
    SCOPED_TRACE(n);
    ResetFileFaults();
    FileFaults().failWriteAt = n;
    std::string seen;
    // A message is closed with Enter; the list is left with Esc.
    term.Action([&] {
      // The step looks at the screen before it chooses its key, as it is not known beforehand
      // whether this write brings a message or the list. The chosen key is queued while the
      // browser is running.
      seen = WholeScreen();
      term.Key(seen.find("Ошибка чтения/записи") != std::string::npos ? keys::kEnter : keys::kEsc);
    });
    Cells before = ScreenCells();
    RunJournal(SalesJournal());
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_EQ(ScreenCells(), before);
    // Whichever write fails, the journal must still hold the records it was given.
    EXPECT_EQ(JournalRecords(), records);
    // Only the emptying of the index at the normal end may fail unseen.
    if (n < writes) {
      EXPECT_NE(seen.find("Ошибка чтения/записи"), std::string::npos) << seen;
    }
  }
}

// A change whose writes fail: the message, the browser ends, the records as
// they were.
TEST_F(JournalBrowser, AFailedChangeEndsTheBrowserWithTheMessage) {
  // Each kind of change is made with a disk that has just stopped taking writes. The browser must
  // say so, end, and leave the five records in place.
  enum What { Add, Delete, Edit };
  for (What what : {Add, Delete, Edit}) {
    SCOPED_TRACE(what);
    WriteJournal(Dated(5));
    // From here on the disk takes no write.
    term.Action([] {
      // Set by a step of the script and not before the run, because opening the browser writes
      // too. The next write fails and, being sticky, so do those after it, attempts to put things
      // right included.
      FileFaults().failWriteAt = FileFaults().writes + 1;
      FileFaults().sticky = true;
    });
    std::string seen, confirm;
    if (what == Add) {
      PressButton(term, 5);
      FillEntry("090398", "NEW", "Петров", "Доски", "7");
    } else if (what == Delete) {
      PressButton(term, 2);
      Answer(true, confirm);
    } else {
      PressButton(term, 4);
      // Passes the date, so that the X goes into the document number and the record really
      // changes; an unchanged one would not be written at all.
      term.Key(keys::kEnter);
      term.Type("X");
      for (int i = 0; i < 5; ++i) term.Key(keys::kEnter);
    }
    Message(seen);
    Cells before = ScreenCells();
    RunJournal(SalesJournal());
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_NE(seen.find("Ошибка чтения/записи"), std::string::npos) << seen;
    EXPECT_EQ(ScreenCells(), before);
    // The faults go before the next round, which has to write a new journal.
    ResetFileFaults();
    EXPECT_EQ(JournalRecords(), Dated(5));
  }
}

TEST_F(JournalBrowser, TheFirstRecordFormLeftByItsExitButtonOrByEsc) {
  // The exit button: the empty list, and the next event brings the mask
  // reset and the question again.
  std::string question, empty, reset, again;
  Answer(true, question);
  term.Key(keys::kEsc);  // to the form's buttons
  // Two Rights lead from the form's first button to its third.
  term.Keys({keys::kRight, keys::kRight, keys::kEnter});  // "     Выход     "
  Snap(empty);
  // Any event would do after the empty list; this key is the one that brings the message.
  term.Key(keys::kDown);
  Message(reset);
  Answer(false, again);
  RunJournal(SalesJournal());
  EXPECT_NE(empty.find("Всего показано:        0 "), std::string::npos) << empty;
  EXPECT_NE(reset.find("Маска будет сброшена !"), std::string::npos) << reset;
  EXPECT_NE(again.find("Внести первую запись ?"), std::string::npos) << again;

  // Esc: the browser ends at once.
  Answer(true, question);
  // The first Esc goes from the fields to the buttons and the second leaves the form. No further
  // key is queued, so the browser has to end by itself.
  term.Keys({keys::kEsc, keys::kEsc});
  Cells before = ScreenCells();
  RunJournal(SalesJournal());
  EXPECT_EQ(term.StepsLeft(), 0u);
  EXPECT_EQ(ScreenCells(), before);
  EXPECT_EQ(ReadFileBytes("SELL1.BAS"), "");
}

// The form opened for a duplicate starts filled. Clearing must blank the fields but leave the form
// a duplicate, and leaving it must not write.
TEST_F(JournalBrowser, ClearFieldsBlanksTheFormAndLeavingItSavesNothing) {
  WriteJournal(Dated(2));
  PressButton(term, 3);  // duplicate: the form starts with the current record
  std::string title, dateFilled, docFilled, dateCleared, docCleared;
  term.Action([&] {
    dateFilled = ScreenText(8, 34, 11);
    docFilled = ScreenText(10, 34, 17);
  });
  // The buttons are reached with Esc; the second one clears the fields.
  term.Key(keys::kEsc);
  term.Keys({keys::kRight, keys::kEnter});  // " Очистить поля "
  term.Action([&] {
    title = ScreenText(6, 32, 19);
    dateCleared = ScreenText(8, 34, 11);
    docCleared = ScreenText(10, 34, 17);
  });
  term.Keys({keys::kEsc, keys::kEsc});  // the form left with Esc
  term.Key(keys::kEsc);
  RunJournal(SalesJournal());
  EXPECT_EQ(dateFilled, " 01.03.98 ↓");
  EXPECT_EQ(docFilled, " N0              ");
  EXPECT_EQ(title, "Размножение записи.");
  // A cleared date keeps its two dots and the arrow of the field.
  EXPECT_EQ(dateCleared, "   .  .   ↓");
  EXPECT_EQ(docCleared, std::string(17, ' '));
  EXPECT_EQ(JournalRecords(), Dated(2));
}

TEST_F(JournalBrowser, AJournalWithoutAMaskFormSaysSo) {
  // A copy, so switching the mask off does not touch the descriptor used by the other tests.
  JournalDescriptor unmasked = SalesJournal();
  unmasked.MaskEnabled = 0;
  WriteJournal(Dated(2));
  std::string seen, list;
  term.Key(keys::kEnter);  // the first button, "  Маска  "
  Message(seen);
  Snap(list);
  term.Key(keys::kEsc);
  RunJournal(unmasked);
  EXPECT_NE(seen.find("Процедура еще не создана"), std::string::npos) << seen;
  EXPECT_EQ(list.find("Показано"), std::string::npos) << list;  // no status box either
}

// Six records in date order for the mask tests. They are chosen to lie on the edges: the days just
// before and after March 1998, one customer in two spellings of case, two equal amounts and one of
// 0.00.
class JournalMaskDialog : public JournalBrowserTest {
 protected:
  JournalMaskDialog() {
    WriteJournal({JRecord("05.05.95", "F", "Иванов", "Гвозди", "20.00"),
                  JRecord("28.02.98", "A", "Иванов", "Гвозди", "100.00"),
                  JRecord("01.03.98", "B", "Петров", "Доски", "50.00"),
                  JRecord("15.03.98", "C", "иванов", "Доски", "100.00"),
                  JRecord("31.03.98", "D", "Сидоров", "Гвозди", "500.00"),
                  JRecord("01.04.98", "E", "Петров", "Краска", "0.00")});
  }
  // The document numbers in the order of the file, which is what a list without a mask shows.
  const std::vector<std::string> all = {"F", "A", "B", "C", "D", "E"};
};

TEST_F(JournalMaskDialog, MasksAndTheRecordsTheyShow) {
  struct Case {
    const char* name;
    // In these six fields nullptr and "" both type nothing; they differ in how far FillMask walks
    // before it goes to the buttons.
    const char* from;
    const char* to;
    const char* customer;
    const char* item;
    const char* amountFrom;
    const char* amountTo;
    // The documents the list must show afterwards; after a refusal these are all six, since no
    // mask was in force before.
    std::vector<std::string> shown;
    const char* message;  // a refusal: the form comes again, left with Esc Esc
  };
  const Case cases[] = {
      {"an all-blank mask", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, all, nullptr},
      {"March 1998, both end days", "010398", "310398", nullptr, nullptr, nullptr, nullptr, {"B", "C", "D"}, nullptr},
      {"one day", "150398", "150398", nullptr, nullptr, nullptr, nullptr, {"C"}, nullptr},
      {"only the upper date", nullptr, "010398", nullptr, nullptr, nullptr, nullptr, {"F", "A", "B"}, nullptr},
      {"31.02.98 sets no bound", "310298", nullptr, nullptr, nullptr, nullptr, nullptr, all, nullptr},
      {"a backwards period", "010498", "010398", nullptr, nullptr, nullptr, nullptr, all, "Неверный период !"},
      {"one amount", nullptr, nullptr, nullptr, nullptr, "100", "100", {"A", "C"}, nullptr},
      {"backwards amounts", nullptr, nullptr, nullptr, nullptr, "500", "100", all, "Неверный диапазон сумм !"},
      {"amounts passed through set no bound", nullptr, nullptr, nullptr, nullptr, "", "", all, nullptr},
      {"every field passed through", "", "", "", "", "", "", all, nullptr},
      {"0.00 typed is a bound", nullptr, nullptr, nullptr, nullptr, "0", "0", {"E"}, nullptr},
      {"29.02.96 is a bound", "290296", nullptr, nullptr, nullptr, nullptr, nullptr, {"A", "B", "C", "D", "E"}, nullptr},
      {"29.02.97 sets none", "290297", nullptr, nullptr, nullptr, nullptr, nullptr, all, nullptr},
      {"a customer in any Cyrillic case", nullptr, nullptr, "ИВАНОВ", nullptr, nullptr, nullptr, {"F", "A", "C"},
       nullptr},
      {"customer and goods", nullptr, nullptr, "Иванов", "Доски", nullptr, nullptr, {"C"}, nullptr},
      {"a mask that selects nothing", nullptr, nullptr, "Никто", nullptr, nullptr, nullptr, all,
       "По данной маске нет данных !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string form, seen, status;
    std::vector<std::string> shown;
    PressButton(term, 1);
    Snap(form);
    FillMask(c.from, c.to, c.customer, c.item, c.amountFrom, c.amountTo);
    // A refusal brings a message and then the form once more, so these cases need three keys that
    // the others must not have.
    if (c.message) {
      Message(seen);
      term.Keys({keys::kEsc, keys::kEsc});  // the form again: to its buttons, closed
    }
    SnapDocs(shown);
    Snap(status);
    term.Key(keys::kEsc);
    RunJournal(SalesJournal());
    EXPECT_EQ(term.StepsLeft(), 0u);
    EXPECT_NE(form.find("Выберите значения полей для просмотра"), std::string::npos) << form;
    EXPECT_NE(form.find(" Установ маски "), std::string::npos) << form;
    if (c.message) {
      EXPECT_NE(seen.find(c.message), std::string::npos) << seen;
      EXPECT_NE(status.find("Даты от: все"), std::string::npos) << status;  // the mask in force kept
    }
    EXPECT_EQ(shown, c.shown);
    // The count is set to the right, so this number of blanks fits counts of one digit, which six
    // records never exceed.
    EXPECT_NE(status.find("Всего показано:        " + std::to_string(c.shown.size()) + " "), std::string::npos)
        << status;
  }
}

TEST_F(JournalMaskDialog, TheStatusBoxShowsTheMaskInForceAndANewMaskThatFailsKeepsIt) {
  std::string status, again, formAgain;
  std::vector<std::string> shownAfter;
  PressButton(term, 1);
  // From 01.03.98 on, the customer leaves only C: F and A are his too, but earlier.
  FillMask("010398", nullptr, "Иванов", nullptr, nullptr, nullptr);
  Snap(status);
  // The form shows the mask in force; a mask with no data leaves it in force.
  term.Key(keys::kEnter);  // the mask button is still current
  Snap(formAgain);
  term.Keys({keys::kEsc});
  // Clearing comes first, since the form opens with the mask in force and its date would otherwise
  // still be there. The filling then starts from the first field.
  term.Key(keys::kRight);  // " Очистить поля "
  term.Key(keys::kEnter);
  FillMask(nullptr, nullptr, "Никто", nullptr, nullptr, nullptr);
  std::string none;
  Message(none);
  // Leaves the form that came back after the message; the mask of before must still apply.
  term.Keys({keys::kEsc, keys::kEsc});
  Snap(again);
  SnapDocs(shownAfter);
  term.Key(keys::kEsc);
  RunJournal(SalesJournal());
  EXPECT_NE(status.find("Даты от: 01.03.98"), std::string::npos) << status;
  EXPECT_NE(status.find("Покупатели: Иванов"), std::string::npos) << status;
  EXPECT_NE(status.find("До: все"), std::string::npos) << status;
  EXPECT_NE(formAgain.find("01.03.98"), std::string::npos) << formAgain;
  EXPECT_NE(formAgain.find("Иванов"), std::string::npos) << formAgain;
  EXPECT_NE(none.find("По данной маске нет данных !"), std::string::npos);
  // The refused mask changed neither the shown records nor the status box.
  EXPECT_EQ(shownAfter, (std::vector<std::string>{"C"}));
  EXPECT_NE(again.find("Покупатели: Иванов"), std::string::npos) << again;
}

// The mask shows C alone. With C deleted the mask selects nothing, though the journal still has
// records, so it is reset and the other five appear without the question about a first record.
TEST_F(JournalMaskDialog, DeletingTheLastRecordAMaskShowsResetsTheMask) {
  std::string reset, status;
  std::vector<std::string> shown;
  PressButton(term, 1);
  FillMask("150398", "150398", nullptr, nullptr, nullptr, nullptr);
  term.Key(keys::kRight);  // from the mask button to " Удалить "
  term.Key(keys::kEnter);
  std::string confirm;
  Answer(true, confirm);
  Message(reset);
  SnapDocs(shown);
  Snap(status);
  term.Key(keys::kEsc);
  RunJournal(SalesJournal());
  EXPECT_NE(reset.find("Маска будет сброшена !"), std::string::npos) << reset;
  EXPECT_EQ(shown, (std::vector<std::string>{"F", "A", "B", "D", "E"}));
  EXPECT_NE(status.find("Даты от: все"), std::string::npos) << status;
  EXPECT_EQ(JournalRecords().size(), 5u);
}

TEST_F(JournalMaskDialog, AListingUnderAMaskHoldsOnlyTheSelectedRecords) {
  PressButton(term, 1);
  FillMask(nullptr, nullptr, "Петров", nullptr, nullptr, nullptr);
  // The mask button is still current after the form; five steps lead to the sixth button.
  for (int i = 0; i < 5; ++i) term.Key(keys::kRight);  // to "  Печать "
  term.Key(keys::kEnter);
  term.Key(keys::kEsc);  // the viewer
  term.Key(keys::kEsc);
  RunJournal(SalesJournal());
  const std::string file = ReadFileBytes("REPORT.TXT");
  // Eight lines of heading and end and two records, B and E: the records outside the mask add no
  // line.
  ASSERT_EQ(file.size(), 10u * 77);
  // The records begin after seven lines, and the document number stands at byte 10 of its line.
  EXPECT_EQ(file.substr(7 * 77 + 10, 2), "B ");
  EXPECT_EQ(file.substr(8 * 77 + 10, 2), "E ");
}

}  // namespace
}  // namespace debitor::test
