// The real terminal and the signals, each case in a child process of its own
// on a fresh pseudo-terminal: the end signals (acted on at the next look at
// the input, or by the watchdog when the program does not look), the ignored
// ones, those that were ignored at the start, and the faults (on the main
// thread and on the tick's, stack overflows included).  The parent reads
// what the child wrote to its terminal and how it ended.
//
// A child is this test program started afresh (fork, then exec) with the
// case's name in DEBITOR_TTY_CHILD: a program that is forked without exec
// from a process with threads may lose signals under ThreadSanitizer, whose
// runtime keeps a thread of its own.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/progress.h"
#include "platform/terminal.h"

namespace debitor {
namespace {

using Steady = std::chrono::steady_clock;

// A case as the child runs it: its terminal open on tty, words for the
// parent written to report.  The child ends with exit code 0 when it returns.
using ChildBody = void (*)(TtyTerminal& term, int report, int tty);
std::map<std::string, ChildBody>& ChildCases() {
  static std::map<std::string, ChildBody> cases;
  return cases;
}
struct ChildCase {
  ChildCase(const char* name, ChildBody body) { ChildCases()[name] = body; }
};

constexpr const char* kChildVariable = "DEBITOR_TTY_CHILD";

// In a child (DEBITOR_TTY_CHILD="case tty report"): runs the case before any
// test and ends.
class ChildEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* childCase = getenv(kChildVariable);
    if (!childCase) return;
    char name[128] = {};
    int tty = -1, report = -1;
    if (sscanf(childCase, "%127s %d %d", name, &tty, &report) != 3) _exit(121);
    auto found = ChildCases().find(name);
    if (found == ChildCases().end()) _exit(122);
    TtyTerminal term;
    if (!term.Open(tty, tty)) _exit(120);
    found->second(term, report, tty);
    term.Close();
    _exit(0);
  }
};
[[maybe_unused]] ::testing::Environment* const g_childEnvironment =
    ::testing::AddGlobalTestEnvironment(new ChildEnvironment);

// What a child did: how it ended, what it wrote to its terminal and to its
// report pipe, and how long it lived after the parent's signal.
struct ChildRun {
  int status = 0;
  std::string terminal;
  std::string report;
  long msAfterSignal = -1;
  bool ended = false;
};

// ThreadSanitizer's runtime now and then loses a signal that reaches a
// program soon after it started a thread (seen about once in ninety signals
// here, never in the other builds); under it the parent sends the signal
// again until the child ends.  A repeated end request changes nothing.
#if defined(__SANITIZE_THREAD__)
constexpr bool kResendSignals = true;
#else
constexpr bool kResendSignals = false;
#endif

// Runs the named case in a child whose terminal is a fresh pty.  When sig
// is not 0 the parent sends it once the child has written "ready".
ChildRun RunChild(const char* name, int sig = 0) {
  ChildRun run;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  std::string slaveName = ptsname(master);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    ADD_FAILURE() << "no pipe";
    return run;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    close(pipeFds[0]);
    int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) _exit(123);
    std::string childCase = std::string(name) + " " + std::to_string(slave) + " " + std::to_string(pipeFds[1]);
    setenv(kChildVariable, childCase.c_str(), 1);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);  // the child's own test output
    // Any filter that selects a test: the case runs before it.
    execl("/proc/self/exe", "tty_signals_child", "--gtest_filter=TtySignals.*", static_cast<char*>(nullptr));
    _exit(124);
  }
  close(pipeFds[1]);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
  auto end = Steady::now() + std::chrono::seconds(30);
  Steady::time_point signalled{}, lastSent{};
  bool sent = sig == 0;
  char buf[4096];
  for (;;) {
    pollfd fds[2] = {{master, POLLIN, 0}, {pipeFds[0], POLLIN, 0}};
    poll(fds, 2, 5);
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) run.terminal.append(buf, static_cast<size_t>(n));
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) run.report.append(buf, static_cast<size_t>(n));
    if (!sent && run.report.find("ready") != std::string::npos) {
      kill(pid, sig);
      signalled = lastSent = Steady::now();
      sent = true;
    } else if (kResendSignals && sig != 0 && sent && Steady::now() - lastSent > std::chrono::milliseconds(300)) {
      kill(pid, sig);
      lastSent = Steady::now();
    }
    if (waitpid(pid, &run.status, WNOHANG) == pid) {
      run.ended = true;
      break;
    }
    if (Steady::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &run.status, 0);
      break;
    }
  }
  if (sig != 0 && sent)
    run.msAfterSignal = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - signalled).count());
  ssize_t n;
  while ((n = read(master, buf, sizeof buf)) > 0) run.terminal.append(buf, static_cast<size_t>(n));
  while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) run.report.append(buf, static_cast<size_t>(n));
  close(master);
  close(pipeFds[0]);
  return run;
}

