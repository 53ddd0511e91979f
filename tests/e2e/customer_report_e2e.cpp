// The real program on a terminal: menu item 3, F4 in the customer field,
// two customers added in the dictionary window, one chosen, the full report
// for him shown in the viewer, and the dialog back with its values.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "e2e_files.h"
#include "vterm_harness.h"

namespace debitor::e2e {
namespace {

// Adds a customer in the dictionary window's entry dialog, already open.
void TypeEntry(VtermSession& s, std::string_view name) {
  ASSERT_TRUE(s.WaitForText(10, 32, "Добавление записи.")) << s.Row(10);
  s.Send(std::string(name));
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);
}

TEST(CustomerReportE2E, TwoCustomersAddedOneChosenAndHisFullReportInTheViewer) {
  VtermSession s;
  // The journals name both customers; the dictionary is made in the window.
  Write(s.Dir() + "/SELL1.BAS", Record("01.05.98", "Н-1", "Иванов", "Стул", "10.00") +
                                    Record("15.06.98", "Н-2", "Петров", "Стол", "25.50"));
  Write(s.Dir() + "/SELL2.BAS", Record("20.06.98", "П-1", "Петров", "Наличные", "5.50"));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F; })) << s.Row(3);
  s.Send(vt::kDown);
  s.Send(vt::kDown);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 11) == 0x4F; })) << s.Row(11);
  s.Send(vt::kEnter);

  ASSERT_TRUE(s.WaitForText(7, 22, "Выберите параметры отчета по Покупателю")) << s.Row(7);
  EXPECT_EQ(s.Text(14, 22, 15), "Покупатель(F4):");
  EXPECT_EQ(s.Text(17, 7, 15), " Краткий отчет ");
  EXPECT_EQ(s.Text(17, 24, 15), " Полный отчет  ");
  EXPECT_EQ(s.Text(17, 41, 15), "  Акт сверки   ");
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.CursorRow() == 14; })) << s.CursorRow();
  s.Send(vt::kF4);

  // No dictionary yet: the window asks for the first entry.
  ASSERT_TRUE(s.WaitForText(1, 31, "Словарь Покупателей")) << s.Row(1);
  ASSERT_TRUE(s.WaitForText(10, 30, "Внести первую запись ?")) << s.Row(10);
  s.Send(vt::kLeft);
  s.Send(vt::kEnter);
  TypeEntry(s, "Петров");
  ASSERT_TRUE(s.WaitForText(4, 32, "│Петров         │")) << s.Row(4);
  for (int i = 0; i < 3; ++i) s.Send(vt::kRight);  // the add button
  s.Send(vt::kEnter);
  TypeEntry(s, "Иванов");
  ASSERT_TRUE(s.WaitForText(5, 32, "│Петров         │")) << s.Row(5);
  EXPECT_EQ(s.Text(4, 32, 17), "│Иванов         │");

  // Петров chosen: a click on his row, two on the choose button.
  s.Click(40, 5);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(33, 5) == 0x4F; })) << s.Row(5);
  s.Click(27, 21);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(25, 21) == 0x4F; })) << s.Row(21);
  s.Click(27, 21);
  ASSERT_TRUE(s.WaitForText(14, 41, " Петров          ↓")) << s.Row(14);

  // To the buttons, then " Полный отчет  ".
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(7, 17) == 0x4F; })) << s.Row(17);
  s.Send(vt::kRight);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(24, 17) == 0x4F; })) << s.Row(17);
  s.Send(vt::kEnter);

  // The viewer: the file's 16 lines on rows 1 to 16.
  ASSERT_TRUE(s.WaitForText(0, 0, "SELL_REP.TXT")) << s.Row(0);
  ASSERT_TRUE(s.WaitForText(16, 0, "└")) << s.Row(16);
  EXPECT_EQ(s.Text(1, 24, 26), "Полный отчет по покупателю");
  EXPECT_EQ(s.Text(3, 11, 27), "Покупатель: Петров         ");
  EXPECT_EQ(s.Text(4, 11, 32), "Даты от 01.01.1990 до 31.12.2089");
  // The detail block: the sale in the debit cell, the payment beside it.
  EXPECT_EQ(s.Text(9, 0, 78),
            "│       Дебет      │ 15.06.98         │ 20.06.98         │    Дебет          │");
  EXPECT_EQ(s.Text(10, 0, 78),
            "│             0.00 │ Н-2              │ П-1              │             20.00 │");
  EXPECT_EQ(s.Text(11, 21, 17), "25.50            ");
  EXPECT_EQ(s.Text(12, 40, 15), "Наличные       ");
  EXPECT_EQ(s.Text(13, 0, 78),
            "├──────────────────┼──────────────────┼──────────────────┼───────────────────┤");
  EXPECT_EQ(s.Text(14, 19, 39), "│            25.50 │             5.50 │");
  EXPECT_EQ(s.Text(17, 0, 5), "▒▒▒▒▒") << "nothing after the last line";
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(s.Dir()) / "SELL_REP.TXT"), 80u * 16);

  // Back in the dialog, the customer kept; the dialog and the menu left.
  s.Send(vt::kEsc);
  ASSERT_TRUE(s.WaitForText(7, 22, "Выберите параметры отчета по Покупателю")) << s.Row(7);
  ASSERT_TRUE(s.WaitForText(14, 41, " Петров          ↓")) << s.Row(14);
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
