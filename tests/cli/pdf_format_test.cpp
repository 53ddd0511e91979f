// --format pdf: the answer's text layout as a PDF, read back with poppler's
// tools: the txt answer's lines on A4 pages, the title and the creator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/poppler.h"
#include "support/promised.h"

namespace debitor::test {
namespace {

class PdfFormat : public CliTest {};

// The txt answer's lines as pdftotext gives them back: UTF-8, trailing
// blanks cut, empty lines left out, 64 to a page.
std::vector<std::vector<std::string>> TxtPages(const std::string& cp866) {
  // One empty page exists from the start, so pages.back() is valid at once and an empty answer
  // counts as one page.
  std::vector<std::vector<std::string>> pages(1);
  size_t onPage = 0, start = 0;
  while (start < cp866.size()) {
    size_t end = cp866.find('\n', start);
    if (end == std::string::npos) end = cp866.size();
    std::string line = cp866.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The page is turned only when a further line arrives: 64 lines stay on one page, the 65th
    // opens the second, and no empty page follows a full last one.
    if (onPage == 64) {
      pages.emplace_back();
      onPage = 0;
    }
    std::string utf8 = Cp866ToUtf8(line, true);
    while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
    // A blank line is left out of the page's list but still counted by onPage below, because it
    // takes up a row on the paper.
    if (!utf8.empty()) pages.back().push_back(utf8);
    ++onPage;
    // Without a final newline end is the text's size, so start passes it and the loop stops. A
    // final newline leaves start equal to the size, so it adds no extra line.
    start = end + 1;
  }
  return pages;
}

TEST_F(PdfFormat, AJournalOfAFewPagesComesBackAsItsTxtLines) {
  if (!PopplerInstalled()) DEBITOR_SKIP_PROMISED("poppler-utils is not installed: the PDF is not read back");
  std::string journal;
  for (int i = 0; i < 150; ++i) {
    char doc[16], amount[24];
    std::snprintf(doc, sizeof doc, "N-%d", i);
    // The amounts differ from record to record: i = 0 gives 100.00, i = 1 gives 107.01 and i = 149
    // gives 1143.49, so a lost or swapped line shows in the comparison.
    std::snprintf(amount, sizeof amount, "%d.%02d", 100 + i * 7, i % 100);
    journal += CliRecord("01.02.26", doc, i % 2 ? "Петров" : "ООО Ёлка", "Гвозди", amount);
  }
  Book("SELL1.BAS", journal);
  CliResult txt = Run({"export", "sales", "--format", "txt"});
  ASSERT_EQ(txt.code, 0) << txt.err;
  CliResult pdf = Run({"export", "sales", "--format", "pdf", "--output", "sales.pdf"});
  ASSERT_EQ(pdf.code, 0) << pdf.err;
  EXPECT_EQ(pdf.out, "");
  const std::string path = (dir / "sales.pdf").string();
  std::vector<std::vector<std::string>> expected = TxtPages(txt.out);
  // 150 records need more than two pages of 64 lines, so the page count and the page breaks below
  // are really tried.
  ASSERT_GE(expected.size(), 3u);
  EXPECT_EQ(PdfInfoField(path, "Pages"), std::to_string(expected.size()));
  // A4 is 210 x 297 mm; at 72 points to 25.4 mm that makes 595.276 x 841.89.
  EXPECT_EQ(PdfInfoField(path, "Page size"), "595.276 x 841.89 pts (A4)");
  EXPECT_FALSE(PdfInfoField(path, "Title").empty());
  CliResult version = RunPlain({"--version"});
  ASSERT_EQ(version.code, 0);
  // The creator must equal the first line of --version, so the expected text is asked of the
  // program and not written here.
  std::string creator = version.out.substr(0, version.out.find('\n'));
  EXPECT_EQ(PdfInfoField(path, "Creator"), creator);
  std::vector<PdfFont> fonts = PdfFonts(path);
  // With an empty list the loop below would check nothing and pass.
  ASSERT_FALSE(fonts.empty());
  for (const PdfFont& f : fonts) EXPECT_TRUE(f.embedded && f.name == "DejaVuSansMono") << f.name;
  EXPECT_EQ(PdfTextPages(path), expected);
}

TEST_F(PdfFormat, AReportsPdfIsTitledByTheReportAndItsPeriod) {
  if (!PopplerInstalled()) DEBITOR_SKIP_PROMISED("poppler-utils is not installed: the PDF is not read back");
  Book("salesmen.dic", CliField("Петров", 15));
  Book("SELL1.BAS", CliRecord("01.02.26", "N-1", "Петров", "Гвозди", "100.00"));
  struct Case {
    std::vector<std::string> args;
    // The periods are given with four-digit and with two-digit years; the title has four digits in
    // both cases, so 28.02.26 comes back as 28.02.2026.
    const char* title;
  };
  const Case cases[] = {
      {{"report", "all-customers", "--from", "01.01.2026", "--to", "31.12.2026"},
       "Полный отчет по покупателям, Даты от 01.01.2026 до 31.12.2026"},
      {{"report", "customer", "Петров", "--from", "01.02.26", "--to", "28.02.26", "--full"},
       "Полный отчет по покупателю, Петров, Даты от 01.02.2026 до 28.02.2026"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // The output options are added to a copy, as the table is const. Both cases write the same
    // r.pdf, which is read before the next run.
    args.insert(args.end(), {"--format", "pdf", "--output", "r.pdf"});
    CliResult r = Run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(PdfInfoField((dir / "r.pdf").string(), "Title"), c.title);
  }
}

TEST_F(PdfFormat, APdfGoesToAPipeAsItIs) {
  Book("salesmen.dic", CliField("Петров", 15));
  CliResult r = Run({"export", "customers", "--format", "pdf"});
  ASSERT_EQ(r.code, 0) << r.err;
  // rfind with position 0 tries the match at the very start alone, so this is a test of the
  // prefix.
  EXPECT_EQ(r.out.rfind("%PDF-", 0), 0u) << "the standard output is a pipe here: the PDF goes there";
}

}  // namespace
}  // namespace debitor::test
