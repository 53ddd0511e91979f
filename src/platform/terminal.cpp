#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/thread_signals.h"

namespace debitor {

const char* const kTerminalRestore =
    "\x18"                               // CAN: ends a sequence cut short
    "\x1b[?2004l"                        // bracketed paste off
    "\x1b[?1004l"                        // focus reports off
    "\x1b[?1006l\x1b[?1002l\x1b[?1000l"  // mouse reporting off
    "\x1b[0 q"                           // the terminal's own cursor shape
    "\x1b[?25h"                          // cursor shown
    "\x1b[0m"                            // colours reset
    "\x1b>"                              // keypad in normal mode
    "\x1b[?1049l";                       // main screen back

const char* const kTerminalEnter =
    "\x1b[?1049h"                        // alternate screen
    "\x1b="                              // keypad in application mode
    "\x1b[?1000h\x1b[?1002h\x1b[?1006h"   // SGR mouse reporting
    "\x1b[?1004h"                        // focus reports (a lost release ends with the focus)
    "\x1b[?2004h";                       // bracketed paste (a paste is typed text only)

namespace {

// What the signal handlers need, kept where they can reach it.  The flags
// are lock-free atomics: a handler may set them while another thread looks.
int g_inFd = -1;
int g_outFd = -1;
termios g_saved{};
std::atomic<bool> g_active{false};
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_winch{false};
std::atomic<int> g_quit{0};
std::atomic<bool> g_stop{false};
std::atomic<bool> g_cont{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "signal handlers need lock-free flags");
termios g_raw{};
void (*g_exitHook)() = nullptr;
TtyTerminal* g_open = nullptr;

// The signals that end the program unless it is asked to act on them, other
// than the faults (below) and SIGPIPE and SIGXFSZ (ignored); the real-time
// signals are added when the handlers go in.
constexpr int kQuitSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1,  SIGUSR2, SIGALRM,
                                SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU};
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// The previous action of every signal the terminal has taken over.
struct sigaction g_old[NSIG];
bool g_taken[NSIG];

alignas(16) char g_altStack[64 * 1024];

// The watchdog: woken by the first end request, it gives the main thread
// kShutdownGraceMs to leave through its own way out, then ends the program.
sem_t g_quitPosted;
struct Watchdog {
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};
Watchdog g_watchdog;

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
  int none = 0;
  // The first request counts; the watchdog hears of it once.
  if (g_quit.compare_exchange_strong(none, sig)) sem_post(&g_quitPosted);
  WakeUp();
}

void OnWinch(int) {
  g_winch = true;
  WakeUp();
}

void OnStop(int) {
  g_stop = true;
  WakeUp();
}

void OnCont(int) {
  g_cont = true;
  WakeUp();
}

// Restores the terminal with async-signal-safe calls only; the first caller
// does it, any other returns at once.
void RestoreRaw() {
  if (!g_active.exchange(false)) return;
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

[[noreturn]] void DieOf(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void WatchdogLoop() {
  while (sem_wait(&g_quitPosted) != 0 && errno == EINTR) {
  }
  {
    std::unique_lock<std::mutex> guard(g_watchdog.lock);
    if (g_watchdog.wake.wait_for(guard, std::chrono::milliseconds(kShutdownGraceMs),
                                 [] { return g_watchdog.stop; }))
      return;  // the terminal was closed: the program found its own way out
  }
  RestoreRaw();
  DieOf(g_quit.load());
}

void StartWatchdog() {
  sem_init(&g_quitPosted, 0, 0);
  g_watchdog.stop = false;
  HelperThreadStart start;  // the signals stay the main thread's
  g_watchdog.thread = std::thread(WatchdogLoop);
}

void StopWatchdog() {
  if (!g_watchdog.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(g_watchdog.lock);
    g_watchdog.stop = true;
  }
  g_watchdog.wake.notify_all();
  if (g_quit.load() == 0) sem_post(&g_quitPosted);  // still waiting for a request
  g_watchdog.thread.join();
  sem_destroy(&g_quitPosted);
}

// Takes a signal over (keeping its old action for Close); a signal that was
// ignored when the program started stays ignored, except the faults.
void Take(int sig, const struct sigaction& sa, bool keepIgnored) {
  if (sig <= 0 || sig >= NSIG) return;
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0) return;
  if (keepIgnored && old.sa_handler == SIG_IGN) return;
  if (sigaction(sig, &sa, &g_old[sig]) == 0) g_taken[sig] = true;
}

void GiveBackSignals() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!g_taken[sig]) continue;
    sigaction(sig, &g_old[sig], nullptr);
    g_taken[sig] = false;
  }
}

}  // namespace

