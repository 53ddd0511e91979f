// The viewer's export form offers PDF: the shown file's lines come back out
// of it page by page, under the viewer's title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/viewer_export.h"
#include "support/machine.h"
#include "support/promised.h"
#include "support/poppler.h"

namespace debitor::test {
namespace {

class PdfExportTest : public MachineTest {};

TEST_F(PdfExportTest, TheShownLinesAsAPdf) {
  if (!PopplerInstalled()) DEBITOR_SKIP_PROMISED("poppler-utils is not installed: the PDF is not read back");
  const ExportChoice* pdf = nullptr;
  for (const ExportChoice& c : ExportChoices())
    if (c.caption == "PDF") pdf = &c;
  ASSERT_NE(pdf, nullptr) << "the export form offers no PDF";
  EXPECT_EQ(ExportFileName("ALL_SELL", *pdf), "ALL_SELL.PDF");
  std::string text;
  std::vector<std::string> lines;
  // Seventy lines overflow one page but fit in two, so the export has to break the page.
  for (int i = 1; i <= 70; ++i) {
    std::string line = Cp("│ Строка ") + std::to_string(i) + Cp(" │ Ёлка");
    line.resize(78, ' ');
    text += line + "\r\n";
    // The expected text drops the padding and is UTF-8, the form in which the PDF's text is
    // compared.
    lines.push_back(Cp866ToUtf8(line.substr(0, line.find_last_not_of(' ') + 1)));
  }
  WriteFileBytes("ALL_SELL.TXT", text);
  FileHandle h = kNoFile;
  ASSERT_TRUE(FileOpen(h, "ALL_SELL.TXT"));
  TableResult r = WriteExport(*pdf, (dir / "ALL_SELL.PDF").string(), h, 80, Cp("Отчет"), nullptr);
  // Closed before the result is checked, because a failing ASSERT returns at once and would leave
  // the handle open.
  FileClose(h);
  ASSERT_TRUE(r.ok()) << r.detail;
  const std::string path = (dir / "ALL_SELL.PDF").string();
  EXPECT_EQ(PdfInfoField(path, "Pages"), "2");
  EXPECT_EQ(PdfInfoField(path, "Title"), "Отчет");
  std::vector<std::vector<std::string>> pages = PdfTextPages(path);
  // Must stop here on a wrong count, since both pages are indexed below.
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::string> got = pages[0];
  // Joined in page order, so a line lost, repeated or swapped at the break fails the comparison,
  // wherever the break falls.
  got.insert(got.end(), pages[1].begin(), pages[1].end());
  EXPECT_EQ(got, lines);
}

}  // namespace
}  // namespace debitor::test
