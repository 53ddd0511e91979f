// The failure-and-crash sweep (support/sweep.h) over the writers that put a
// whole file in place and tell the operator (or a script) that it is done:
// our firm's name FIRM.CFG, a command's answer into --output, and the
// viewer's export; each with an earlier file at the name and without one.
//
// Under every fault: the name holds the earlier file (or nothing, when there
// was none) or the whole new file, never a part or a mix; a write answered
// done holds the new file, made rw-r--r-- less the umask, after a power cut
// too; the only other file ever seen is the one written aside, and it is
// gone once the program's own clean-up (its next start, or the next write of
// that name) has run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "cli/answer.h"
#include "cli/invocation.h"
#include "common/cp866.h"
#include "files/file_services.h"
#include "output/viewer_export.h"
#include "reports/firm_name.h"
#include "support/machine.h"
#include "support/sweep.h"

namespace debitor::test {
namespace {

namespace fs = std::filesystem;

// Every regular file under the current directory, by its relative path.
std::set<std::string> AllFiles() {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator("."))
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), ".").string());
  return names;
}

constexpr Column kColumns[] = {{"customer", "Покупатель", CellKind::Text}, {"amount", "Сумма", CellKind::Amount}};

// A command's answer of a few rows, as the commands hand theirs to Deliver.
Answer SmallAnswer() {
  Answer answer;
  answer.Title = "Покупатели";
  answer.Columns = kColumns;
  answer.Rows = [](const RowPut& put) {
    const Cell rows[][2] = {{TextCell("Альфа"), AmountCell(100050)},
                            {TextCell("ООО \"Бета\", филиал"), AmountCell(-500)},
                            {TextCell("Гамма"), AmountCell(0)}};
    for (const auto& row : rows)
      if (!put(row)) return Done();
    return Done();
  };
  answer.Text = [](const TextPut& put) {
    put("unused\r\n");
    return Done();
  };
  return answer;
}

// The viewer's shown file: lines of 80 bytes, CR LF included.
std::string ShownLines() {
  std::string bytes;
  for (const char* line : {"Отчет по покупателям", "Альфа        1000.50", "", "Бета; \"кавычки\"  -5.00"}) {
    std::string cp = Cp(line);
    cp.resize(78, ' ');
    bytes += cp + "\r\n";
  }
  return bytes;
}

class WritersSweep : public MachineTest {
 protected:
  WritersSweep() : mask_(::umask(027)) {}
  ~WritersSweep() override { ::umask(mask_); }

 private:
  mode_t mask_;
};

TEST_F(WritersSweep, TheNameHoldsTheOldFileOrTheWholeNewOne) {
  const std::string shown = ShownLines();
  const ExportChoice* csv = nullptr;
  for (const ExportChoice& c : ExportChoices())
    if (c.tableFormat == "csv") csv = &c;
  ASSERT_NE(csv, nullptr);
  Invocation answerTo;
  answerTo.Command = "customers";
  answerTo.DataDir = fs::current_path().string();
  answerTo.Options = {{"--format", "csv"}, {"--output", "answers/REPORT.CSV"}};

  struct Case {
    const char* writer;
    std::string target;
    std::string aside;  // the name it is written under first
    std::function<bool()> write;
    // The program's own clean-up after a run cut off: its next start, or the
    // next write of the same name.
    std::function<void()> cleanUp;
    long writes;  // the file services' writes of the clean run
  } cases[] = {
      {"firm name", "FIRM.CFG", "FIRM.NEW", [] { return WriteFirmName(Cp("ООО \"Новая фирма\"")); },
       [] { RemoveFirmNameLeftover(); }, 5},
      {"answer", "answers/REPORT.CSV", AsideName("answers/REPORT.CSV"), [&] { return Deliver(answerTo, SmallAnswer()).Ok(); },
       [&] { EXPECT_TRUE(Deliver(answerTo, SmallAnswer()).Ok()); }, 5},
      {"viewer's export", "VIEW.CSV", AsideName("VIEW.CSV"),
       [&] {
         ScopedFile shownFile;
         if (!FileOpenRead(shownFile.Ref(), "VIEW.TXT")) return false;
         return WriteExport(*csv, "VIEW.CSV", shownFile.Get(), 80, Cp("Отчет"), nullptr).ok();
       },
       [&] {
         ScopedFile shownFile;
         ASSERT_TRUE(FileOpenRead(shownFile.Ref(), "VIEW.TXT"));
         EXPECT_TRUE(WriteExport(*csv, "VIEW.CSV", shownFile.Get(), 80, Cp("Отчет"), nullptr).ok());
       },
       5},
  };
  const std::string older = "an earlier file at the name\r\n";
  for (const Case& c : cases) {
    for (const bool earlier : {true, false}) {
      SCOPED_TRACE(std::string(c.writer) + (earlier ? ", over an earlier file" : ", no file before"));
      const std::string& aside = c.aside;
      auto prepare = [&] {
        fs::remove_all("answers");
        fs::create_directory("answers");
        for (const std::string& f : AllFiles()) fs::remove(f);
        WriteFileBytes("SELL1.BAS", std::string(70 * 3, 'S'));
        WriteFileBytes("VIEW.TXT", shown);
        if (earlier) WriteFileBytes(c.target, older);
      };
      prepare();
      const std::set<std::string> before = AllFiles();
      ASSERT_TRUE(c.write());
      const std::string fresh = ReadFileBytes(c.target);
      ASSERT_FALSE(fresh.empty());
      ASSERT_NE(fresh, older);
      std::set<std::string> after = before;
      after.insert(c.target);
      EXPECT_EQ(AllFiles(), after);

      SweepCounts counts = Sweep(prepare, c.write, [&](const SweepRun& run) {
        EXPECT_EQ(ReadFileBytes("SELL1.BAS"), std::string(70 * 3, 'S'));
        struct stat st;
        if (::stat(c.target.c_str(), &st) == 0) {
          const std::string now = ReadFileBytes(c.target);
          EXPECT_TRUE(now == fresh || (earlier && now == older)) << now.size() << " bytes: " << now;
        } else {
          EXPECT_FALSE(earlier) << "the earlier file is gone";
          EXPECT_FALSE(run.succeeded);
        }
        if (run.succeeded) {
          EXPECT_EQ(ReadFileBytes(c.target), fresh);
          EXPECT_EQ(st.st_mode & 07777, 0640u);
        }
        if (!run.reached) {
          EXPECT_TRUE(run.succeeded);
        }
        // Nothing but the file written aside beside it, and that one gone
        // after the clean-up.
        for (const std::string& f : AllFiles())
          EXPECT_TRUE(before.count(f) || f == c.target || f == aside) << "left: " << f;
        c.cleanUp();
        std::set<std::string> clean = before;
        if (fs::exists(c.target)) clean.insert(c.target);
        EXPECT_EQ(AllFiles(), clean);
      });
      EXPECT_EQ(counts.writes, c.writes);
      EXPECT_EQ(counts.kinds, 9);
      EXPECT_EQ(counts.faulted, counts.reads + 8 * counts.writes);
    }
  }
}

}  // namespace
}  // namespace debitor::test
