// The real program on a terminal: menu item 1 on an empty directory, the
// first sale entered with its customer and goods picked from dictionaries
// made on the way, a second sale, a mask that shows one of them, the listing
// in the viewer, and the menu back with item 1 highlighted.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e_files.h"
#include "vterm_harness.h"

namespace debitor::e2e {
namespace {

// The dictionary window's first-entry question answered Yes and the word
// typed into its entry dialog and saved.
void FirstWord(VtermSession& s, std::string_view title, int titleCol, std::string_view word) {
  ASSERT_TRUE(s.WaitForText(1, titleCol, title)) << s.Row(1);
  ASSERT_TRUE(s.WaitForText(10, 30, "Внести первую запись ?")) << s.Row(10);
  s.Send(vt::kLeft);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(10, 32, "Добавление записи.")) << s.Row(10);
  s.Send(std::string(word));
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);
}

TEST(JournalE2E, TwoSalesEnteredOneShownByAMaskAndListed) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F; })) << s.Row(3);
  s.Send(vt::kEnter);

  // An empty directory: the journal window asks for the first record.
  ASSERT_TRUE(s.WaitForText(1, 27, "Закуплено товаров, услуг")) << s.Row(1);
  ASSERT_TRUE(s.WaitForText(10, 30, "Внести первую запись ?")) << s.Row(10);
  EXPECT_EQ(s.Text(23, 2, 9), "  Маска  ");
  EXPECT_EQ(s.Text(23, 68, 9), "  Выход  ");
  s.Send(vt::kLeft);
  s.Send(vt::kEnter);

  // The first sale: its customer and goods made in their dictionaries on the way.
  ASSERT_TRUE(s.WaitForText(6, 32, "Добавление записи.")) << s.Row(6);
  EXPECT_EQ(s.Text(14, 15, 14), "Товар(Услуга):");
  s.Send("050398");
  s.Send(vt::kEnter);
  s.Send("A-1");
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.CursorRow() == 12; })) << s.CursorRow();
  s.Send(vt::kF4);
  FirstWord(s, "Словарь Покупателей", 31, "Петров");
  ASSERT_TRUE(s.WaitForText(4, 32, "│Петров         │")) << s.Row(4);
  s.Send(vt::kEnter);  // " Выбрать "
  ASSERT_TRUE(s.WaitForText(12, 34, " Петров          ↓")) << s.Row(12);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.CursorRow() == 14; })) << s.CursorRow();
  s.Send(vt::kF4);
  FirstWord(s, "Словарь Товаров и Услуг", 29, "Стул");
  ASSERT_TRUE(s.WaitForText(4, 32, "│Стул           │")) << s.Row(4);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(14, 34, " Стул            ↓")) << s.Row(14);
  s.Send(vt::kEnter);
  s.Send("1250");
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);  // "  Ввод данных  "
  ASSERT_TRUE(s.WaitForText(5, 2, "│05.03.98│A-1           │Петров         │Стул           │1250.00          │"))
      << s.Row(5);
  ASSERT_TRUE(s.WaitForText(18, 52, "Всего показано:        1 ")) << s.Row(18);

  // The second sale: a new customer added in the window, the goods chosen.
  for (int i = 0; i < 4; ++i) s.Send(vt::kRight);  // "Добавить "
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(46, 23) == 0x4F; })) << s.Row(23);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(6, 32, "Добавление записи.")) << s.Row(6);
  s.Send("070398");
  s.Send(vt::kEnter);
  s.Send("B-2");
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.CursorRow() == 12; })) << s.CursorRow();
  s.Send(vt::kF4);
  ASSERT_TRUE(s.WaitForText(4, 32, "│Петров         │")) << s.Row(4);
  for (int i = 0; i < 3; ++i) s.Send(vt::kRight);  // the dictionary's add button
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(10, 32, "Добавление записи.")) << s.Row(10);
  s.Send("Иванов");
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(5, 32, "│Петров         │")) << s.Row(5);
  ASSERT_TRUE(s.WaitForText(4, 32, "│Иванов         │")) << s.Row(4);
  for (int i = 0; i < 3; ++i) s.Send(vt::kLeft);  // back to " Выбрать "
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(12, 34, " Иванов          ↓")) << s.Row(12);
  s.Send(vt::kEnter);
  s.Send(vt::kF4);
  ASSERT_TRUE(s.WaitForText(4, 32, "│Стул           │")) << s.Row(4);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(14, 34, " Стул            ↓")) << s.Row(14);
  s.Send(vt::kEnter);
  s.Send("300");
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(6, 2, "│07.03.98│B-2           │Иванов         │Стул           │300.00           │"))
      << s.Row(6);
  ASSERT_TRUE(s.WaitForText(18, 52, "Всего показано:        2 ")) << s.Row(18);
  EXPECT_EQ(s.PcAttr(20, 6), 0x2F) << "the new record is current";

  // A mask for Петров: only the first sale is shown, the status box says so.
  for (int i = 0; i < 4; ++i) s.Send(vt::kLeft);  // "  Маска  "
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(2, 23) == 0x4F; })) << s.Row(23);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(5, 24, "Выберите значения полей для просмотра")) << s.Row(5);
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.CursorRow() == 11; })) << s.CursorRow();
  s.Send(vt::kF4);
  ASSERT_TRUE(s.WaitForText(5, 32, "│Петров         │")) << s.Row(5);
  s.Send(vt::kDown);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(33, 5) == 0x4F; })) << s.Row(5);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(11, 31, " Петров          ↓")) << s.Row(11);
  s.Send(vt::kEsc);  // to the buttons
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(13, 19) == 0x4F; })) << s.Row(19);
  s.Send(vt::kEnter);  // " Установ маски "
  ASSERT_TRUE(s.WaitForText(18, 52, "Всего показано:        1 ")) << s.Row(18);
  ASSERT_TRUE(s.WaitForText(20, 45, "Покупатели: Петров")) << s.Row(20);
  EXPECT_EQ(s.Text(5, 2, 14), "│05.03.98│A-1 ");
  EXPECT_EQ(s.Text(6, 2, 14), "│        │    ");
  EXPECT_EQ(s.Text(20, 4, 12), "Даты от: все");

  // The listing of what is shown, in the viewer under the journal's title.
  for (int i = 0; i < 5; ++i) s.Send(vt::kRight);  // "  Печать "
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(57, 23) == 0x4F; })) << s.Row(23);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(0, 0, "Закуплено товаров, услуг")) << s.Row(0);
  ASSERT_TRUE(s.WaitForText(9, 0, "└")) << s.Row(9);
  EXPECT_EQ(s.Text(1, 25, 24), "Закуплено товаров, услуг");
  EXPECT_EQ(s.Text(3, 1, 14), "Распечатка за:");
  EXPECT_EQ(s.Text(8, 0, 75),
            "│05.03.98│A-1           │Петров         │Стул           │1250.00          │");
  const std::string dir = s.Dir();
  EXPECT_EQ(std::filesystem::file_size(dir + "/REPORT.TXT"), 9u * 77);
  s.Send(vt::kEsc);

  // Back in the journal, then the menu with item 1 highlighted.
  ASSERT_TRUE(s.WaitForText(18, 52, "Всего показано:        1 ")) << s.Row(18);
  s.Send(vt::kEsc);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F && s.Text(1, 27, 9) != "Закуплено"; })) << s.Row(3);
  EXPECT_EQ(s.PcAttr(19, 7), 0x9F);
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_EQ(Read(dir + "/SELL1.BAS"), Record("05.03.98", "A-1", "Петров", "Стул", "1250.00") +
                                          Record("07.03.98", "B-2", "Иванов", "Стул", "300.00"));
  EXPECT_EQ(Read(dir + "/salesmen.dic"), Field("Иванов", 15) + Field("Петров", 15));
  EXPECT_EQ(Read(dir + "/towar.dic"), Field("Стул", 15));
  EXPECT_EQ(Read(dir + "/COORD.DAT"), "");
}

