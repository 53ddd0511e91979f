#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace debitor {

const char* const kTerminalRestore =
    "\x1b[?1006l\x1b[?1002l\x1b[?1000l"  // mouse reporting off
    "\x1b[0 q"                           // the terminal's own cursor shape
    "\x1b[?25h"                          // cursor shown
    "\x1b[0m"                            // colours reset
    "\x1b>"                              // keypad in normal mode
    "\x1b[?1049l";                       // main screen back

const char* const kTerminalEnter =
    "\x1b[?1049h"                        // alternate screen
    "\x1b="                              // keypad in application mode
    "\x1b[?1000h\x1b[?1002h\x1b[?1006h";  // SGR mouse reporting

namespace {

// What the signal handlers need, kept where they can reach it.
int g_inFd = -1;
int g_outFd = -1;
termios g_saved{};
volatile sig_atomic_t g_active = 0;
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_winch = 0;
volatile sig_atomic_t g_quit = 0;
volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_cont = 0;
termios g_raw{};
void (*g_exitHook)() = nullptr;
TtyTerminal* g_open = nullptr;

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

struct sigaction g_oldQuit[sizeof kQuitSignals / sizeof kQuitSignals[0]];
struct sigaction g_oldFatal[sizeof kFatalSignals / sizeof kFatalSignals[0]];
struct sigaction g_oldWinch;
struct sigaction g_oldStop;
struct sigaction g_oldCont;

alignas(16) char g_altStack[64 * 1024];

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void WakeUp() {
  if (g_pipe[1] >= 0) {
    int saved = errno;
    char c = 0;
    ssize_t n = write(g_pipe[1], &c, 1);
    (void)n;
    errno = saved;
  }
}

void OnQuitSignal(int sig) {
  g_quit = sig;
  WakeUp();
}

void OnWinch(int) {
  g_winch = 1;
  WakeUp();
}

void OnStop(int) {
  g_stop = 1;
  WakeUp();
}

void OnCont(int) {
  g_cont = 1;
  WakeUp();
}

// Restores the terminal with async-signal-safe calls only.
void RestoreRaw() {
  if (!g_active) return;
  g_active = 0;
  if (g_exitHook) g_exitHook();
  const char* p = kTerminalRestore;
  size_t left = strlen(p);
  while (left > 0) {
    ssize_t n = write(g_outFd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  tcsetattr(g_inFd, TCSANOW, &g_saved);
}

void OnFatalSignal(int sig) {
  RestoreRaw();
  // The handler was reset to the default on entry: the process dies of it.
  raise(sig);
}

void AtExit() {
  if (g_open) g_open->Close();
}

}  // namespace

// ---------------------------------------------------------------- mouse

void MouseTracker::Apply(const MouseReport& r, bool onScreen, int col, int row) {
  if (r.kind == MouseReport::Wheel) return;
  auto clampCol = static_cast<uint16_t>(col < 0 ? 0 : col >= kScreenCols ? kScreenCols - 1 : col);
  auto clampRow = static_cast<uint16_t>(row < 0 ? 0 : row >= kScreenRows ? kScreenRows - 1 : row);
  switch (r.kind) {
    case MouseReport::Press:
      if (!onScreen || r.button == 0) return;
      held_ |= r.button;
      latched_ |= r.button;
      ++presses_;
      col_ = clampCol;
      row_ = clampRow;
      break;
    case MouseReport::Release:
      if (r.button == 0) {
        held_ = 0;  // a release that names no button lets go of all
      } else {
        held_ &= static_cast<uint16_t>(~r.button);
      }
      break;
    case MouseReport::Motion:
      if (held_ != 0) {
        col_ = clampCol;
        row_ = clampRow;
      }
      break;
    case MouseReport::Wheel:
      break;
  }
}

MouseSample MouseTracker::Look() {
  MouseSample s;
  s.buttons = held_ | latched_;
  s.col = col_;
  s.row = row_;
  latched_ = 0;
  return s;
}

// ---------------------------------------------------------------- terminal

TtyTerminal::~TtyTerminal() { Close(); }

void TtyTerminal::SetExitHook(void (*hook)()) { g_exitHook = hook; }

bool TtyTerminal::Open(int inFd, int outFd) {
  if (open_) return true;
  termios saved{};
  if (!isatty(inFd) || !isatty(outFd) || tcgetattr(inFd, &saved) != 0) return false;
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  in_ = inFd;
  out_ = outFd;
  g_inFd = inFd;
  g_outFd = outFd;
  g_saved = saved;

  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  // Handlers first, so that no way out leaves raw mode behind.
  stack_t ss{};
  ss.ss_sp = g_altStack;
  ss.ss_size = sizeof g_altStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  // Restarted calls keep file operations whole; poll() still wakes up.
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = OnQuitSignal;
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) sigaction(kQuitSignals[i], &sa, &g_oldQuit[i]);
  sa.sa_handler = OnWinch;
  sigaction(SIGWINCH, &sa, &g_oldWinch);
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, &g_oldStop);
  sa.sa_handler = OnCont;
  sigaction(SIGCONT, &sa, &g_oldCont);
  sa.sa_handler = OnFatalSignal;
  sa.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &sa, &g_oldFatal[i]);

  g_active = 1;
  open_ = true;
  if (!g_open) std::atexit(AtExit);
  g_open = this;
  g_raw = raw;
  tcsetattr(inFd, TCSAFLUSH, &raw);
  WriteOut(kTerminalEnter);
  mouseOn_ = true;
  HandleResize();
  return true;
}

