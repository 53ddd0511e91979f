// The pdf format of the command line: an answer's text layout (the lines
// the program's own text files hold) set as a PDF (pdf/text_pdf.h).
#pragma once

#include <string_view>

#include "cli/outcome.h"

namespace debitor {

// Reads the text in textFd from its start (twice: once for its widest line)
// and writes its PDF, with the title, to outFd.
Outcome PdfFromText(int textFd, std::string_view title, int outFd);

}  // namespace debitor
