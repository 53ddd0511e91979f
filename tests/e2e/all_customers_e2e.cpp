// The real program on a terminal: menu item 4, a period typed, the
// all-customers report shown in the viewer, the dialog back with the period.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e_files.h"
#include "vterm_harness.h"
#include "support/promised.h"

namespace debitor::e2e {
namespace {

std::string Record(const char* date, const char* customer, const char* amount) {
  return e2e::Record(date, "1", customer, "Item", amount);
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

constexpr int kCeiling = 30000;  // ms; every wait ends as soon as its condition holds

// Runs the program with that environment on the data files, makes the
// all-customers report for every date through menu item 4 and gives
// ALL_SELL.TXT.
std::string ReportUnder(const std::vector<std::pair<std::string, std::string>>& env) {
  VtermSession s;
  for (const auto& [name, value] : env) s.SetEnv(name, value);
  Write(s.Dir() + "/salesmen.dic", Field("Иванов", 15) + Field("Петров", 15));
  Write(s.Dir() + "/SELL1.BAS", Record("01.05.98", "Иванов", "125.50") + Record("15.06.98", "Иванов", "0.75") +
                                    Record("16.06.98", "Петров", "1e3") + Record("17.06.98", "Петров", "1234.5"));
  Write(s.Dir() + "/SELL2.BAS", Record("20.06.98", "Иванов", "100.25") + Record("21.06.98", "Петров", "-7.125"));
  if (!s.Start()) return "(not started)";
  if (!s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F; }, kCeiling)) return "(no menu)";
  for (int i = 0; i < 3; ++i) s.Send(vt::kDown);
  if (!s.WaitFor([&] { return s.PcAttr(19, 15) == 0x4F; }, kCeiling)) return "(no item 4)";
  s.Send(vt::kEnter);
  if (!s.WaitForText(8, 19, "Выберите параметры отчета по Покупателям", kCeiling)) return "(no dialog)";
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);
  s.Send(vt::kEnter);
  if (!s.WaitForText(0, 0, "ALL_SELL.TXT", kCeiling)) return "(no viewer)";
  std::string report = Read(s.Dir() + "/ALL_SELL.TXT");
  s.Send(vt::kEsc);
  if (!s.WaitForText(8, 19, "Выберите параметры отчета по Покупателям", kCeiling)) return "(no dialog after)";
  s.Send(vt::kEsc);  // leaves the field
  s.Send(vt::kEsc);  // leaves the dialog
  if (!s.WaitFor([&] { return s.PcAttr(19, 15) == 0x4F; }, kCeiling)) return "(no menu after)";
  s.Send(vt::kEsc);
  int status = 0;
  if (!s.WaitExit(status, kCeiling) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(no clean exit)";
  return report;
}

// Operators run a Russian locale, whose decimal separator is a comma: the
// report must be the same file as under the C locale.
TEST(AllCustomersE2E, TheReportIsTheSameFileUnderARussianLocale) {
  char pattern[] = "/tmp/debitor-locale-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::string command = "localedef -i ru_RU -f UTF-8 " + folder + "/ru_RU.UTF-8 >/dev/null 2>&1";
  bool built = std::system(command.c_str()) == 0;
  // The locale must really load and use a comma, or the run proves nothing.
  bool comma = false;
  if (built) {
    setenv("LOCPATH", folder.c_str(), 1);
    if (setlocale(LC_ALL, "ru_RU.UTF-8")) comma = std::string(localeconv()->decimal_point) == ",";
    setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  if (!built || !comma) {
    std::filesystem::remove_all(folder);
    DEBITOR_SKIP_PROMISED("localedef could not build a ru_RU.UTF-8 locale with a decimal comma");
  }

  const std::string plain = ReportUnder({{"LANG", "C.UTF-8"}});
  // glibc keeps the LOCPATH list it parsed for the life of the process; a
  // leak checker in a sanitizer build would take it for a leak at exit.
  Write(folder + "/lsan.supp", "leak:__argz_add_sep\n");
  const std::string russian = ReportUnder(
      {{"LANG", "ru_RU.UTF-8"}, {"LOCPATH", folder}, {"LSAN_OPTIONS", "suppressions=" + folder + "/lsan.supp"}});
  std::filesystem::remove_all(folder);
  ASSERT_EQ(plain.size(), 80u * (2 + 16 + 12)) << plain;
  size_t line = 0;
  while ((line + 1) * 80 <= plain.size() && plain.compare(line * 80, 80, russian, line * 80, 80) == 0) ++line;
  EXPECT_TRUE(russian == plain) << "first difference in line " << line + 1 << ": the Russian run wrote\n"
                                << russian.substr(line * 80, 80);
  // The figures are those of the amounts as written: Иванов bought 125.50
  // and 0.75 and paid 100.25, Петров bought 1e3 and 1234.5.
  EXPECT_NE(plain.find("           126.25"), std::string::npos);
  EXPECT_NE(plain.find("           100.25"), std::string::npos);
  EXPECT_NE(plain.find("            26.00"), std::string::npos);
  EXPECT_NE(plain.find("          2234.50"), std::string::npos);
}

}  // namespace
}  // namespace debitor::e2e

