// What a command leaves in private places (its copy of the books, an answer
// written aside) is removed however it ends: at the normal end by its owner,
// and when a signal ends the command by the handler installed here, which
// then lets the signal end the process.
#pragma once

#include <string>

namespace debitor {

// Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT (a signal
// ignored at start stays ignored) and ignores SIGPIPE and SIGXFSZ, so that a
// reader that goes away and a file size limit are failed writes.
void RemoveLeftoversOnSignals();

// The private directory whose files (the names of known_files.h) and itself
// the handler removes; empty for none.
void SetLeftoverDirectory(const std::string& path);
// A file written aside that the handler removes; empty for none.
void SetLeftoverFile(const std::string& path);

}  // namespace debitor
