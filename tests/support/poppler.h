// What poppler's tools make of a PDF, as a reader of it would see it: the
// pages and page size (pdfinfo), the fonts and whether each is embedded
// (pdffonts), the text laid out as on the page (pdftotext -layout) and the
// page as pixels (pdftoppm).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace debitor::test {

// Whether pdfinfo, pdffonts, pdftotext and pdftoppm are on the path.
bool PopplerInstalled();

// A command's standard output; exitCode -1 when it could not be run.
struct CommandOutput {
  int exitCode = -1;
  std::string out;
};
CommandOutput RunCommand(const std::string& command);

// pdfinfo's value of one field ("Pages", "Page size", "Title", "Creator"),
// blanks around it dropped; empty when pdfinfo has none.
std::string PdfInfoField(const std::string& pdf, const std::string& field);

struct PdfFont {
  std::string name;  // without the subset prefix ("ABCDEF+")
  std::string type;
  bool embedded = false;
};
std::vector<PdfFont> PdfFonts(const std::string& pdf);

// pdftotext -layout, in UTF-8, one entry per page, each page as its lines
// with the trailing blanks cut and the empty lines left out.
std::vector<std::vector<std::string>> PdfTextPages(const std::string& pdf);

// One page rendered in grey at the resolution given.
struct GreyImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // row by row, 0 black .. 255 white
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};
GreyImage RenderPdfPage(const std::string& pdf, int page, int dpi);

// The lines of a text as a page of pdftotext would give them: trailing
// blanks cut, empty lines left out.
std::vector<std::string> NonEmptyLines(const std::string& utf8);

}  // namespace debitor::test
