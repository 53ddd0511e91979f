// The real program on a terminal: menu item 5 writes the help and shows it in
// the viewer; Esc brings the menu back with item 5 highlighted.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "vterm_harness.h"

namespace debitor::e2e {
namespace {

constexpr int kItemRows[6] = {3, 7, 11, 15, 19, 23};

// The highlighted menu item (1-6), 0 when not exactly one is.
int MenuItemHighlighted(const VtermSession& s) {
  int chosen = 0;
  for (int k = 0; k < 6; ++k) {
    if (s.PcAttr(19, kItemRows[k]) == 0x4F) {
      if (chosen != 0) return 0;
      chosen = k + 1;
    }
  }
  return chosen;
}

bool MenuWithItem(VtermSession& s, int item) {
  return s.WaitFor([&] {
    return s.Text(kItemRows[4], 19, 40) == "              О программе               " && MenuItemHighlighted(s) == item;
  });
}

TEST(HelpViewerE2E, MenuItemFiveShowsTheHelpAndEscReturnsToTheMenu) {
  VtermSession s;
  // No print server there: printing must say that the server does not answer.
  s.SetEnv("CUPS_SERVER", s.Dir() + "/no-server.sock");
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(MenuWithItem(s, 1)) << s.Row(0);
  for (int i = 0; i < 4; ++i) s.Send(vt::kDown);
  ASSERT_TRUE(MenuWithItem(s, 5)) << s.Row(19);
  s.Send(vt::kEnter);

  ASSERT_TRUE(s.WaitForText(0, 0, "SELLSMEN.HLP")) << s.Row(0);
  ASSERT_TRUE(s.WaitForText(1, 8, "1. Описание работы в программе")) << s.Row(1);
  // The frame may reach the terminal in pieces: wait for its last row too.
  ASSERT_TRUE(s.WaitForText(24, 66, "░ F2 Экспорт ░")) << s.Row(24);
  EXPECT_EQ(s.PcAttr(0, 0), 0x7F);
  EXPECT_EQ(s.PcAttr(8, 1), 0x2F);  // the highlighted first line
  EXPECT_EQ(s.Text(3, 4, 20), "Данная программа пре");
  EXPECT_EQ(s.PcAttr(4, 3), 0x1E);
  EXPECT_EQ(s.Text(24, 1, 37), " PgUP,PgDn,↑,↓ - Просмотр, ←→ - Меню ");
  EXPECT_EQ(s.Text(24, 38, 14), "░   Выход    ░");
  EXPECT_EQ(s.PcAttr(38, 24), 0x4F);
  EXPECT_EQ(s.Text(24, 52, 14), "░   Печать   ░");
  EXPECT_EQ(s.Text(1, 79, 1), "▲");
  EXPECT_EQ(s.Text(23, 79, 1), "▼");
  // The thumb, a full block: shown as a blank in its colour.
  EXPECT_EQ(s.Text(2, 79, 1), " ");
  EXPECT_EQ(s.PcAttr(79, 2) >> 4, 0x09);
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(s.Dir()) / "SELLSMEN.HLP"), 11200u);

  // PgDn moves the highlight ten lines; the text does not scroll yet.
  s.Send(vt::kPgDn);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(0, 11) == 0x2F; })) << s.Row(11);
  EXPECT_EQ(s.PcAttr(8, 1), 0x1E);

  // The wheel: a step down moves the highlight one line, a step up back.
  s.Send("\x1b[<65;40;12M\x1b[<65;40;12M");
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(0, 13) == 0x2F; })) << s.Row(13);
  s.Send("\x1b[<64;40;12M");
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(0, 12) == 0x2F; })) << s.Row(12);

  // End shows the last page on its last line, Home the first on its first.
  s.Send(vt::kEnd);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(0, 23) == 0x2F && s.Text(1, 8, 30) != "1. Описание работы в программе"; }))
      << s.Row(1);
  EXPECT_EQ(s.PcAttr(0, 12), 0x1E);
  s.Send(vt::kHome);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(8, 1) == 0x2F && s.Text(1, 8, 30) == "1. Описание работы в программе"; }))
      << s.Row(1);
  EXPECT_EQ(s.PcAttr(0, 23), 0x1E);

  // Print without a print server: the message says so, and the viewer stays.
  s.Send(vt::kRight);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(10, 25, "Нет связи с сервером печати")) << s.Row(10);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.Text(10, 25, 27) != "Нет связи с сервером печати"; }));
  EXPECT_EQ(s.Text(0, 0, 12), "SELLSMEN.HLP");

  s.Send(vt::kEsc);
  ASSERT_TRUE(MenuWithItem(s, 5)) << s.Row(19);
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace debitor::e2e
