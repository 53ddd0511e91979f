// The command line: the program reads no argument but --help and --version.
#pragma once

namespace debitor {

// Answers --help and --version on standard output (exit code 0) and any
// other command line with one line of usage on standard error (exit code 2),
// without touching the terminal.  Gives -1 when there are no arguments and
// the program is to start.  A failed write to standard output gives 1.
int AnswerCommandLine(int argc, const char* const argv[], const char* version);

}  // namespace debitor
