// The viewer's export as a PDF: the shown file's lines set as a PDF
// (pdf/text_pdf.h), for the export form's "PDF".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_services.h"
#include "formats/table.h"

namespace debitor {

// Writes the shown file (lines of lineLength bytes, CR LF included) as a
// PDF into path, titled by title (CP866).  The result as the table writers
// give theirs: Open and Write with errno, Library with what failed.
TableResult ExportPdf(FileHandle file, uint16_t lineLength, const std::string& path, std::string_view title);

}  // namespace debitor
