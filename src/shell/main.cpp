// The program entry: checks that the terminal can show the screen, takes it
// over, runs the program and gives the terminal back.  The data files live in
// the current directory; the only arguments are --help and --version.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "files/exit_cleanup.h"
#include "platform/backend.h"
#include "platform/cups_printer.h"
#include "platform/linux_speaker.h"
#include "platform/real_clock.h"
#include "platform/terminal.h"
#include "cli/command_line.h"
#include "shell/data_directory.h"
#include "shell/program.h"

namespace {

debitor::TtyTerminal* g_terminal = nullptr;

void RingBell() {
  if (g_terminal) g_terminal->Bell();
}

// Every way out, a signal included: the speaker silenced, the work files
// that must not stay full (the journal window's index) emptied.
void OnExit() {
  debitor::LinuxSpeaker::SilenceNow();
  debitor::EmptyWorkFilesAtExit();
}

bool Utf8Codeset() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (strcmp(codeset, "UTF-8") == 0 || strcmp(codeset, "utf8") == 0);
}

// The screen is shown in UTF-8: the locale must be a UTF-8 one.
bool UseUtf8Locale() {
  setlocale(LC_ALL, "");
  if (Utf8Codeset()) return true;
  for (const char* name : {"C.UTF-8", "en_US.UTF-8"}) {
    if (setlocale(LC_ALL, name) && Utf8Codeset()) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int answered = debitor::AnswerCommandLine(argc, argv, DEBITOR_VERSION);
  if (answered >= 0) return answered;
  debitor::DirectoryLock books;  // held until the program ends
  if (!debitor::LockDataDirectory(books)) return 1;
  debitor::BookHolds held;  // each book by its file, also reached through links; held until the end
  if (!debitor::HoldDataBooks(held)) return 1;
  // A change of a journal or dictionary that a crash left half done is undone
  // before anything reads the books (a book that cannot be recovered says so
  // when it is opened), and the change log agrees with them again; when
  // there was such a change, the books' check runs before the main menu.
  debitor::CheckBooksAtStart(debitor::RecoverAtStart());
  if (!UseUtf8Locale()) {
    fputs("debitor: no UTF-8 locale is available (tried the environment's, C.UTF-8 and en_US.UTF-8);\n"
          "debitor: the screen needs one.  Install the locales package or set LANG to a UTF-8 locale.\n",
          stderr);
    return 1;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    fputs("debitor: must be run in a terminal (standard input and output are not a terminal).\n", stderr);
    return 1;
  }

  debitor::TtyTerminal terminal;
  debitor::RealClock clock;
  debitor::CupsPrinter printer;
  int console = debitor::IsLinuxConsole(STDOUT_FILENO) ? STDOUT_FILENO : -1;
  debitor::LinuxSpeaker speaker(console, RingBell);
  debitor::TtyTerminal::SetExitHook(&OnExit);
  if (!terminal.Open(STDIN_FILENO, STDOUT_FILENO)) {
    fputs("debitor: cannot set up the terminal.\n", stderr);
    return 1;
  }
  g_terminal = &terminal;
  debitor::SetPlatform({&terminal, &clock, &speaker, &printer});

  int code = debitor::RunProgram();

  debitor::SetPlatform({});
  g_terminal = nullptr;
  terminal.Close();
  return code;
}
