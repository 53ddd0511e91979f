// The PDF of a text file as its readers see it through poppler's tools: the
// pages, their size, the embedded font, the text that comes back out, the
// box-drawing rules as joined strokes, and the same bytes under any locale.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "pdf/text_pdf.h"
#include "support/machine.h"
#include "support/promised.h"
#include "support/poppler.h"

namespace debitor::test {
namespace {

// A balance report as the program writes it: a title, a table ruled with
// the box characters, one row per customer; CP866 with CR LF.
std::string Report(int rows, const std::string& period = "01.01.26 - 31.12.26") {
  std::vector<std::string> lines = {
      "         Ведомость расчетов с покупателями за " + period,
      "",
      "┌────┬──────────────────────────────┬──────────────┬────────────┬────────────┐",
      "│ N  │ Покупатель                   │    Сальдо    │   Дебет    │   Кредит   │",
      "╞════╪══════════════════════════════╪══════════════╪════════════╪════════════╡",
  };
  for (int i = 1; i <= rows; ++i) {
    char numbers[256];
    std::snprintf(numbers, sizeof numbers, "│%4d│ ООО \"Ромашка-%05d\" Ёлкино   │%11d.%02d│%9d.50│%9d.00│", i % 10000,
                  i, i * 37 % 100000000, i % 100, i * 11 % 1000000, i * 3 % 1000000);
    lines.push_back(numbers);
  }
  lines.push_back("└────┴──────────────────────────────┴──────────────┴────────────┴────────────┘");
  lines.push_back("  Итого: всё №1 ░▒▓█ √ ° ·");
  std::string text;
  for (const std::string& l : lines) text += Cp(l) + "\r\n";
  return text;
}

// The pages pdftotext gives back for a text: its lines, empty lines left
// out, 64 to a page and a new page at each form feed (none after the last).
std::vector<std::vector<std::string>> ExpectedPages(const std::string& cp866) {
  std::vector<std::vector<std::string>> pages(1);
  size_t onPage = 0;
  std::string line;
  bool pageEnded = false;
  auto put = [&] {
    if (pageEnded) {
      pages.emplace_back();
      onPage = 0;
      pageEnded = false;
    }
    if (onPage == kPdfLinesPerPage) {
      pages.emplace_back();
      onPage = 0;
    }
    std::string utf8 = Cp866ToUtf8(line, true);
    while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
    if (!utf8.empty()) pages.back().push_back(utf8);
    ++onPage;
    line.clear();
  };
  for (char c : cp866) {
    if (c == '\n') {
      put();
    } else if (c == '\f') {
      if (!line.empty()) put();
      if (pageEnded) pages.emplace_back();
      pageEnded = true;
    } else if (c != '\r') {
      line.push_back(c);
    }
  }
  if (!line.empty()) put();
  return pages;
}

// The pages compared line by line, a difference shown as text.
void ExpectSamePages(const std::vector<std::vector<std::string>>& got,
                     const std::vector<std::vector<std::string>>& expected) {
  ASSERT_EQ(got.size(), expected.size()) << "pages";
  for (size_t p = 0; p < got.size(); ++p) {
    for (size_t i = 0; i < got[p].size() || i < expected[p].size(); ++i) {
      std::string g = i < got[p].size() ? got[p][i] : "(none)";
      std::string e = i < expected[p].size() ? expected[p][i] : "(none)";
      if (g != e) {
        ADD_FAILURE() << "page " << p + 1 << ", line " << i + 1 << ":\n got      [" << g << "]\n expected [" << e << "]";
        return;
      }
    }
  }
}

class TextPdfTest : public MachineTest {
 protected:
  void SetUp() override {
    if (!PopplerInstalled()) DEBITOR_SKIP_PROMISED("poppler-utils is not installed: the PDF is not read back");
  }
  PdfOptions Options(const std::string& title = "Ведомость за 01.01.26 - 31.12.26") {
    PdfOptions o;
    o.title = title;
    o.creator = "debitor 1.0.0";
    o.createdAt = 1798714800;  // 2026-12-31 11:00:00 UTC
    return o;
  }
  std::string Path(const std::string& name) { return (dir / name).string(); }
};

// A report of a few pages and one of many: A4 pages as many as its lines
// need, DejaVu Sans Mono embedded, the title and creator given, and every
// line of the report back out of each page in its place.
TEST_F(TextPdfTest, ReportsOfAFewAndOfManyPagesComeBackOutLineForLine) {
  struct Case {
    const char* name;
    int rows;
    std::string extra;  // appended after the report
    int pages;
  };
  const Case cases[] = {
      {"one page", 40, "", 1},
      {"a few pages with a page break of its own", 150, "\f" + Report(10, "01.02.26 - 28.02.26"), 4},
      {"many pages", 7000, "", 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Report(c.rows) + c.extra;
    std::string pdf = Path("report.pdf");
    PdfResult r = WriteTextPdfFile(text, Options(), pdf);
    ASSERT_TRUE(r.ok()) << DescribePdfResult(r);
    EXPECT_EQ(PdfInfoField(pdf, "Pages"), std::to_string(c.pages));
    EXPECT_EQ(PdfInfoField(pdf, "Page size"), "595.276 x 841.89 pts (A4)");
    EXPECT_EQ(PdfInfoField(pdf, "Title"), "Ведомость за 01.01.26 - 31.12.26");
    EXPECT_EQ(PdfInfoField(pdf, "Creator"), "debitor 1.0.0");
    // One font (cairo may put its glyphs in more than one subset), embedded.
    std::vector<PdfFont> fonts = PdfFonts(pdf);
    ASSERT_FALSE(fonts.empty());
    for (const PdfFont& f : fonts) {
      EXPECT_EQ(f.name, "DejaVuSansMono");
      EXPECT_TRUE(f.embedded) << f.type;
    }
    std::vector<std::vector<std::string>> expected = ExpectedPages(text);
    ASSERT_EQ(expected.size(), static_cast<size_t>(c.pages));
    ExpectSamePages(PdfTextPages(pdf), expected);
  }
}

// Where pages end: at a form feed, and after 64 lines; a form feed at the
// end leaves no empty page, and the text may come in pieces of any size.
TEST_F(TextPdfTest, PagesEndAtFormFeedsAndWhenFull) {
  std::string full;
  for (uint32_t i = 1; i <= kPdfLinesPerPage; ++i) full += "line " + std::to_string(i) + "\r\n";
  struct Case {
    const char* name;
    std::string text;
    int pages;
  };
  const Case cases[] = {
      {"empty text", "", 1},
      {"a last line without its line end", "one\r\ntwo", 1},
      {"a form feed at the end", "one\r\n\f", 1},
      {"a form feed at the start", "\fone\r\n", 2},
      {"a form feed between", "one\r\n\ftwo\r\n", 2},
      {"two form feeds at the end", "one\r\n\f\f", 2},
      {"a form feed inside a line", "one\ftwo\r\n", 2},
      {"a full page", full, 1},
      {"a full page and one line", full + "more\r\n", 2},
      {"a full page and a form feed", full + "\f", 1},
      {"a full page, a form feed, a line", full + "\fmore\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t piece : {size_t{1}, size_t{7}, c.text.size() + 1}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      std::string pdf = Path("pages.pdf");
      TextPdfWriter writer;
      ASSERT_TRUE(writer.OpenPath(pdf, Options()).ok());
      for (size_t at = 0; at < c.text.size(); at += piece) ASSERT_TRUE(writer.Add(c.text.substr(at, piece)).ok());
      ASSERT_TRUE(writer.Finish().ok());
      EXPECT_EQ(PdfInfoField(pdf, "Pages"), std::to_string(c.pages));
      ExpectSamePages(PdfTextPages(pdf), ExpectedPages(c.text));
    }
  }
}

// The dark run of pixels down the column x from y on, and across the row y
// from x on.
int DarkRunDown(const GreyImage& image, int x, int y) {
  int n = 0;
  while (y + n < image.height && image.At(x, y + n) < 128) ++n;
  return n;
}
int DarkRunAcross(const GreyImage& image, int x, int y) {
  int n = 0;
  while (x + n < image.width && image.At(x + n, y) < 128) ++n;
  return n;
}

// A box twelve lines high drawn with the box characters: its left side is
// one unbroken stroke from the top corner to the bottom one, and its top one
// unbroken stroke from corner to corner, as a reader of the page sees it.
TEST_F(TextPdfTest, BoxDrawingCharactersJoinIntoUnbrokenRules) {
  std::string text = Cp("┌" + std::string() + "") ;
  std::string top = "┌", middle = "│", bottom = "└";
  for (int i = 0; i < 30; ++i) {
    top += "─";
    middle += " ";
    bottom += "─";
  }
  top += "┐";
  middle += "│";
  bottom += "┘";
  text = Cp(top) + "\r\n";
  for (int i = 0; i < 10; ++i) text += Cp(middle) + "\r\n";
  text += Cp(bottom) + "\r\n";
  std::string pdf = Path("box.pdf");
  ASSERT_TRUE(WriteTextPdfFile(text, Options(), pdf).ok());
  const int dpi = 300;
  GreyImage page = RenderPdfPage(pdf, 1, dpi);
  ASSERT_GT(page.width, 0);
  // The box's top left: the first dark pixel in reading order.
  int x0 = -1, y0 = -1;
  for (int y = 0; y < page.height && y0 < 0; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.At(x, y) < 128) {
        x0 = x;
        y0 = y;
        break;
      }
  ASSERT_GE(y0, 0);
  // A line is 11.6 pt, a character 6.02 pt: 12 lines and 32 characters.
  const double px = dpi / 72.0;
  int height = DarkRunDown(page, x0 + 1, y0 + 1);
  int width = DarkRunAcross(page, x0 + 1, y0 + 1);
  EXPECT_GT(height, static_cast<int>(11 * 11.6 * px)) << "the side is broken after " << height << " pixels";
  EXPECT_GT(width, static_cast<int>(31 * 6.02 * px)) << "the top is broken after " << width << " pixels";
}

// The same text and date give the same bytes twice, under the C locale and
// under a Russian one with its decimal comma.
TEST_F(TextPdfTest, TheSameTextGivesTheSameBytesUnderAnyLocale) {
  std::string text = Report(100);
  ASSERT_TRUE(WriteTextPdfFile(text, Options(), Path("c1.pdf")).ok());
  ASSERT_TRUE(WriteTextPdfFile(text, Options(), Path("c2.pdf")).ok());
  std::string c = ReadFileBytes(Path("c1.pdf"));
  EXPECT_EQ(ReadFileBytes(Path("c2.pdf")), c);
  // And handed to a taker as they are made, the same bytes again.
  std::string taken;
  TextPdfWriter writer;
  ASSERT_TRUE(writer
                  .OpenTaker(
                      [&](const void* data, size_t n) {
                        taken.append(static_cast<const char*>(data), n);
                        return true;
                      },
                      Options())
                  .ok());
  ASSERT_TRUE(writer.Add(text).ok());
  ASSERT_TRUE(writer.Finish().ok());
  EXPECT_EQ(taken, c);
  EXPECT_EQ(PdfInfoField(Path("c1.pdf"), "CreationDate"), "Thu Dec 31 11:00:00 2026 UTC");

  char pattern[] = "/tmp/debitor-locale-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const bool built =
      std::system(("localedef -i ru_RU -f UTF-8 " + folder + "/ru_RU.UTF-8 >/dev/null 2>&1").c_str()) == 0;
  setenv("LOCPATH", folder.c_str(), 1);
  setenv("TZ", "Europe/Moscow", 1);
  const bool loaded = built && setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
  if (loaded) {
    EXPECT_STREQ(localeconv()->decimal_point, ",");
    ASSERT_TRUE(WriteTextPdfFile(text, Options(), Path("ru.pdf")).ok());
    EXPECT_EQ(ReadFileBytes(Path("ru.pdf")), c);
  }
  setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  unsetenv("TZ");
  std::filesystem::remove_all(folder);
  if (!loaded) DEBITOR_SKIP_PROMISED("localedef could not build ru_RU.UTF-8 (is the locales package installed?)");
}

// Lines wider than 80 columns make the font smaller, so that they too stay
// within the margins and come back out whole.
TEST_F(TextPdfTest, WiderLinesAreSetSmallerWithinThePage) {
  std::string wide = std::string(20, ' ') + std::string(100, 'W') + "|";
  std::string text = wide + "\r\n" + Cp("└") + std::string(119, '-') + "\r\n";
  std::string pdf = Path("wide.pdf");
  ASSERT_TRUE(WriteTextPdfFile(text, Options(), pdf).ok());
  ExpectSamePages(PdfTextPages(pdf), ExpectedPages(text));
  GreyImage page = RenderPdfPage(pdf, 1, 72);
  ASSERT_GT(page.width, 0);
  const int margin = static_cast<int>(20 / 25.4 * 72) - 1;  // 20 mm
  for (int y = 0; y < page.height; ++y)
    for (int x : {margin - 2, page.width - margin + 1}) ASSERT_GT(page.At(x, y), 200) << "ink in the margin at " << x << "," << y;
}

TEST_F(TextPdfTest, FailuresSayWhatWentWrong) {
  {
    PdfOptions o = Options();
    o.fontFile = Path("missing.ttf");
    PdfResult r = WriteTextPdfFile("x\r\n", o, Path("a.pdf"));
    EXPECT_EQ(r.status, PdfError::Font);
    EXPECT_EQ(DescribePdfResult(r), "не найден шрифт DejaVu Sans Mono (пакет fonts-dejavu-core)");
  }
  {
    PdfResult r = WriteTextPdfFile("x\r\n", Options(), Path("no/such/dir/a.pdf"));
    EXPECT_EQ(r.status, PdfError::Open);
    EXPECT_EQ(r.error, ENOENT);
  }
  {
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    PdfResult r = WriteTextPdf(Report(200), Options(), full);
    close(full);
    EXPECT_EQ(r.status, PdfError::Write);
    EXPECT_EQ(r.error, ENOSPC);
    EXPECT_EQ(DescribePdfResult(r), "нет места на диске");
  }
  {
    TextPdfWriter writer;
    size_t calls = 0;
    PdfResult opened = writer.OpenTaker([&](const void*, size_t) { return ++calls < 2; }, Options());
    PdfResult added = opened.ok() ? writer.Add(Report(300)) : opened;
    PdfResult finished = writer.Finish();
    EXPECT_TRUE(!opened.ok() || !added.ok() || !finished.ok());
    EXPECT_EQ(finished.status, PdfError::Write);
    EXPECT_EQ(finished.error, EIO);
  }
  {
    TextPdfWriter writer;
    EXPECT_EQ(writer.Add("x").status, PdfError::Order);
  }
  EXPECT_EQ(PdfOptions().creator.rfind("debitor ", 0), 0u) << PdfOptions().creator;
}

}  // namespace
}  // namespace debitor::test
