// The real program on a terminal: menu item 4, a period typed, the
// all-customers report shown in the viewer, the dialog back with the period.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "vterm_harness.h"

namespace debitor::e2e {
namespace {

// UTF-8 Cyrillic and ASCII to CP866, enough for the names used here.
std::string Cp866(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    uint32_t code = (c & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
    i += 2;
    if (code >= 0x410 && code <= 0x43F) out += static_cast<char>(0x80 + (code - 0x410));
    else if (code >= 0x440 && code <= 0x44F) out += static_cast<char>(0xE0 + (code - 0x440));
    else out += '?';
  }
  return out;
}

std::string Field(std::string_view utf8, size_t width) {
  std::string s = Cp866(utf8);
  s.resize(width, ' ');
  return s;
}

std::string Record(const char* date, const char* customer, const char* amount) {
  return Field(date, 8) + Field("1", 15) + Field(customer, 15) + Field("Item", 15) + Field(amount, 17);
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool ScreenHas(const VtermSession& s, std::string_view text) {
  for (int row = 0; row < s.Rows(); ++row)
    if (s.Row(row).find(text) != std::string::npos) return true;
  return false;
}

TEST(AllCustomersE2E, MenuItemFourMakesTheReportAndShowsIt) {
  VtermSession s;
  Write(s.Dir() + "/salesmen.dic", Field("Иванов", 15) + Field("Петров", 15));
  Write(s.Dir() + "/SELL1.BAS", Record("01.05.98", "Иванов", "10.00") + Record("15.06.98", "Петров", "25.50"));
  Write(s.Dir() + "/SELL2.BAS", Record("20.06.98", "Петров", "5.50"));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F; })) << s.Row(3);
  for (int i = 0; i < 3; ++i) s.Send(vt::kDown);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 15) == 0x4F; })) << s.Row(15);
  s.Send(vt::kEnter);

  ASSERT_TRUE(s.WaitForText(8, 19, "Выберите параметры отчета по Покупателям")) << s.Row(8);
  ASSERT_TRUE(s.WaitForText(16, 22, " Сформировать ")) << s.Row(16);
  EXPECT_EQ(s.Text(11, 26, 8), "Даты от:");
  EXPECT_EQ(s.Text(13, 26, 3), "до:");
  EXPECT_EQ(s.Text(16, 22, 14), " Сформировать ");
  s.Send("010698");
  s.Send(vt::kEnter);
  s.Send("300698");
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);

  ASSERT_TRUE(s.WaitForText(0, 0, "ALL_SELL.TXT")) << s.Row(0);
  ASSERT_TRUE(s.WaitFor([&] { return ScreenHas(s, "Полный отчет по покупателям"); })) << s.Row(1);
  EXPECT_TRUE(s.WaitFor([&] { return ScreenHas(s, "Покупатель: Иванов"); }));
  EXPECT_TRUE(s.WaitFor([&] { return ScreenHas(s, "Покупатель: Петров"); }));
  EXPECT_TRUE(s.WaitFor([&] { return ScreenHas(s, "Даты от 01.06.1998 до 30.06.1998"); }));
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(s.Dir()) / "ALL_SELL.TXT"), 80u * (2 + 16 + 12));
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(s.Dir()) / "MAS.DAT"), 0u);

  s.Send(vt::kEsc);
  ASSERT_TRUE(s.WaitForText(8, 19, "Выберите параметры отчета по Покупателям")) << s.Row(8);
  ASSERT_TRUE(s.WaitForText(11, 42, "01.06.98")) << s.Row(11);
  EXPECT_TRUE(s.WaitForText(13, 42, "30.06.98")) << s.Row(13);
  s.Send(vt::kEsc);
  s.Send(vt::kEsc);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 15) == 0x4F; })) << s.Row(15);
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace debitor::e2e