void Say(int fd, const char* word) {
  ssize_t n = write(fd, word, strlen(word));
  (void)n;
}

// The terminal was given back: the restore string is the last thing written.
void ExpectRestored(const ChildRun& run) {
  std::string restore = kTerminalRestore;
  ASSERT_GE(run.terminal.size(), restore.size());
  EXPECT_EQ(run.terminal.substr(run.terminal.size() - restore.size()), restore)
      << "the terminal was not given back last";
}

// Long work that polls the request, as the reports do, then looks at the input.
const ChildCase kPolls("polls", [](TtyTerminal& term, int report, int) {
  Say(report, "ready");
  while (!term.ShutdownRequested()) usleep(1000);
  Say(report, " asked");
  std::vector<InputItem> in;
  term.TakeInput(in);  // the next look at the input ends the program
  Say(report, " alive");
});

TEST(TtySignals, EndSignalsEndTheProgramAtItsNextLookAtTheInput) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGRTMIN + 2}) {
    SCOPED_TRACE(strsignal(sig));
    ChildRun run = RunChild("polls", sig);
    ASSERT_TRUE(run.ended);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "exit " << WEXITSTATUS(run.status);
    EXPECT_EQ(WTERMSIG(run.status), sig);
    EXPECT_EQ(run.report, "ready asked");
    ExpectRestored(run);
  }
}

// A program that does not get to look at the input (here: a write that
// blocks for good) is ended by the watchdog once the grace period is over.
const ChildCase kBlocks("blocks", [](TtyTerminal&, int report, int) {
  int full[2];
  if (pipe(full) != 0) return;
  fcntl(full[1], F_SETPIPE_SZ, 4096);
  Say(report, "ready");
  std::string block(65536, 'x');
  for (;;) {
    ssize_t n = write(full[1], block.data(), block.size());  // blocks: nobody reads
    (void)n;
  }
});

TEST(TtySignals, TheWatchdogEndsAProgramThatCannotLookInTime) {
  ChildRun run = RunChild("blocks", SIGTERM);
  ASSERT_TRUE(run.ended);
  ASSERT_TRUE(WIFSIGNALED(run.status));
  EXPECT_EQ(WTERMSIG(run.status), SIGTERM);
  EXPECT_GE(run.msAfterSignal, kShutdownGraceMs - 100);
  EXPECT_LT(run.msAfterSignal, kShutdownGraceMs + 10000);
  ExpectRestored(run);
}

// SIGPIPE and SIGXFSZ end nothing: the write that raised them fails, as any
// failed write does.  After Close the old actions are back.
const ChildCase kIgnores("ignores", [](TtyTerminal& term, int report, int) {
  int p[2];
  if (pipe(p) != 0) return;
  close(p[0]);
  errno = 0;
  if (write(p[1], "x", 1) == -1 && errno == EPIPE) Say(report, "epipe ");
  char name[] = "/tmp/debitor-fsize-XXXXXX";
  int fd = mkstemp(name);
  unlink(name);
  rlimit limit{100, 100};
  setrlimit(RLIMIT_FSIZE, &limit);
  std::string block(200, 'y');
  ssize_t first = write(fd, block.data(), block.size());
  errno = 0;
  ssize_t second = write(fd, block.data(), block.size());
  if (first == 100 && second == -1 && errno == EFBIG) Say(report, "efbig ");
  raise(SIGPIPE);
  raise(SIGXFSZ);
  if (!term.ShutdownRequested()) Say(report, "running ");
  term.Close();
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  if (now.sa_handler == SIG_DFL) Say(report, "given-back");
});