// The form's checks on the real program: 29 February of a leap year is a
// date, a sale without a customer is refused on that field, an edit saved
// unchanged closes the form, and a mask walked through with Enter alone
// shows every record.
TEST(JournalE2E, LeapDayBlankCustomerUnchangedEditAndAnEmptyMask) {
  VtermSession s;
  const std::string dir = s.Dir();
  const std::string journal = Record("05.03.98", "A-1", "Петров", "Стул", "1250.00") +
                              Record("07.03.98", "B-2", "Петров", "Стул", "300.00");
  Write(dir + "/SELL1.BAS", journal);
  Write(dir + "/salesmen.dic", Field("Петров", 15));
  Write(dir + "/towar.dic", Field("Стул", 15));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F; })) << s.Row(3);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(18, 52, "Всего показано:        2 ")) << s.Row(18);

  // A sale on 29.02.28 with no customer: refused, the form again on the customer.
  for (int i = 0; i < 4; ++i) s.Send(vt::kRight);  // "Добавить "
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(46, 23) == 0x4F; })) << s.Row(23);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(6, 32, "Добавление записи.")) << s.Row(6);
  s.Send("290228");
  s.Send(vt::kEnter);
  s.Send("C-3");
  for (int i = 0; i < 3; ++i) s.Send(vt::kEnter);  // the number, then customer and goods passed
  s.Send("10");
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);  // "  Ввод данных  "
  ASSERT_TRUE(s.WaitForText(10, 25, " Незаполненное поле !")) << s.Row(10);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.CursorRow() == 12 && s.Text(10, 25, 5) != " Неза"; })) << s.CursorRow();
  EXPECT_EQ(s.Text(8, 35, 8), "29.02.28");
  s.Send(vt::kF4);
  ASSERT_TRUE(s.WaitForText(4, 32, "│Петров         │")) << s.Row(4);
  s.Send(vt::kEnter);  // " Выбрать "
  ASSERT_TRUE(s.WaitForText(12, 34, " Петров          ↓")) << s.Row(12);
  s.Send(vt::kEsc);    // to the buttons
  s.Send(vt::kEnter);  // "  Ввод данных  "
  ASSERT_TRUE(s.WaitForText(7, 2, "│29.02.28│C-3           │Петров         │               │10.00            │"))
      << s.Row(7);
  ASSERT_TRUE(s.WaitForText(18, 52, "Всего показано:        3 ")) << s.Row(18);
  const std::string withLeapDay = Read(dir + "/SELL1.BAS");
  ASSERT_EQ(withLeapDay, journal + Record("29.02.28", "C-3", "Петров", "", "10.00"));

  // Its edit saved unchanged: the form closes, no message, nothing written.
  s.Send(vt::kLeft);  // " Изменить"
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(35, 23) == 0x4F; })) << s.Row(23);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(6, 32, "Изменение записи.")) << s.Row(6);
  s.Send(vt::kEsc);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.Text(6, 32, 9) != "Изменение" && s.Text(7, 2, 10) == "│29.02.28│"; }))
      << s.Row(6);
  // (A message would take every key but Enter: the next step would not come.)
  EXPECT_NE(s.Text(10, 25, 24), "Эта запись уже внесена !");
  EXPECT_EQ(Read(dir + "/SELL1.BAS"), withLeapDay);

  // The mask walked through with Enter alone: every record stays shown.
  for (int i = 0; i < 3; ++i) s.Send(vt::kLeft);  // "  Маска  "
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(2, 23) == 0x4F; })) << s.Row(23);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(5, 24, "Выберите значения полей для просмотра")) << s.Row(5);
  for (int i = 0; i < 7; ++i) s.Send(vt::kEnter);  // six fields, then " Установ маски "
  ASSERT_TRUE(s.WaitFor([&] {
    return s.Text(5, 24, 9) != "Выберите" && s.Text(18, 52, 25) == "Всего показано:        3 " &&
           s.Text(21, 28, 13) == "Суммы от: все";
  })) << s.Row(18);
  EXPECT_NE(s.Text(10, 25, 28), "По данной маске нет данных !");

  s.Send(vt::kEsc);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F && s.Text(1, 27, 9) != "Закуплено"; })) << s.Row(3);
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read(dir + "/SELL1.BAS"), withLeapDay);
}