// ---------------------------------------------------------------- input

bool MakeInputItem(const DecodedInput& in, bool onScreen, int col, int row, InputItem& item) {
  item = InputItem{};
  if (in.kind == DecodedInput::Key) {
    item.kind = InputItem::Key;
    item.key = in.key;
    return true;
  }
  if (in.kind == DecodedInput::Focus) {
    item.kind = InputItem::LetGo;
    return !in.focusIn;
  }
  switch (in.mouse.kind) {
    case MouseReport::Press:
      if (!onScreen) return false;
      item.kind = InputItem::Press;
      break;
    case MouseReport::Release:
      item.kind = InputItem::Release;
      break;
    case MouseReport::Motion:
      item.kind = InputItem::Motion;
      break;
  }
  item.button = in.mouse.button;
  item.col = static_cast<uint16_t>(col < 0 ? 0 : col >= kScreenCols ? kScreenCols - 1 : col);
  item.row = static_cast<uint16_t>(row < 0 ? 0 : row >= kScreenRows ? kScreenRows - 1 : row);
  return true;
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
  g_quit = 0;
  g_winch = g_stop = g_cont = false;
  StartWatchdog();
  stack_t ss{};
  ss.ss_sp = g_altStack;
  ss.ss_size = sizeof g_altStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  // Restarted calls keep file operations whole; poll() still wakes up.
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = OnQuitSignal;
  for (int sig : kQuitSignals) Take(sig, sa, true);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Take(sig, sa, true);
  sa.sa_handler = OnWinch;
  Take(SIGWINCH, sa, false);
  sa.sa_handler = OnStop;
  Take(SIGTSTP, sa, true);
  sa.sa_handler = OnCont;
  Take(SIGCONT, sa, false);
  sa.sa_handler = SIG_IGN;
  for (int sig : kIgnoredSignals) Take(sig, sa, false);
  sa.sa_handler = OnFatalSignal;
  sa.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  for (int sig : kFatalSignals) Take(sig, sa, false);

  g_active = true;
  open_ = true;
  if (!g_open) std::atexit(AtExit);
  g_open = this;
  g_raw = raw;
  tcsetattr(inFd, TCSAFLUSH, &raw);
  WriteOut(kTerminalEnter);
  mouseOn_ = true;
  {
    std::lock_guard<std::recursive_mutex> guard(outLock_);
    renderer_.SetColourMode(
        ChooseColourMode(std::getenv("COLORTERM"), std::getenv("TERM"), std::getenv(kPaletteVariable)));
  }
  HandleResize();
  return true;
}

void TtyTerminal::Close() {
  if (!open_) return;
  std::lock_guard<std::recursive_mutex> guard(outLock_);
  RestoreRaw();
  StopWatchdog();
  GiveBackSignals();
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
  open_ = false;
  mouseOn_ = false;
  if (g_open == this) g_open = nullptr;
}

void TtyTerminal::Quit(int sig) {
  Close();
  DieOf(sig);
}

void TtyTerminal::QuitIfAsked() {
  int sig = g_quit.load();
  if (sig != 0 && open_) Quit(sig);
}

bool TtyTerminal::ShutdownRequested() { return g_quit.load() != 0; }

bool TtyTerminal::TooSmall() {
  std::lock_guard<std::recursive_mutex> guard(outLock_);
  return renderer_.TooSmall();
}

