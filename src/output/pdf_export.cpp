/*
 * Copies an open file in blocks of 32 KiB into a PDF writer and turns the writer's outcome into
 * the result type of the table exports. The first failure stops the copying and is the one
 * reported.
 */
#include "output/pdf_export.h"

#include <cerrno>
#include <vector>

#include "common/cp866.h"
#include "pdf/text_pdf.h"

namespace debitor {

TableResult ExportPdf(FileHandle file, uint16_t lineLength, const std::string& path, std::string_view title) {
  uint64_t size = FileSize(file);
  PdfOptions options;
  options.title = Cp866ToUtf8(title);
  while (!options.title.empty() && options.title.back() == ' ') options.title.pop_back();
  // Lines of one length: the widest is known without reading.
  if (lineLength > 2 && lineLength - 2u > options.columns) options.columns = lineLength - 2u;
  TextPdfWriter writer;
  PdfResult result = writer.OpenPath(path, options);
  std::vector<char> block(1 << 15);
  FileSeek(file, 0);
  uint64_t read = 0;
  while (result.ok()) {
    uint32_t got = FileReadSome(file, static_cast<uint32_t>(block.size()), block.data());
    if (got == 0) break;
    read += got;
    result = writer.Add(std::string_view(block.data(), got));
  }
  // Finish is called even after a failed open or add; its own result counts only when everything
  // before it succeeded.
  PdfResult finished = writer.Finish();
  // A read that gives nothing ends the loop like the end of the file, so the bytes read are
  // compared with the size to tell a failure from a complete copy.
  if (result.ok() && read < size) return {TableError::Write, EIO, "the shown file could not be read"};
  if (result.ok()) result = finished;
  switch (result.status) {
    case PdfError::None:
      return {};
    case PdfError::Open:
      return {TableError::Open, result.error, {}};
    case PdfError::Write:
      return {TableError::Write, result.error, {}};
    case PdfError::Font:
      return {TableError::Library, 0, "the font DejaVu Sans Mono is not installed (fonts-dejavu-core)"};
    default:
      return {TableError::Library, 0, result.detail};
  }
}

}  // namespace debitor
