// The real program on a terminal: the customer field of menu item 3 opens
// the customers' dictionary window with F4; the first customer is entered
// after the window's question, a second one added, one chosen into the
// field; a click on the field's marker opens the window again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e_files.h"
#include "vterm_harness.h"

namespace debitor::e2e {
namespace {

TEST(DictionaryWindowE2E, CustomersAddedInTheWindowAndOneChosenIntoTheReportForm) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForText(11, 19, "       Отчет по одному покупателю       ")) << s.Row(11);
  s.Send(vt::kDown);
  s.Send(vt::kDown);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 11) == 0x4F; })) << s.Row(11);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(7, 22, "Выберите параметры отчета по Покупателю")) << s.Row(7);
  // From the first date field to the customer field, then F4.
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.CursorRow() == 14; })) << s.CursorRow();
  s.Send(vt::kF4);

  // The file does not exist: the window asks for the first entry.
  ASSERT_TRUE(s.WaitForText(1, 31, "Словарь Покупателей")) << s.Row(1);
  ASSERT_TRUE(s.WaitForText(10, 30, "Внести первую запись ?")) << s.Row(10);
  s.Send(vt::kLeft);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(10, 32, "Добавление записи.")) << s.Row(10);
  s.Send("Иванов");
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(4, 32, "│Иванов         │")) << s.Row(4);
  EXPECT_EQ(s.PcAttr(33, 4), 0x4F);
  EXPECT_EQ(s.Text(19, 29, 25), "Всего показано:        1 ");

  // A second customer: the add button, the name; it sorts first and is current.
  for (int i = 0; i < 3; ++i) s.Send(vt::kRight);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(10, 32, "Добавление записи.")) << s.Row(10);
  s.Send("абрамов");
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(5, 32, "│Иванов         │")) << s.Row(5);
  EXPECT_EQ(s.Text(4, 32, 17), "│абрамов        │");
  EXPECT_EQ(s.PcAttr(33, 4), 0x4F);
  EXPECT_EQ(s.Text(19, 29, 25), "Всего показано:        2 ");

  // Иванов chosen with the mouse: a click on its row, two on the choose button.
  s.Click(40, 5);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(33, 5) == 0x4F; })) << s.Row(5);
  s.Click(27, 21);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(25, 21) == 0x4F; })) << s.Row(21);
  s.Click(27, 21);
  ASSERT_TRUE(s.WaitForText(14, 41, " Иванов          ↓")) << s.Row(14);
  EXPECT_EQ(s.CursorRow(), 14);
  EXPECT_EQ(s.CursorCol(), 42);
  EXPECT_EQ(s.Text(7, 22, 39), "Выберите параметры отчета по Покупателю");

  // The marker opens the window again; Esc leaves it and the field keeps its word.
  s.Click(58, 14);
  ASSERT_TRUE(s.WaitForText(1, 31, "Словарь Покупателей")) << s.Row(1);
  s.Send(vt::kEsc);
  ASSERT_TRUE(s.WaitForText(7, 22, "Выберите параметры отчета по Покупателю")) << s.Row(7);
  EXPECT_EQ(s.Text(14, 41, 18), " Иванов          ↓");

  // The file holds both, in collation order (Cyrillic case folded).
  const std::string want = "\xA0\xA1\xE0\xA0\xAC\xAE\xA2        \x88\xA2\xA0\xAD\xAE\xA2         ";
  EXPECT_EQ(Read(s.Dir() + "/salesmen.dic"), want);

  s.Send(vt::kEsc);
  s.Send(vt::kEsc);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 11) == 0x4F && s.Text(7, 22, 9) != "Выберите "; }));
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace debitor::e2e