void TtyTerminal::Close() {
  if (!open_) return;
  std::lock_guard<std::recursive_mutex> guard(outLock_);
  RestoreRaw();
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) sigaction(kQuitSignals[i], &g_oldQuit[i], nullptr);
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &g_oldFatal[i], nullptr);
  sigaction(SIGWINCH, &g_oldWinch, nullptr);
  sigaction(SIGTSTP, &g_oldStop, nullptr);
  sigaction(SIGCONT, &g_oldCont, nullptr);
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
  open_ = false;
  mouseOn_ = false;
  if (g_open == this) g_open = nullptr;
}

void TtyTerminal::Quit(int sig) {
  Close();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void TtyTerminal::Suspend() {
  {
    std::lock_guard<std::recursive_mutex> guard(outLock_);
    g_stop = 0;
    if (g_exitHook) g_exitHook();
    WriteOut(kTerminalRestore);
    tcsetattr(in_, TCSADRAIN, &g_saved);
  }
  raise(SIGSTOP);
  // Continued: SIGCONT has set g_cont, and the next look takes the terminal back.
}

void TtyTerminal::Resume() {
  std::lock_guard<std::recursive_mutex> guard(outLock_);
  g_cont = 0;
  tcsetattr(in_, TCSADRAIN, &g_raw);
  WriteOut(kTerminalEnter);
  renderer_.Invalidate();
  HandleResize();  // the size may have changed meanwhile; draws the frame whole
}

void TtyTerminal::WriteOut(const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(out_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd pfd{out_, POLLOUT, 0};
      poll(&pfd, 1, 100);
      continue;
    }
    if (n <= 0) return;  // the terminal is gone: nothing more can be shown
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void TtyTerminal::HandleResize() {
  std::lock_guard<std::recursive_mutex> guard(outLock_);
  g_winch = 0;
  winsize ws{};
  int cols = kScreenCols, rows = kScreenRows;
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  }
  renderer_.Resize(cols, rows);
  if (haveFrame_) {
    std::string bytes;
    renderer_.Render(lastFrame_, bytes);
    WriteOut(bytes);
  }
}

void TtyTerminal::Present(const FrameView& frame) {
  if (!open_) return;
  std::lock_guard<std::recursive_mutex> guard(outLock_);
  if (frame.cells) lastCells_ = *frame.cells;
  lastFrame_ = frame;
  lastFrame_.cells = &lastCells_;
  haveFrame_ = true;
  if (g_winch) {
    HandleResize();  // draws the frame whole at the new size
    return;
  }
  std::string bytes;
  renderer_.Render(lastFrame_, bytes);
  if (!bytes.empty()) WriteOut(bytes);
}

void TtyTerminal::Bell() {
  if (!open_) return;
  std::lock_guard<std::recursive_mutex> guard(outLock_);
  WriteOut("\a");
}

bool TtyTerminal::Pump(int timeoutMs) {
  if (!open_) return false;
  bool took = false;
  pollfd fds[2] = {{in_, POLLIN, 0}, {g_pipe[0], POLLIN, 0}};
  int ready = poll(fds, 2, timeoutMs);
  if (ready > 0 && (fds[1].revents & POLLIN)) {
    char drain[64];
    while (read(g_pipe[0], drain, sizeof drain) > 0) {
    }
    took = true;
  }
  if (g_cont) {
    Resume();
    took = true;
  }
  if (g_winch) {
    HandleResize();
    took = true;
  }
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buf[4096];
    ssize_t n = read(in_, buf, sizeof buf);
    took = true;
    if (n > 0) {
      decoded_.clear();
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), decoded_);
      pendingSinceMs_ = decoder_.Pending() ? NowMs() : 0;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      g_quit = SIGHUP;  // the terminal has gone away
    }
  } else {
    decoded_.clear();
  }
  if (decoder_.Pending() && pendingSinceMs_ != 0 && NowMs() - pendingSinceMs_ >= kEscTimeoutMs) {
    decoder_.Timeout(decoded_);
    pendingSinceMs_ = 0;
    took = true;
  }
  for (const DecodedInput& in : decoded_) {
    if (in.kind == DecodedInput::Key) {
      keys_.push_back(in.key);
    } else {
      int col = 0, row = 0;
      bool onScreen;
      {
        std::lock_guard<std::recursive_mutex> guard(outLock_);
        onScreen = renderer_.ToScreen(in.mouse.col, in.mouse.row, col, row);
      }
      mouse_.Apply(in.mouse, onScreen, col, row);
    }
  }
  decoded_.clear();
  return took;
}

bool TtyTerminal::KeyWaiting() {
  Pump(0);
  return !keys_.empty();
}

KeyStroke TtyTerminal::TakeKey() {
  while (keys_.empty()) {
    Pump(0);
    if (keys_.empty()) WaitForInput();
  }
  KeyStroke k = keys_.front();
  keys_.pop_front();
  return k;
}

MouseSample TtyTerminal::Mouse() {
  Pump(0);
  return mouse_.Look();
}

void TtyTerminal::WaitForInput() {
  if (g_quit) Quit(g_quit);
  if (g_stop) Suspend();
  // Whatever has come in since the caller last looked is for it to see.
  bool took = Pump(0);
  if (g_quit) Quit(g_quit);
  bool newPress = mouse_.Latched() && mouse_.Presses() != pressesAnnounced_;
  pressesAnnounced_ = mouse_.Presses();
  if (took || !keys_.empty() || newPress) return;
  int timeout = -1;
  if (decoder_.Pending()) {
    uint64_t waited = NowMs() - pendingSinceMs_;
    timeout = waited >= kEscTimeoutMs ? 0 : static_cast<int>(kEscTimeoutMs - waited);
  }
  Pump(timeout);
  if (g_quit) Quit(g_quit);
}

}  // namespace debitor