void TtyTerminal::Suspend() {
  {
    std::lock_guard<std::recursive_mutex> guard(outLock_);
    g_stop = false;
    if (g_exitHook) g_exitHook();
    WriteOut(kTerminalRestore);
    tcsetattr(in_, TCSADRAIN, &g_saved);
  }
  raise(SIGSTOP);
  // Continued: SIGCONT has set g_cont, and the next look takes the terminal back.
}

void TtyTerminal::Resume() {
  std::lock_guard<std::recursive_mutex> guard(outLock_);
  g_cont = false;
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
  // Cleared before the size is read: a resize after this look comes round again.
  g_winch = false;
  winsize ws{};
  int cols = kScreenCols, rows = kScreenRows;
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  }
  bool wasSmall = renderer_.TooSmall();
  renderer_.Resize(cols, rows);
  // Bytes still unread when the terminal shrinks or grows back were typed
  // before or during the time the screen could not be seen. Pump drops what it
  // reads while the terminal is too small, but during a long report nobody
  // reads: only the progress tick presents. Dropped here at the tty, they
  // cannot act unseen once the report is over.
  if (wasSmall || renderer_.TooSmall()) tcflush(in_, TCIFLUSH);
  if (haveFrame_) {
    std::string bytes;
    renderer_.Render(lastFrame_, bytes);
    WriteOut(bytes);
  }
}

void TtyTerminal::Present(const FrameView& frame) {
  std::lock_guard<std::recursive_mutex> guard(outLock_);
  if (!open_) return;  // looked at under the lock: Close may run on another thread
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
  std::lock_guard<std::recursive_mutex> guard(outLock_);
  if (!open_) return;
  WriteOut("\a");
}

bool TtyTerminal::Pump(int timeoutMs) {
  if (!open_) return false;
  QuitIfAsked();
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
      OnQuitSignal(SIGHUP);  // the terminal has gone away
    }
  } else {
    decoded_.clear();
  }
  if (decoder_.Pending() && pendingSinceMs_ != 0 &&
      NowMs() - pendingSinceMs_ >= static_cast<uint64_t>(decoder_.TimeoutMs())) {
    decoder_.Timeout(decoded_);
    pendingSinceMs_ = 0;
    took = true;
  }
  if (TooSmall()) {
    // Nothing typed or clicked while the screen cannot be seen counts, nor
    // what was waiting when it became too small.
    decoded_.clear();
    pending_.clear();
    InputItem drop;
    drop.kind = InputItem::Drop;
    pending_.push_back(drop);
  }
  for (const DecodedInput& in : decoded_) {
    int col = 0, row = 0;
    bool onScreen = false;
    if (in.kind == DecodedInput::Mouse) {
      std::lock_guard<std::recursive_mutex> guard(outLock_);
      onScreen = renderer_.ToScreen(in.mouse.col, in.mouse.row, col, row);
    }
    InputItem item;
    if (MakeInputItem(in, onScreen, col, row, item)) pending_.push_back(item);
  }
  decoded_.clear();
  QuitIfAsked();
  return took;
}

bool TtyTerminal::TakeInput(std::vector<InputItem>& into) {
  bool took = Pump(0) || tookSomething_;
  tookSomething_ = false;
  into.insert(into.end(), pending_.begin(), pending_.end());
  pending_.clear();
  return took;
}

void TtyTerminal::WaitForInput() {
  QuitIfAsked();
  if (g_stop) Suspend();
  // Whatever has come in since the caller last looked is for it to see.
  if (Pump(0) || !pending_.empty()) {
    tookSomething_ = true;
    return;
  }
  int timeout = -1;
  if (decoder_.Pending()) {
    uint64_t waited = NowMs() - pendingSinceMs_;
    const auto limit = static_cast<uint64_t>(decoder_.TimeoutMs());
    timeout = waited >= limit ? 0 : static_cast<int>(limit - waited);
  }
  if (Pump(timeout)) tookSomething_ = true;
}

}  // namespace debitor
