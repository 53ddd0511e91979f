// The real terminal: a Linux tty in raw mode on the alternate screen, drawn
// by the renderer and read through the input decoder, with SGR mouse
// reporting and focus reports.  It puts the terminal back on every way out:
// Close(), the signals that end the program, and the faults.
//
// Signals.  SIGPIPE and SIGXFSZ are ignored: the write then fails and is
// reported as every failed write is.  A fault (SIGSEGV, SIGBUS, ...) restores
// the terminal at once, on an alternate stack, and the program dies of it.
// Every other signal that ends a program (SIGTERM, SIGHUP, SIGINT, SIGQUIT,
// SIGUSR1, SIGALRM, the real-time ones, ...) asks the program to end:
// ShutdownRequested() turns true, long work that polls it leaves through its
// abort path, and the next look at the input (KeyWaiting, Mouse, TakeKey,
// WaitForInput) restores the terminal and ends the program with that signal.
// Should the program not get there within kShutdownGraceMs (a write that
// blocks, a loop that does not poll), a watchdog thread restores the terminal
// and ends it.  A signal the program was started with ignored (nohup) stays
// ignored.  A stop (SIGTSTP) gives the terminal back until the program
// continues.
//
// Input is held back while the terminal is smaller than the screen (the
// message asking for 80 x 25 shows): what is typed and clicked meanwhile is
// dropped, so that nothing acts unseen.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/input_decoder.h"
#include "platform/renderer.h"

namespace debitor {

// What the terminal writes to take itself back: CAN first (it ends any
// sequence a write cut short), mouse and focus reporting off, cursor shape
// reset, cursor shown, colours reset, keypad normal, main screen.
extern const char* const kTerminalRestore;
// What it writes to take the terminal over.
extern const char* const kTerminalEnter;

// How long the program has, after a signal asked it to end, before the
// watchdog restores the terminal and ends it.
constexpr int kShutdownGraceMs = 1000;

// A decoded key or report as the terminal hands it on (Terminal::TakeInput),
// with the report's position already in screen cells (onScreen: within the
// 80 x 25 screen).  False when it is not handed on: a press beside the
// screen, the return of the focus.
bool MakeInputItem(const DecodedInput& in, bool onScreen, int col, int row, InputItem& item);

class TtyTerminal : public Terminal {
 public:
  TtyTerminal() = default;
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  // Takes over the terminal on these descriptors: raw mode, alternate screen,
  // mouse reporting, signal handlers.  False (and nothing changed) when the
  // descriptors are not a terminal.
  bool Open(int inFd, int outFd);
  // Gives the terminal back as it was.  Safe to call more than once.
  void Close();
  // The terminal's bell, written between frames.
  void Bell();
  // Run on every way out just before the terminal is restored (also from a
  // fatal-signal handler, so it must be async-signal-safe).
  static void SetExitHook(void (*hook)());

  void Present(const FrameView& frame) override;
  bool MouseAvailable() override { return mouseOn_; }
  // Keys, presses in screen cells (a press off the screen is not handed on),
  // releases, motions, the loss of the focus; a Drop while the terminal is too
  // small.
  bool TakeInput(std::vector<InputItem>& into) override;
  // Keypad keys arrive in application mode and carry their digits, so the
  // keypad repair always applies.
  bool NumLockOn() override { return true; }
  void WaitForInput() override;
  // True once a signal has asked the program to end.
  bool ShutdownRequested() override;

 private:
  // Takes in what has arrived, waiting up to timeoutMs (-1: no limit) for it;
  // true when anything came (bytes, a resize, a signal, the Esc timeout).
  bool Pump(int timeoutMs);
  void HandleResize();
  // Stopped by SIGTSTP: the terminal is given back while the program is
  // stopped and taken over again, redrawn whole, when it continues.
  void Suspend();
  void Resume();
  void WriteOut(const std::string& bytes);
  // Ends the program when a signal has asked for it (restores first).
  void QuitIfAsked();
  [[noreturn]] void Quit(int sig);
  // Whether the terminal is too small for the screen (input is then dropped).
  bool TooSmall();

  bool open_ = false;
  int in_ = -1;
  int out_ = -1;
  bool mouseOn_ = false;
  std::recursive_mutex outLock_;
  Renderer renderer_;
  Cells lastCells_{};
  FrameView lastFrame_{};
  bool haveFrame_ = false;
  InputDecoder decoder_;
  uint64_t pendingSinceMs_ = 0;
  std::vector<DecodedInput> decoded_;
  // Taken in and not yet handed on; tookSomething_: anything came meanwhile.
  std::vector<InputItem> pending_;
  bool tookSomething_ = false;
};

}  // namespace debitor
