/*
 * Answers questions about a PDF by running poppler's command line tools through the shell and
 * parsing what they print. The functions that take a PDF quote its path, pass a command to
 * RunCommand and cut the captured text into a field, fonts or pages; only the rendered page comes
 * back through a temporary file. Exit codes count only in PopplerInstalled, so a tool that prints
 * nothing shows up as an empty result.
 */
#include "support/poppler.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace debitor::test {

namespace {

// Makes one shell word of any path. Nothing is special inside single quotes except the quote
// itself, which closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Trimmed(std::string s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

}  // namespace

bool PopplerInstalled() {
  return RunCommand("command -v pdfinfo && command -v pdffonts && command -v pdftotext && command -v pdftoppm")
             .exitCode == 0;
}

CommandOutput RunCommand(const std::string& command) {
  CommandOutput result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  // The output is drained before pclose, which waits for the command to end. A command killed by a
  // signal has no exit status and gives -1.
  int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string PdfInfoField(const std::string& pdf, const std::string& field) {
  CommandOutput info = RunCommand("pdfinfo -enc UTF-8 " + Quoted(pdf) + " 2>/dev/null");
  std::istringstream lines(info.out);
  std::string line;
  // The name must start the line and be followed by the colon, so "Page" does not match "Pages:".
  // The first match wins.
  while (std::getline(lines, line))
    if (line.rfind(field + ":", 0) == 0) return Trimmed(line.substr(field.size() + 1));
  return {};
}

std::vector<PdfFont> PdfFonts(const std::string& pdf) {
  // name type encoding emb sub uni object ID; the type may hold blanks
  // ("CID TrueType"), so the columns are cut where the header's dashes are.
  CommandOutput fonts = RunCommand("pdffonts " + Quoted(pdf) + " 2>/dev/null");
  std::istringstream lines(fonts.out);
  std::string header, dashes, line;
  std::getline(lines, header);
  std::getline(lines, dashes);
  // Start and width of each run of dashes: "---- -- ---" gives (0,4), (5,2) and (8,3).
  std::vector<std::pair<size_t, size_t>> columns;
  for (size_t i = 0; i < dashes.size();) {
    if (dashes[i] != '-') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < dashes.size() && dashes[j] == '-') ++j;
    columns.emplace_back(i, j - i);
    i = j;
  }
  std::vector<PdfFont> result;
  // Column 3 is read below, so fewer than four columns means there is no table to cut; that is
  // also where a failed pdffonts ends up.
  if (columns.size() < 4) return result;
  while (std::getline(lines, line)) {
    // A line that stops short of a column gives an empty text, since substr throws when it starts
    // past the end.
    auto cut = [&](size_t c) { return columns[c].first < line.size() ? Trimmed(line.substr(columns[c].first, columns[c].second)) : std::string(); };
    PdfFont f;
    f.name = cut(0);
    if (size_t plus = f.name.find('+'); plus != std::string::npos) f.name = f.name.substr(plus + 1);
    f.type = cut(1);
    f.embedded = cut(3) == "yes";
    result.push_back(f);
  }
  return result;
}

std::vector<std::string> NonEmptyLines(const std::string& utf8) {
  std::vector<std::string> lines;
  std::istringstream in(utf8);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::vector<std::vector<std::string>> PdfTextPages(const std::string& pdf) {
  CommandOutput text = RunCommand("pdftotext -layout -enc UTF-8 " + Quoted(pdf) + " - 2>/dev/null");
  std::vector<std::vector<std::string>> pages;
  // Start of the page being cut. Text after the last form feed is not a page, and output without
  // one gives no pages.
  size_t start = 0;
  // Every page ends in a form feed.
  for (size_t ff = text.out.find('\f'); ff != std::string::npos; ff = text.out.find('\f', start)) {
    pages.push_back(NonEmptyLines(text.out.substr(start, ff - start)));
    start = ff + 1;
  }
  return pages;
}

GreyImage RenderPdfPage(const std::string& pdf, int page, int dpi) {
  GreyImage image;
  // The process id in the name keeps test programs running at the same time from overwriting each
  // other's page.
  std::string base = (std::filesystem::temp_directory_path() / ("debitor-page-" + std::to_string(getpid()))).string();
  std::string p = std::to_string(page);
  RunCommand("pdftoppm -gray -singlefile -f " + p + " -l " + p + " -r " + std::to_string(dpi) + " " + Quoted(pdf) +
             " " + Quoted(base) + " 2>/dev/null");
  std::ifstream in(base + ".pgm", std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> image.width >> image.height >> maxValue;
  // Exactly one whitespace byte parts the header from the pixels. Skipping more could swallow
  // pixels whose value happens to be that of a blank.
  in.get();
  if (magic != "P5" || maxValue != 255 || image.width <= 0 || image.height <= 0) return GreyImage{};
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  // A file shorter than its header promises gives the empty image, not a partly filled one.
  if (!in) image = GreyImage{};
  std::filesystem::remove(base + ".pgm");
  return image;
}

}  // namespace debitor::test