TEST(TtySignals, PipeAndFileSizeSignalsAreIgnoredAndTheWriteFails) {
  ChildRun run = RunChild("ignores");
  ASSERT_TRUE(run.ended);
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.report, "epipe efbig running given-back");
}

// A program started with an end signal ignored (nohup) keeps it ignored.
const ChildCase kNohup("nohup", [](TtyTerminal& term, int report, int) {
  raise(SIGHUP);
  if (!term.ShutdownRequested()) Say(report, "ignored");
});

TEST(TtySignals, ASignalIgnoredAtTheStartStaysIgnored) {
  signal(SIGHUP, SIG_IGN);  // inherited through fork and exec
  ChildRun run = RunChild("nohup");
  signal(SIGHUP, SIG_DFL);
  ASSERT_TRUE(run.ended);
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(run.report, "ignored");
}

// Faults restore the terminal at once and the program dies of them, also a
// stack overflow, on the main thread or on the progress tick's thread.
// Recurses until the stack runs out (the check on g_limit, never true,
// keeps the compiler from calling it infinite).
volatile int g_limit = -1;
int Overflow(int n) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(n);
  if (n == g_limit) return frame[0];
  return Overflow(n + 1) + frame[0];
}

class OverflowingSpeaker : public Speaker {
 public:
  void Tone(uint16_t, ToneUse) override { Overflow(0); }
  void Silence() override {}
  void Beep() override {}
};

const ChildCase kAborts("aborts", [](TtyTerminal&, int, int) { abort(); });
const ChildCase kOverflowsMain("overflows-main", [](TtyTerminal&, int, int) { Overflow(0); });
const ChildCase kOverflowsTick("overflows-tick", [](TtyTerminal&, int, int) {
  static OverflowingSpeaker speaker;
  SetPlatform({nullptr, nullptr, &speaker, nullptr});
  InstallTimerHook(std::chrono::milliseconds(1));
  SetProgressEnabled(1);  // the first redraw chirps on the tick's thread
  for (;;) pause();
});

TEST(TtySignals, FaultsRestoreTheTerminalEvenAfterAStackOverflow) {
  struct Case {
    const char* name;
    int sig;
  } cases[] = {{"aborts", SIGABRT}, {"overflows-main", SIGSEGV}, {"overflows-tick", SIGSEGV}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildRun run = RunChild(c.name);
    ASSERT_TRUE(run.ended);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "exit " << WEXITSTATUS(run.status);
    EXPECT_EQ(WTERMSIG(run.status), c.sig);
    ExpectRestored(run);
  }
}

// The restore of a fault can cut a sequence the program was writing: it
// starts with CAN, which ends any sequence in progress, so that none of the
// restore is taken as part of it.
constexpr const char* kCut = "\x1b[38;5";  // a colour sequence cut short by the fault
const ChildCase kCuts("cuts", [](TtyTerminal&, int, int tty) {
  ssize_t n = write(tty, kCut, strlen(kCut));
  (void)n;
  raise(SIGSEGV);
});

TEST(TtySignals, TheRestoreAfterACutSequenceEndsItFirst) {
  ChildRun run = RunChild("cuts");
  ASSERT_TRUE(WIFSIGNALED(run.status));
  std::string tail = std::string(kCut) + kTerminalRestore;
  ASSERT_GE(run.terminal.size(), tail.size());
  EXPECT_EQ(run.terminal.substr(run.terminal.size() - tail.size()), tail);
  EXPECT_EQ(tail[strlen(kCut)], '\x18') << "the restore does not end the cut sequence first";
}

}  // namespace
}  // namespace debitor
