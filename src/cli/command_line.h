// The command line.  Without arguments the program starts full screen;
// --help and --version answer on standard output; a command (commands.h)
// runs without the terminal and answers on standard output or into a file;
// anything else is one line of usage on standard error.
#pragma once

namespace debitor {

// Gives the exit code (0 done, 1 a failure, 2 a wrong command line), having
// said what failed in one line on standard error, or -1 when there are no
// arguments and the program is to start.
int AnswerCommandLine(int argc, const char* const argv[], const char* version);

}  // namespace debitor
