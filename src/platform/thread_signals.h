// Signals and the program's helper threads.  Signals sent to the process (an
// end request, a resize, a stop) are for the main thread, which owns the
// terminal: a helper thread is started with them blocked, so none of them
// lands on it.  The faults a thread makes itself (a bad access, a stack
// overflow) stay with that thread, and each helper thread has an alternate
// signal stack of its own, so that the handler that restores the terminal can
// still run after the thread has overflowed its stack.
#pragma once

#include <signal.h>

#include <cstddef>

namespace debitor {

// While it lives, the calling thread has the signals sent to the process
// blocked, so that a thread started meanwhile inherits that mask.  The
// thread's mask before is put back when it ends.
class HelperThreadStart {
 public:
  HelperThreadStart();
  ~HelperThreadStart();
  HelperThreadStart(const HelperThreadStart&) = delete;
  HelperThreadStart& operator=(const HelperThreadStart&) = delete;

 private:
  sigset_t saved_;
};

// An alternate signal stack for the calling thread while it lives.
class AlternateSignalStack {
 public:
  static constexpr size_t kSize = 64 * 1024;
  AlternateSignalStack();
  ~AlternateSignalStack();
  AlternateSignalStack(const AlternateSignalStack&) = delete;
  AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;
  bool Installed() const { return installed_; }

 private:
  void* memory_ = nullptr;
  bool installed_ = false;
};

// The signals a thread cannot be spared: those of its own faults.
bool IsFaultSignal(int sig);

}  // namespace debitor
