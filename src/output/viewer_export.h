// The viewer's export: a small form to pick the format and the file name,
// then the shown text written through the table writers (or, for a format of
// text lines, from the shown file as it stands), aside and renamed into
// place, and "Файл записан: NAME" or why it was not.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files/file_services.h"
#include "formats/table.h"
#include "output/viewer.h"

namespace debitor {

// Writes the shown file (open on file, lines of lineLength bytes, CR LF
// included) into path in a format of text lines; title is the viewer's
// (CP866).  The result as the table writers give it.
using TextExporter = TableResult (*)(FileHandle file, uint16_t lineLength, const std::string& path,
                                     std::string_view title);

// One choice of the export form.
struct ExportChoice {
  std::string_view caption;      // the form's button (UTF-8, at most 15 characters)
  std::string_view extension;    // added to a name given without one
  std::string_view tableFormat;  // a format of TableFormats(), or empty
  TextExporter fromText;         // for a format of text lines, else nullptr
};

// The choices in the order the form shows them.
std::span<const ExportChoice> ExportChoices();

// The name the form starts with: the shown file's name without its
// extension (CP866).
std::string ExportStem(std::string_view fileName);
// The name as given, or with the choice's extension (upper case, as the
// data directory's names are) when it has none.
std::string ExportFileName(std::string_view typed, const ExportChoice& choice);

// Writes the export into path (UTF-8): aside, then renamed over path; on a
// failure nothing is left at path.  The lines come from file (lines of
// lineLength bytes) unless table gives rows.
TableResult WriteExport(const ExportChoice& choice, const std::string& path, FileHandle file, uint16_t lineLength,
                        std::string_view title, const ViewerTable* table);

// The form, the writing and the message; after a refusal or a failure the
// form comes back.  The screen is as before on return.
void RunViewerExport(FileHandle file, uint16_t lineLength, std::string_view fileName, std::string_view title,
                     const ViewerTable* table);

}  // namespace debitor
