/*
 * Sets a text as a PDF in two passes over the same descriptor: the first measures the widest line,
 * the second feeds the writer. ReadThrough serves both, and read errors are reported ahead of the
 * writer's own.
 */
#include "cli/pdf_answer.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "pdf/text_pdf.h"

namespace debitor {

namespace {

// Hands the text in fd to take, block by block, from its start; 0 or errno.
template <class Take>
int ReadThrough(int fd, Take take) {
  char block[1 << 16];
  for (off_t at = 0;;) {
    // pread leaves the descriptor's position alone and the offset starts from 0, so the second
    // pass sees the whole text again.
    ssize_t n = pread(fd, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    // A refusal by take is not a read error; PdfFromText looks for its cause in what Finish
    // returns.
    if (!take(std::string_view(block, static_cast<size_t>(n)))) return 0;
    at += n;
  }
}

Outcome PdfFailure(const PdfResult& r) {
  switch (r.status) {
    case PdfError::Font:
      return Failure("cannot make the PDF: the font DejaVu Sans Mono is not installed (package fonts-dejavu-core)");
    case PdfError::Open:
    case PdfError::Write:
      return Failure("cannot write the PDF: " + ErrorText(r.error ? r.error : EIO));
    default:
      return Failure("cannot make the PDF: " + (r.detail.empty() ? std::string("the writer refused") : r.detail));
  }
}

}  // namespace

Outcome PdfFromText(int textFd, std::string_view title, int outFd) {
  // The widest line decides the font size, so it is known before the first page.
  LineWidths widths;
  int error = ReadThrough(textFd, [&](std::string_view bytes) {
    widths.Add(bytes);
    return true;
  });
  if (error) return Failure("cannot read a private file: " + ErrorText(error));
  PdfOptions options;
  options.title = std::string(title);
  // The default column count is a minimum: narrower text keeps it, wider text raises it.
  if (widths.Widest() > options.columns) options.columns = widths.Widest();
  TextPdfWriter writer;
  PdfResult result = writer.OpenFd(outFd, options);
  if (result.ok()) error = ReadThrough(textFd, [&](std::string_view bytes) { return writer.Add(bytes).ok(); });
  PdfResult finished = writer.Finish();
  if (error) return Failure("cannot read a private file: " + ErrorText(error));
  if (!finished.ok()) return PdfFailure(finished);
  return Done();
}

}  // namespace debitor
