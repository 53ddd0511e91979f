/*
 * Settles the command line before the program touches the books or the terminal. The result
 * doubles as an exit code: main returns any value from 0 up at once and goes on to start when it
 * gets -1.
 */
#include "shell/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace debitor {
namespace {

constexpr const char* kUsage = "usage: debitor [--help | --version]";

constexpr const char* kHelp =
    "Usage: debitor [--help | --version]\n"
    "\n"
    "Debitor is an accounts-receivable ledger: it records sales to customers and\n"
    "payments from them, keeps the dictionaries of customers, goods and payment\n"
    "forms, and prints balance reports per customer and for all customers.\n"
    "\n"
    "Start it without arguments in the directory that holds the books\n"
    "(SELL1.BAS, SELL2.BAS, salesmen.dic, towar.dic, form_opl.dic); missing ones\n"
    "are created there when first needed.  It runs full screen in a UTF-8\n"
    "terminal of at least 80 columns by 25 rows.  One copy at a time works on a\n"
    "directory.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The keys, the files and printing are described in debitor(1).\n";

int Print(const char* text, const char* what) {
  // Cleared so that a failure which sets no errno is not reported with an older error's text.
  errno = 0;
  // Output is buffered, so a full disk may show up at the flush and not in fputs.
  if (fputs(text, stdout) < 0 || fflush(stdout) != 0) {
    int error = errno;
    fprintf(stderr, "debitor: cannot write the %s: %s\n", what, error ? strerror(error) : "write error");
    return 1;
  }
  return 0;
}

}  // namespace

int AnswerCommandLine(int argc, const char* const argv[], const char* version) {
  if (argc <= 1) return -1;
  // Options count when they stand alone: "--help --version" falls through to the usage line.
  if (argc == 2 && strcmp(argv[1], "--help") == 0) return Print(kHelp, "help");
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    char line[64];
    // A version of up to 54 characters fits with its newline; a longer one is cut.
    snprintf(line, sizeof line, "debitor %s\n", version);
    return Print(line, "version");
  }
  fprintf(stderr, "%s\n", kUsage);
  return 2;
}

}  // namespace debitor