// A journal that grew behind the open window: its index no longer reaches the
// current record, and a delete says so instead of doing nothing.
TEST(JournalE2E, ADeleteOnARecordTheIndexNoLongerReachesIsSaidSo) {
  VtermSession s;
  const std::string dir = s.Dir();
  const std::string journal = Record("05.03.98", "A-1", "Петров", "Стул", "1250.00");
  Write(dir + "/SELL1.BAS", journal);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F; })) << s.Row(3);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(18, 52, "Всего показано:        1 ")) << s.Row(18);
  const std::string grown = journal + Record("06.03.98", "B-2", "Петров", "Стул", "5.00");
  Write(dir + "/SELL1.BAS", grown);
  s.Send(vt::kRight);  // " Удалить "
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(13, 23) == 0x4F; })) << s.Row(23);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(10, 25, "Ошибка чтения/записи")) << s.Row(10);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.Text(10, 25, 6) != "Ошибка"; })) << s.Row(10);
  s.Send(vt::kEsc);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F && s.Text(1, 27, 9) != "Закуплено"; })) << s.Row(3);
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read(dir + "/SELL1.BAS"), grown);
}

// A signal that ends the program while the journal window is open leaves its
// index empty, as the window's normal end does.
TEST(JournalE2E, ASignalInTheJournalWindowLeavesTheIndexEmpty) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    VtermSession s;
    const std::string dir = s.Dir();
    const std::string journal = Record("05.03.98", "A-1", "Петров", "Стул", "1250.00") +
                                Record("06.03.98", "B-2", "Петров", "Стул", "5.00");
    Write(dir + "/SELL1.BAS", journal);
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F; })) << s.Row(3);
    s.Send(vt::kEnter);
    ASSERT_TRUE(s.WaitForText(18, 52, "Всего показано:        2 ")) << s.Row(18);
    ASSERT_EQ(Read(dir + "/COORD.DAT").size(), 8u);  // the window's index, in use
    kill(s.Pid(), sig);
    int status = 0;
    ASSERT_TRUE(s.WaitExit(status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(Read(dir + "/COORD.DAT"), "");
    EXPECT_EQ(Read(dir + "/SELL1.BAS"), journal);
  }
}

TEST(JournalE2E, MenuItemTwoOpensThePaymentsJournalAndComesBackToItemTwo) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F; })) << s.Row(3);
  s.Send(vt::kDown);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 7) == 0x4F; })) << s.Row(7);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(1, 27, "Оплачено за товар, услугу")) << s.Row(1);
  ASSERT_TRUE(s.WaitForText(10, 30, "Внести первую запись ?")) << s.Row(10);
  EXPECT_EQ(s.Text(3, 47, 5), "Форма");
  EXPECT_EQ(s.Text(4, 47, 6), "оплаты");
  EXPECT_EQ(s.Text(21, 4, 17), "Форма оплаты: все");
  s.Send(vt::kEnter);  // No
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 7) == 0x4F && s.Text(1, 27, 8) != "Оплачено"; })) << s.Row(7);
  EXPECT_EQ(s.PcAttr(19, 3), 0x9F);
  EXPECT_TRUE(std::filesystem::exists(s.Dir() + "/SELL2.BAS"));
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace debitor::e2e
