// A text file as a PDF: the lines of a report (CP866 bytes, CR LF line
// ends, form feeds as the report's own page breaks) set in DejaVu Sans Mono,
// embedded, on A4 portrait pages, through cairo and pango.
//
// The page: the columns centred between margins of at least 20 mm, at
// 10 pt for 80 columns (smaller when more columns are asked for), 64 lines
// from 15 mm below the top; a line pitch a little under the font's full
// height, so that the box-drawing characters of one line meet those of the
// next and their strokes join into unbroken rules.  A form feed starts a new
// page; so does a page that is full.  Every page carries its number at the
// bottom, drawn as outlines and not as text, so that the text that comes
// back out of the PDF (pdftotext -layout, a search) is the report's own.
//
// The same text gives the same bytes under any locale: the font is loaded
// from its file into a private font configuration (no user font settings),
// the language of the text is fixed, glyph metrics are unhinted and the
// creation date is written in UTC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace debitor {

// "debitor VERSION", the creator every PDF of the program names.
std::string PdfCreator();

struct PdfOptions {
  std::string title;                   // UTF-8: the report and its period
  std::string creator = PdfCreator();
  // The creation date in seconds since the epoch; -1: now.
  int64_t createdAt = -1;
  // The widest line to hold between the margins, in characters; lines
  // longer than that run on into the right margin.
  uint32_t columns = 80;
  // The font file; empty: DejaVu Sans Mono where Debian's fonts-dejavu-core
  // puts it, else where the system's font configuration finds it.
  std::string fontFile;
};

enum class PdfError : uint8_t {
  None,
  Font,     // DejaVu Sans Mono not found or not loadable
  Open,     // the output file could not be created (error holds errno)
  Write,    // writing the output failed (error holds errno)
  Library,  // cairo or pango refused (detail says what)
  Order,    // a step out of order (a line before Open, after Finish)
};

struct PdfResult {
  PdfError status = PdfError::None;
  int error = 0;       // errno for Open and Write
  std::string detail;  // ASCII, for Library and Order
  bool ok() const { return status == PdfError::None; }
};

// The reason in Russian (UTF-8), for the screen and for stderr; the same
// bytes under any locale.
std::string DescribePdfResult(const PdfResult& result);

// The page geometry, for the tests and the callers that lay out pages.
inline constexpr double kPdfPageWidth = 595.2756;   // A4, in points
inline constexpr double kPdfPageHeight = 841.8898;
inline constexpr uint32_t kPdfLinesPerPage = 64;    // at 80 columns or fewer

// Writes the text as it comes, in pieces of any size (a line end or a form
// feed may fall between two pieces); keeps only the current line.
class TextPdfWriter {
 public:
  TextPdfWriter();
  ~TextPdfWriter();
  TextPdfWriter(const TextPdfWriter&) = delete;
  TextPdfWriter& operator=(const TextPdfWriter&) = delete;

  // Opens on a file descriptor (not closed by the writer) or a path
  // (created or truncated, mode 0644, closed by Finish).
  PdfResult OpenFd(int fd, const PdfOptions& options);
  PdfResult OpenPath(const std::string& path, const PdfOptions& options);
  // Opens on a taker of the PDF's bytes, as they are made; a false from it
  // is a write failure (error EIO).
  using ByteTaker = std::function<bool(const void* data, size_t count)>;
  PdfResult OpenTaker(ByteTaker taker, const PdfOptions& options);
  // CP866 bytes: LF ends a line (a CR before it is dropped), a form feed
  // ends the page; every other byte is shown as the PC's screen shows it.
  PdfResult Add(std::string_view cp866);
  // The last line and page set, the file completed and, for a path, closed.
  // A form feed at the very end leaves no empty page behind it; an empty
  // text gives one empty page.  After a failure Finish still releases
  // everything and answers with the first failure.
  PdfResult Finish();

  // Pages begun so far.
  uint32_t Pages() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The whole text at once, into a descriptor or a path; the widest line
// decides the columns when it passes options.columns.
PdfResult WriteTextPdf(std::string_view cp866, const PdfOptions& options, int fd);
PdfResult WriteTextPdfFile(std::string_view cp866, const PdfOptions& options, const std::string& path);

// The number of characters of the widest line of the text (CR, LF and form
// feeds not counted).
uint32_t WidestLine(std::string_view cp866);
// The same for a text read in pieces: each piece added in turn.
class LineWidths {
 public:
  void Add(std::string_view cp866);
  uint32_t Widest() const { return widest_; }

 private:
  uint32_t widest_ = 0, current_ = 0;
};

}  // namespace debitor