namespace debitor::e2e {
namespace {

// A signal to end the program while a long report runs: the report stops
// through its abort path (the work files emptied) and the program ends of
// the signal, the terminal given back, within a second.  The sales journal
// is mostly a hole of zeros, so that the report reads for many seconds.
TEST(AllCustomersE2E, AnEndSignalDuringALongReportStopsItCleanWithinASecond) {
  VtermSession s;
  Write(s.Dir() + "/salesmen.dic", Field("Иванов", 15) + Field("Петров", 15));
  Write(s.Dir() + "/SELL1.BAS", Record("01.05.98", "Иванов", "10.00"));
  std::filesystem::resize_file(std::filesystem::path(s.Dir()) / "SELL1.BAS", 70ull * 150'000'000ull);
  Write(s.Dir() + "/SELL2.BAS", Record("20.06.98", "Петров", "5.50"));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F; }));
  for (int i = 0; i < 3; ++i) s.Send(vt::kDown);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 15) == 0x4F; }));
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(8, 19, "Выберите параметры отчета по Покупателям"));
  s.Send(std::string(vt::kEnter) + vt::kEnter + vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return ScreenHas(s, "Формируется отчетный документ..."); })) << s.Row(12);
  ASSERT_GT(std::filesystem::file_size(std::filesystem::path(s.Dir()) / "MAS.DAT"), 0u) << "no report running";

  auto signalled = std::chrono::steady_clock::now();
  kill(s.Pid(), SIGTERM);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled).count();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_LT(ms, 1000) << "the signal was acted on late";
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(s.Dir()) / "MAS.DAT"), 0u);
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(s.Dir()) / "MASX.DAT"), 0u);
  EXPECT_FALSE(s.AltScreen());
  EXPECT_EQ(s.MouseMode(), VTERM_PROP_MOUSE_NONE);
  printf("[  FIGURE  ] SIGTERM during the report to the end of the program: %lld ms\n", static_cast<long long>(ms));
}

// A file-size limit reached while the report writes (SIGXFSZ): the write
// fails as any failed write does, with the disk error; the program lives on,
// the work files empty and the report file empty.
TEST(AllCustomersE2E, AFileSizeLimitIsADiskErrorNotAnEnd) {
  VtermSession s;
  Write(s.Dir() + "/salesmen.dic", Field("Иванов", 15) + Field("Петров", 15));
  Write(s.Dir() + "/SELL1.BAS", Record("01.05.98", "Иванов", "10.00") + Record("15.06.98", "Петров", "25.50"));
  Write(s.Dir() + "/SELL2.BAS", Record("20.06.98", "Петров", "5.50"));
  s.SetFileSizeLimit(1000);  // the report file needs 2,400 bytes
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F; }));
  for (int i = 0; i < 3; ++i) s.Send(vt::kDown);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 15) == 0x4F; }));
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(8, 19, "Выберите параметры отчета по Покупателям"));
  s.Send(std::string(vt::kEnter) + vt::kEnter + vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] { return ScreenHas(s, "Ошибка чтения/записи на диск !"); })) << s.Row(10);
  EXPECT_EQ(waitpid(s.Pid(), nullptr, WNOHANG), 0) << "the program ended";
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(s.Dir()) / "MAS.DAT"), 0u);
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(s.Dir()) / "ALL_SELL.TXT"), 0u);
  s.Send(vt::kEnter);  // closes the message: the dialog again
  ASSERT_TRUE(s.WaitForText(8, 19, "Выберите параметры отчета по Покупателям"));
  s.Send(std::string(vt::kEsc) + vt::kEsc);
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 15) == 0x4F; }));
  s.Send(vt::kEsc);
  int status = 0;
  ASSERT_TRUE(s.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace debitor::e2e
