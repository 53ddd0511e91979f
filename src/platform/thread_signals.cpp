/*
 * Guards that set the calling thread's signal mask and alternate stack in their constructors and
 * undo it in their destructors, with one list of fault signals deciding what stays unblocked.
 */
#include "platform/thread_signals.h"

#include <pthread.h>

#include <cstdlib>

namespace debitor {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

}  // namespace

bool IsFaultSignal(int sig) {
  for (int s : kFaultSignals)
    if (s == sig) return true;
  return false;
}

HelperThreadStart::HelperThreadStart() {
  sigset_t block;
  sigfillset(&block);
  for (int s : kFaultSignals) sigdelset(&block, s);
  pthread_sigmask(SIG_BLOCK, &block, &saved_);
}

HelperThreadStart::~HelperThreadStart() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

AlternateSignalStack::AlternateSignalStack() {
  memory_ = std::malloc(kSize);
  if (!memory_) return;
  stack_t ss{};
  ss.ss_sp = memory_;
  ss.ss_size = kSize;
  installed_ = sigaltstack(&ss, nullptr) == 0;
}

AlternateSignalStack::~AlternateSignalStack() {
  // The stack is switched off before its memory is freed; otherwise a handler could run on freed
  // memory.
  if (installed_) {
    stack_t ss{};
    ss.ss_flags = SS_DISABLE;
    sigaltstack(&ss, nullptr);
  }
  std::free(memory_);
}

}  // namespace debitor
