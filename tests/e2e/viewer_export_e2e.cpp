// The real program on a terminal: the help shown in the viewer, F2 opens the
// export form, XLSX is chosen, "Файл записан: SELLSMEN.XLSX" is said, and
// openpyxl reads the help's lines back from the file in the data directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "support/readback.h"
#include "vterm_harness.h"

namespace debitor::e2e {
namespace {

TEST(ViewerExportE2E, F2WritesTheShownHelpAsXlsxInTheDataDirectory) {
  VtermSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitFor([&] { return s.Text(23, 19, 40).find("Выход") != std::string::npos; })) << s.Row(23);
  for (int i = 0; i < 4; ++i) s.Send(vt::kDown);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(24, 66, "░ F2 Экспорт ░")) << s.Row(24);

  s.Send(vt::kF2);
  ASSERT_TRUE(s.WaitFor([&] { return s.Text(10, 13, 10) == "Имя файла:"; })) << s.Row(10);
  EXPECT_EQ(s.Text(10, 25, 8), "SELLSMEN");
  s.Send(vt::kEnter);  // from the name to the buttons
  s.Send(vt::kRight);
  s.Send(vt::kRight);
  s.Send(vt::kEnter);  // "     XLSX      "
  ASSERT_TRUE(s.WaitForText(10, 25, "Файл записан: SELLSMEN.XLSX")) << s.Row(10);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.Text(10, 25, 13) != "Файл записан:"; })) << s.Row(10);
  s.Send(vt::kEsc);
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::string file = (std::filesystem::path(s.Dir()) / "SELLSMEN.XLSX").string();
  std::vector<test::Rows> sheets = test::ReadXlsxWithOpenpyxl(file);
  ASSERT_EQ(sheets.size(), 1u);
  const test::Rows& rows = sheets[0];
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0][0], "SELLSMEN.HLP");
  EXPECT_EQ(rows[1][0], "s:Текст*");
  // The help file's 140 lines, one a row, then the totals row.
  EXPECT_EQ(rows.size(), 1 + 1 + 140 + 1u);
  bool found = false;
  for (const auto& row : rows) found |= row[0].find("1. Описание работы в программе") != std::string::npos;
  EXPECT_TRUE(found) << "the help's first heading among the rows";
}

}  // namespace
}  // namespace debitor::e2e
