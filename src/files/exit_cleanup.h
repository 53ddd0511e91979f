// Work files that are emptied on every way out of the program: the normal
// end, and an end forced by a signal while the program waits for a key (the
// terminal's exit hook runs EmptyWorkFilesAtExit).  The journal window's
// index COORD.DAT is one: it is cut to 0 even when a signal ends the program
// in the middle of the window.
#pragma once

#include "files/file_services.h"

namespace debitor {

// The open file is emptied at the end unless forgotten first (a few at most).
void EmptyAtExit(FileHandle handle);
void ForgetAtExit(FileHandle handle);
// Cuts every such file to 0.  Async-signal-safe (it may run in a signal
// handler), and harmless when run twice.
void EmptyWorkFilesAtExit();

}  // namespace debitor
