// The main program: start-up, the main menu loop and shut-down.
#pragma once

namespace debitor {

// Runs the whole program on the installed platform; gives the exit code.
int RunProgram();

// Start-up's recovery of the books and settling of the change log (before
// anything reads the books).  True when they found the last run ended badly:
// a change cut off (a safety copy put back, or the log's last entry cut).
bool RecoverAtStart();

// Set when the last run ended badly: RunProgram then runs the books' check
// before the main menu and shows what it found (upkeep/book_check.h).
void CheckBooksAtStart(bool check);

// The books' check with its findings in REPORT.TXT, shown in the viewer
// (or a message that there are none).
void ShowBooksCheck();

}  // namespace debitor
