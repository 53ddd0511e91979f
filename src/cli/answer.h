// A command's answer and the formats it goes out in.  A command describes
// its answer in two shapes: a table (columns and rows) for the table
// formats, and the text layout (the CP866 lines the program's own text
// files hold) for txt and the formats made from it.  Deliver picks the shape
// the format needs and writes it to the output (output_file.h).
//
// Adding a format is one row of OutputFormats(): a table format is written
// by the table writers of its name (formats/table.h); a format made from the
// text layout gives the function that turns the lines into it.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cli/invocation.h"
#include "cli/outcome.h"
#include "formats/table.h"

namespace debitor {

// Takes the next piece of the text layout (CP866 bytes, lines ending in CR
// LF); false once the output has failed, and the producer stops.
using TextPut = std::function<bool(std::string_view bytes)>;
// Takes the next row, one cell per column; false once the output has failed.
using RowPut = std::function<bool(std::span<const Cell> cells)>;

struct Answer {
  std::string Title;               // the sheet's and the document's title (UTF-8)
  // The title of a PDF or a printout when it says more than Title (the
  // report and its period); Title when empty.
  std::string DocumentTitle;
  std::span<const Column> Columns;
  // Hands every row to put, in order.  An outcome that is not Ok stops the
  // answer (the output is then abandoned); a put that gave false is the
  // output's failure, which Deliver reports itself.
  std::function<Outcome(const RowPut& put)> Rows;
  // Hands the text layout to put.
  std::function<Outcome(const TextPut& put)> Text;
};

struct OutputFormat {
  std::string_view Name;
  bool Binary;  // refused by a terminal
  bool Table;   // written by the table writers (formats/table.h) of this name
  // For a format of the text layout other than txt itself: turns the text
  // in textFd (read from its start) into the answer on outFd.  nullptr for
  // txt, whose answer is the text as it is, and for the table formats.
  Outcome (*FromText)(int textFd, std::string_view title, int outFd);
};

// Every output format, txt first.
std::span<const OutputFormat> OutputFormats();
const OutputFormat* FindOutputFormat(std::string_view name);

// Writes the answer in the format of --format (txt when not given) to
// --output (standard output when not given): the whole answer or, on a
// failure, nothing at --output.
Outcome Deliver(const Invocation& inv, const Answer& answer);

}  // namespace debitor
