// The report viewer: a text file of fixed-length lines shown full screen,
// scrolled, printed from there (output/printing.h) and exported to a file
// (output/viewer_export.h).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "formats/table.h"

namespace debitor {

// What the viewer's export writes for the text it shows, as a table: the
// shower hands over its columns and a way to write its rows.  Without one
// the export writes the shown lines, one Text cell each.
struct ViewerTable {
  std::span<const Column> columns;
  std::string sheetTitle;  // UTF-8
  // Writes every row into the writer (its columns already given) and
  // answers with the first failure.
  std::function<TableResult(TableWriter& writer)> rows;
};

// Shows the file (a bare name) under the title (CP866) until the operator
// leaves; the export writes table's rows when there is one, else the lines.
// documentTitle (CP866) names a printout of it (the PDF's title, the job in
// the print queue): the report and its period; the title when empty.
void ViewTextFile(std::string_view fileName, std::string_view title, const ViewerTable* table = nullptr,
                  std::string_view documentTitle = {});

}  // namespace debitor
