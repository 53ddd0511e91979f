// print FILE | print report ...: a text file, or a report's text layout,
// printed through the same path as the viewer's print button
// (output/printing.h): to --printer NAME or the printer PRINTER.STP of the
// data directory chooses (else the default), --copies N times, as a PDF to a
// queue that takes PDF and as the bytes and a form feed to a raw queue.  What
// stands in the way is said on standard error as the viewer says it.
#pragma once

#include "cli/answer.h"
#include "cli/invocation.h"
#include "cli/outcome.h"

namespace debitor {

// Whether the command prints its answer instead of delivering it.
bool IsPrintCommand(const Invocation& inv);

// print FILE.
Outcome RunPrintFile(const Invocation& inv);

// The answer of a print report command: its text layout printed.
Outcome PrintAnswer(const Invocation& inv, const Answer& answer);

}  // namespace debitor
