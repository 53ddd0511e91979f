// The viewer's export through the headless console: the form opened by its
// key and by its button, each format written and read back, the name the
// form starts with and the one typed, a table handed over by the shower, and
// the refusals and failures said in the message window with nothing left
// at the name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "console/screen.h"
#include "files/file_services.h"
#include "output/viewer.h"
#include "output/viewer_export.h"
#include "support/machine.h"
#include "support/poppler.h"
#include "support/readback.h"

namespace debitor::test {
namespace {

using namespace debitor::keys;

// The shown file: a title, a ruled line and rows with quotes, commas,
// semicolons and Cyrillic, each 78 characters and CR LF.
const std::vector<std::string> kLines = {
    "Отчет по покупателям", "┌──────┬──────┐", "ООО \"Ромашка\", филиал; 1 234,50", "", "Ёлкин Ё.Ё.  -5,00",
};

std::string ShownFile() {
  std::string bytes;
  for (const std::string& line : kLines) {
    std::string cp = Cp(line);
    cp.resize(78, ' ');
    bytes += cp + "\r\n";
  }
  return bytes;
}

std::string Screen() {
  std::string all;
  for (int row = 0; row < 25; ++row) all += ScreenText(row) + "\n";
  return all;
}

// Files in the directory other than the shown one.
std::vector<std::string> OtherFiles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename() != "VIEW.TXT") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ViewerExportTest : public MachineTest {
 protected:
  void View(const ViewerTable* table = nullptr) {
    WriteFileBytes("VIEW.TXT", ShownFile());
    ViewTextFile("VIEW.TXT", Cp("VIEW.TXT"), table);
  }
  // From the form's name field: to the buttons, to choice k (from 0), pressed.
  void Choose(size_t k) {
    term.Key(kEnter);
    for (size_t i = 0; i < k; ++i) term.Key(kRight);
    term.Key(kEnter);
  }
};

TEST_F(ViewerExportTest, EveryFormatWritesTheShownLinesUnderTheReportsName) {
  struct Case {
    size_t choice;
    const char* file;
  };
  const Case cases[] = {{0, "VIEW.CSV"}, {1, "VIEW.CSV"}, {2, "VIEW.XLSX"}, {3, "VIEW.ODS"}, {4, "VIEW.PDF"}};
  ASSERT_EQ(ExportChoices().size(), std::size(cases));
  // Files for people to read: rw-r--r-- less the umask (002 takes nothing
  // from it, as it would from rw-rw-rw-).
  mode_t mask = umask(002);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    for (const std::string& name : OtherFiles()) std::filesystem::remove(name);
    std::string form, message;
    term.Key(kF2);
    term.Action([&] { form = Screen(); });
    Choose(c.choice);
    term.Action([&] { message = Screen(); });
    term.Key(kEnter);  // the message closed
    term.Key(kEsc);
    View();
    EXPECT_NE(form.find("Экспорт в файл"), std::string::npos) << form;
    EXPECT_NE(form.find("Имя файла:"), std::string::npos) << form;
    EXPECT_NE(form.find(" VIEW" + std::string(37, ' ')), std::string::npos) << "the report's name in the field";
    for (const char* caption : {" CSV для Excel ", "      CSV      ", "     XLSX      ", "      ODS      ",
                                "      PDF      ", "     Выход     "})
      EXPECT_NE(form.find(caption), std::string::npos) << caption;
    EXPECT_NE(message.find(std::string("Файл записан: ") + c.file), std::string::npos) << message;
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{c.file}) << "nothing left aside";
    struct stat made {};
    ASSERT_EQ(stat(c.file, &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0644u);

    std::vector<std::string> texts;
    std::string_view format = ExportChoices()[c.choice].tableFormat;
    if (format == "csv" || format == "csv-excel") {
      Rows rows = format == "csv" ? ReadCsvWithPython(c.file, "utf-8", ',') : ReadCsvWithPython(c.file, "cp1251", ';');
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows[0][0], format == "csv" ? "text" : "Текст");
      if (format == "csv-excel") {
        EXPECT_EQ(rows.back(), std::vector<std::string>{"Итого"});
        rows.pop_back();
      }
      for (size_t i = 1; i < rows.size(); ++i) texts.push_back(rows[i].at(0));
    } else if (format == "xlsx") {
      std::vector<Rows> sheets = ReadXlsxWithOpenpyxl(c.file);
      ASSERT_EQ(sheets.size(), 1u);
      EXPECT_EQ(sheets[0][0][0], "VIEW.TXT") << "the viewer's title names the sheet";
      // After the sheet's facts and the header: the lines, then the totals row.
      EXPECT_EQ(sheets[0].back().at(0), "s:Итого*");
      for (size_t i = 2; i + 1 < sheets[0].size(); ++i) {
        std::string cell = sheets[0][i].at(0);
        texts.push_back(cell == "b:" ? "" : cell.substr(2));
      }
    } else if (ExportChoices()[c.choice].caption == "PDF") {
      EXPECT_EQ(ReadFileBytes(c.file).rfind("%PDF-", 0), 0u);
      if (!PopplerInstalled()) continue;
      EXPECT_EQ(PdfInfoField(c.file, "Title"), "VIEW.TXT");
      // pdftotext leaves the empty lines out.
      for (const std::vector<std::string>& page : PdfTextPages(c.file)) texts.insert(texts.end(), page.begin(), page.end());
      std::vector<std::string> expected;
      for (const std::string& line : kLines)
        if (!line.empty()) expected.push_back(line);
      EXPECT_EQ(texts, expected);
      continue;
    } else {
      std::string bytes = ReadFileBytes(c.file);
      EXPECT_EQ(bytes.substr(30, 8 + 46), "mimetypeapplication/vnd.oasis.opendocument.spreadsheet");
      continue;
    }
    std::vector<std::string> expected = kLines;
    // CP1251 has no box-drawing characters: each stands as '?'.
    if (format == "csv-excel") expected[1] = std::string(15, '?');
    EXPECT_EQ(texts, expected);
  }
  umask(mask);
}

