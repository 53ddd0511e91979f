// What a command leaves in private places is removed however it ends.  A
// command works in a private directory of its own, made under $TMPDIR (else
// /tmp) when it starts and made the process's TMPDIR, so that every
// temporary file of the command and of the libraries it uses lands there;
// the copy of the books is made there too.  At the normal end the directory
// is removed with everything in it; when a signal ends the command, the
// handler installed here removes it, and the answer written aside beside
// its final name, then lets the signal end the process.
#pragma once

#include <signal.h>

#include <string>

#include "cli/outcome.h"

namespace debitor {

// Makes the private directory, makes it TMPDIR, and installs the handler
// for SIGINT, SIGTERM, SIGHUP and SIGQUIT (a signal ignored at start stays
// ignored); SIGPIPE and SIGXFSZ are ignored, so that a reader that goes
// away and a file size limit are failed writes.
Outcome MakePrivateDirectory();
// Removes the private directory and everything in it.
void RemovePrivateDirectory();

// A file written aside that the handler removes; empty for none.
void SetLeftoverFile(const std::string& path);

// Holds the handled signals back for its life, so that a file made and its
// registration for removal happen as one step.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace debitor
