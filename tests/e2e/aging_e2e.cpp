// The real program on a terminal: the menu's aging item, its form, the
// report made and shown in the viewer, and back to the menu.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "e2e_files.h"
#include "vterm_harness.h"

namespace debitor::e2e {
namespace {

// Looks at each row by itself, so a text broken across two rows is not found.
bool ScreenHas(const VtermSession& s, std::string_view text) {
  for (int row = 0; row < s.Rows(); ++row)
    if (s.Row(row).find(text) != std::string::npos) return true;
  return false;
}

TEST(AgingE2E, TheMenuItemOpensTheFormAndTheReportInTheViewer) {
  VtermSession s;
  Write(s.Dir() + "/salesmen.dic", Field("Иванов", 15) + Field("Петров", 15));
  // On the report date, 30.06.98, the January sale is 180 days old and the June sale 29. The
  // payment of 30.00 leaves Иванов owing 20.00, so both customers still have a debt.
  Write(s.Dir() + "/SELL1.BAS", Record("01.01.98", "1", "Иванов", "Item", "50.00") +
                                    Record("01.06.98", "1", "Петров", "Item", "100.00"));
  Write(s.Dir() + "/SELL2.BAS", Record("10.06.98", "1", "Иванов", "Item", "30.00"));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForText(23, 19, "Анализ задолженности")) << s.Row(23);
  EXPECT_EQ(s.Text(23, 41, 18), "      Выход       ");
  // The items stand four rows apart from row 3, so five steps down reach row 23.
  for (int i = 0; i < 5; ++i) s.Send(vt::kDown);
  // PcAttr takes the column first, Text and WaitForText the row. Waiting for the highlight makes
  // sure that Enter falls on this item.
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 23) == 0x4F; })) << s.Row(23);
  s.Send(vt::kEnter);

  ASSERT_TRUE(s.WaitForText(7, 20, "Выберите параметры анализа задолженности")) << s.Row(7);
  EXPECT_EQ(s.Text(10, 13, 8), "На дату:");
  EXPECT_EQ(s.Text(12, 38, 12), "30,60,90,180");
  // The date is typed as digits alone; the form shows it as 30.06.98 and the report as 30.06.1998.
  s.Send("300698");
  s.Send(vt::kEsc);  // to the buttons
  s.Send(vt::kEnter);

  ASSERT_TRUE(s.WaitForText(0, 0, "AGING.TXT")) << s.Row(0);
  ASSERT_TRUE(s.WaitFor([&] { return ScreenHas(s, "Анализ задолженности по срокам"); })) << s.Row(1);
  EXPECT_TRUE(s.WaitFor([&] { return ScreenHas(s, "На дату: 30.06.1998"); }));
  EXPECT_TRUE(s.WaitFor([&] { return ScreenHas(s, "Иванов"); }));
  EXPECT_TRUE(s.WaitFor([&] { return ScreenHas(s, "Петров"); }));
  EXPECT_GT(std::filesystem::file_size(std::filesystem::path(s.Dir()) / "AGING.TXT"), 0u);

  s.Send(vt::kEsc);  // the viewer left: the form again
  ASSERT_TRUE(s.WaitForText(7, 20, "Выберите параметры анализа задолженности")) << s.Row(7);
  EXPECT_TRUE(s.WaitForText(10, 38, "30.06.98")) << s.Row(10);
  // As before, the first Esc goes from the field to the buttons; the second leaves the form.
  s.Send(vt::kEsc);
  s.Send(vt::kEsc);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 23) == 0x4F; })) << s.Row(23);
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  // The exit code means something only after a normal exit, so WIFEXITED is tested first and an
  // end by a signal fails too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace debitor::e2e
