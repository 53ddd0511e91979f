// A command run beside the real program open in the journal window on the
// same books: it is not refused, answers the books as they stand, and sees
// the operator's delete made in the window meanwhile; it changes nothing in
// the directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "../cli/cli_run.h"
#include "e2e_files.h"
#include "vterm_harness.h"

namespace debitor::e2e {
namespace {

std::map<std::string, std::string> State(const std::string& dir) {
  std::map<std::string, std::string> state;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    struct stat st {};
    lstat(e.path().c_str(), &st);
    state[e.path().filename().string()] =
        std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }
  return state;
}

TEST(CommandBesideUiE2E, AnExportBesideTheJournalWindowSeesTheOperatorsDelete) {
  VtermSession s;
  Write(s.Dir() + "/SELL1.BAS", Record("01.03.98", "A-1", "Петров", "Стул", "10.00") +
                                    Record("02.03.98", "A-2", "Иванов", "Стол", "20.50") +
                                    Record("03.03.98", "A-3", "Петров", "Стул", "30.00"));
  Write(s.Dir() + "/salesmen.dic", Field("Иванов", 15) + Field("Петров", 15));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F; })) << s.Row(3);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(18, 52, "Всего показано:        3 ")) << s.Row(18);

  char tmpl[] = "/tmp/debitor-cli-tmp-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  test::CliOptions options;
  options.env.push_back(std::string("TMPDIR=") + tmpl);
  const auto before = State(s.Dir());
  test::CliResult r = test::RunCli({"--data", s.Dir(), "export", "sales", "--format", "csv"}, options);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "date,document,customer,item,amount\n"
            "1998-03-01,A-1,Петров,Стул,10.00\n"
            "1998-03-02,A-2,Иванов,Стол,20.50\n"
            "1998-03-03,A-3,Петров,Стул,30.00\n");
  EXPECT_EQ(State(s.Dir()), before);

  // The operator deletes the current (first) record in the window.
  s.Send(vt::kRight);  // " Удалить "
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitFor([&] {
    for (int row = 0; row < 25; ++row)
      if (s.Row(row).find("Подтвердите удаление") != std::string::npos) return true;
    return false;
  }));
  s.Send(vt::kLeft);
  s.Send(vt::kEnter);
  ASSERT_TRUE(s.WaitForText(18, 52, "Всего показано:        2 ")) << s.Row(18);

  r = test::RunCli({"--data", s.Dir(), "export", "sales", "--format", "csv"}, options);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "date,document,customer,item,amount\n"
            "1998-03-02,A-2,Иванов,Стол,20.50\n"
            "1998-03-03,A-3,Петров,Стул,30.00\n");
  EXPECT_TRUE(std::filesystem::is_empty(tmpl));
  std::filesystem::remove_all(tmpl);

  s.Send(vt::kEsc);  // leaves the journal window
  ASSERT_TRUE(s.WaitFor([&] { return s.PcAttr(19, 3) == 0x4F; })) << s.Row(3);
  s.Send(vt::kEsc);
  int status = -1;
  EXPECT_TRUE(s.WaitExit(status) && WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace debitor::e2e