TEST_F(ViewerExportTest, TheButtonOpensTheFormATypedNameKeepsItsExtensionAndTheViewerStays) {
  std::string viewer, after;
  term.Keys({kRight, kRight});  // the export button
  term.Action([&] { viewer = ScreenText(24, 66, 14); });
  term.Key(kEnter);
  term.Key(kF1);  // the name field emptied
  term.Type("итоги.txt.csv");
  Choose(1);  // CSV
  term.Key(kEnter);
  term.Action([&] { after = Screen(); });
  term.Key(kEsc);
  const int depth = ScreenSaveDepth();
  View();
  EXPECT_EQ(viewer, "░ F2 Экспорт ░");
  EXPECT_NE(after.find("VIEW.TXT"), std::string::npos) << "back in the viewer";
  EXPECT_EQ(OtherFiles(), std::vector<std::string>{"итоги.txt.csv"});
  EXPECT_EQ(ReadCsvWithPython("итоги.txt.csv", "utf-8", ',').size(), kLines.size() + 1);
  EXPECT_EQ(ScreenSaveDepth(), depth) << "every saved screen put back";
}

TEST_F(ViewerExportTest, AShowersTableIsWrittenInPlaceOfTheLines) {
  const Column columns[] = {{"customer", "Покупатель", CellKind::Text}, {"closing", "Сальдо", CellKind::Amount}};
  ViewerTable table{columns, "Покупатели", [](TableWriter& writer) {
                      Cell a[] = {TextCell("Иванов; \"и К\""), AmountCell(123450)};
                      Cell b[] = {TextCell("Петров"), AmountCell(-505)};
                      TableResult r = writer.Row(a);
                      return r.ok() ? writer.Row(b) : r;
                    }};
  term.Key(kF2);
  Choose(0);  // CSV for Excel
  term.Key(kEnter);
  term.Key(kEsc);
  View(&table);
  Rows rows = ReadCsvWithPython("VIEW.CSV", "cp1251", ';');
  EXPECT_EQ(rows, (Rows{{"Покупатель", "Сальдо"}, {"Иванов; \"и К\"", "1234,50"}, {"Петров", "-5,05"}, {"Итого", "1229,45"}}));
}

TEST_F(ViewerExportTest, RefusalsAndFailuresAreSaidAndLeaveTheNameAsItWas) {
  struct Case {
    const char* what;
    const char* typed;     // the name typed, empty for the one the form starts with
    const char* message;   // the message window's line
    bool failingRows;      // the shower's rows fail as on a full disk
  };
  const Case cases[] = {
      {"a book's name", "sell1.bas", "Не записан: это имя файла данных", false},
      {"a directory that is not there", "нет/отчет", "Не записан: нет такого каталога", false},
      {"a full disk while the rows are written", "", "Не записан: на диске нет места", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("SELL1.BAS", "the book");
    WriteFileBytes("VIEW.CSV", "the older export");
    const Column columns[] = {{"name", "Имя", CellKind::Text}};
    ViewerTable table{columns, "x", [](TableWriter& writer) {
                        Cell a[] = {TextCell("a")};
                        TableResult r = writer.Row(a);
                        return r.ok() ? TableResult{TableError::Write, ENOSPC, {}} : r;
                      }};
    std::string message;
    term.Key(kF2);
    if (*c.typed) {
      term.Key(kF1);
      term.Type(c.typed);
    }
    Choose(1);
    term.Action([&] { message = Screen(); });
    term.Key(kEnter);  // the message closed: the form again
    term.Keys({kEsc, kEsc});  // from its field to its buttons, and out
    term.Key(kEsc);
    View(c.failingRows ? &table : nullptr);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(ReadFileBytes("SELL1.BAS"), "the book");
    EXPECT_EQ(ReadFileBytes("VIEW.CSV"), "the older export");
    EXPECT_EQ(OtherFiles(), (std::vector<std::string>{"SELL1.BAS", "VIEW.CSV"})) << "nothing left aside";
  }
  // An empty name is asked for again; Esc leaves the form with nothing written.
  std::string message;
  term.Key(kF2);
  term.Key(kF1);
  Choose(2);
  term.Action([&] { message = Screen(); });
  term.Key(kEnter);
  term.Keys({kEsc, kEsc, kEsc});
  View();
  EXPECT_NE(message.find("Не указано имя файла !"), std::string::npos) << message;
  EXPECT_EQ(OtherFiles(), (std::vector<std::string>{"SELL1.BAS", "VIEW.CSV"}));
}

}  // namespace
}  // namespace debitor::test
