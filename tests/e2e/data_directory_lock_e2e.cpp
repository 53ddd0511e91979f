// One program per data directory, through the real binary: a second copy in
// the same directory is refused and the first keeps working, a copy in
// another directory starts, a copy killed leaves nothing locked, and a
// directory that cannot be locked starts with a warning.  Also --help,
// --version and a wrong command line on a terminal, which they leave alone.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_files.h"
#include "vterm_harness.h"

namespace debitor::e2e {
namespace {

constexpr int kCeilingMs = 30000;

// Another copy of the program on a pseudo-terminal of its own, in a given
// directory, with its standard error on a pipe of its own so that what it
// says there can be read apart from what it draws.
class OtherCopy {
 public:
  ~OtherCopy() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      int status;
      waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    if (err_ >= 0) close(err_);
  }

  bool Start(const std::string& dir, const std::vector<std::string>& args = {}) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    int slave = -1, errPipe[2];
    if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) return false;
    if (pipe(errPipe) != 0) return false;
    tcgetattr(master_, &before_);
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
      dup2(errPipe[1], STDERR_FILENO);
      close(slave);
      close(master_);
      close(errPipe[0]);
      close(errPipe[1]);
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      std::vector<char*> argv{const_cast<char*>(DEBITOR_BINARY)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(DEBITOR_BINARY, argv.data());
      _exit(127);
    }
    close(slave);
    close(errPipe[1]);
    err_ = errPipe[0];
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(err_, F_SETFL, fcntl(err_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  // Reads what has come, waiting up to ms for something.
  void Pump(int ms) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, 2, ms) <= 0) return;
    Drain(master_, screen_);
    Drain(err_, err_text_);
  }

  bool WaitForScreenBytes(const std::string& bytes, int timeoutMs = kCeilingMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (screen_.find(bytes) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= end) return false;
      Pump(10);
    }
    return true;
  }

  bool WaitExit(int& status, int timeoutMs = kCeilingMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      Pump(10);
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        Pump(0);
        Drain(master_, screen_);
        Drain(err_, err_text_);
        return true;
      }
      if (std::chrono::steady_clock::now() >= end) return false;
    }
  }

  void Kill(int sig) { kill(pid_, sig); }
  pid_t Pid() const { return pid_; }
  // What it wrote to its terminal, and to standard error.
  const std::string& Screen() const { return screen_; }
  const std::string& Err() const { return err_text_; }
  // The terminal's modes as they were before the program started, and now.
  bool ModesUnchanged() const {
    termios now{};
    if (tcgetattr(master_, &now) != 0) return false;
    return now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag && now.c_lflag == before_.c_lflag &&
           now.c_cflag == before_.c_cflag;
  }

 private:
  static void Drain(int fd, std::string& into) {
    char buf[4096];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return;
      into.append(buf, static_cast<size_t>(n));
    }
  }

  int master_ = -1;
  int err_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  termios before_{};
  std::string screen_;
  std::string err_text_;
};

const char* const kTitle = "Программа Тарвы по Учету Покупателей";
constexpr const char* kAltScreen = "\x1b[?1049h";

bool MenuShown(VtermSession& s) { return s.WaitForText(0, 21, kTitle, kCeilingMs); }

// The highlighted main menu item, 1 to 6, or 0.
int Highlighted(const VtermSession& s) {
  constexpr int kRows[6] = {3, 7, 11, 15, 19, 23};
  for (int k = 0; k < 6; ++k)
    if (s.PcAttr(19, kRows[k]) == 0x4F) return k + 1;
  return 0;
}

bool EndsFromTheMenu(VtermSession& s) {
  s.Send(vt::kEsc);
  int status = -1;
  return s.WaitExit(status, kCeilingMs) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DataDirectoryLockE2E, ASecondCopyInTheSameDirectoryIsRefusedAndTheFirstKeepsWorking) {
  VtermSession first;
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(MenuShown(first)) << first.Row(0);

  OtherCopy second;
  ASSERT_TRUE(second.Start(first.Dir()));
  int status = -1;
  ASSERT_TRUE(second.WaitExit(status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string expected = "debitor: the books in " + first.Dir() + " are in use by another copy of debitor (process " +
                         std::to_string(first.Pid()) + ").\n";
  EXPECT_EQ(second.Err(), expected);
  // It never took over its terminal.
  EXPECT_EQ(second.Screen().find('\x1b'), std::string::npos) << second.Screen();
  EXPECT_TRUE(second.ModesUnchanged());

  // The first copy is unaffected: it still answers keys and ends normally.
  EXPECT_EQ(Highlighted(first), 1);
  first.Send(vt::kDown);
  EXPECT_TRUE(first.WaitFor([&] { return Highlighted(first) == 2; }, kCeilingMs));
  EXPECT_TRUE(EndsFromTheMenu(first));
}

TEST(DataDirectoryLockE2E, CopiesInTwoDirectoriesRunSideBySide) {
  VtermSession one, two;
  ASSERT_NE(one.Dir(), two.Dir());
  ASSERT_TRUE(one.Start());
  ASSERT_TRUE(two.Start());
  ASSERT_TRUE(MenuShown(one));
  ASSERT_TRUE(MenuShown(two));
  EXPECT_TRUE(EndsFromTheMenu(one));
  EXPECT_TRUE(EndsFromTheMenu(two));
}

TEST(DataDirectoryLockE2E, ACopyKilledLeavesTheBooksFreeForTheNext) {
  VtermSession next;  // its directory is the one the killed copy used
  OtherCopy killed;
  ASSERT_TRUE(killed.Start(next.Dir()));
  // Past the lock: it has taken over its terminal.
  ASSERT_TRUE(killed.WaitForScreenBytes(kAltScreen)) << killed.Err();
  int status = -1;
  {
    OtherCopy refused;  // it does hold the books
    ASSERT_TRUE(refused.Start(next.Dir()));
    ASSERT_TRUE(refused.WaitExit(status));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << refused.Err();
  }
  killed.Kill(SIGKILL);
  ASSERT_TRUE(killed.WaitExit(status));
  ASSERT_TRUE(WIFSIGNALED(status));

  ASSERT_TRUE(next.Start());
  ASSERT_TRUE(MenuShown(next)) << next.Output();
  EXPECT_TRUE(EndsFromTheMenu(next));
  // The lock is the directory itself: nothing was left in it.
  EXPECT_TRUE(std::filesystem::is_empty(next.Dir()));
}

// A journal reached from a second directory, through a hard link or a
// symbolic link, is the same book: a copy there is refused while the first
// holds it, exactly as in the same directory, and starts once it has ended.
TEST(DataDirectoryLockE2E, ABookLinkedIntoAnotherDirectoryIsRefusedWhileHeld) {
  struct Case {
    const char* name;
    bool symbolic;
  } cases[] = {{"a hard link", false}, {"a symbolic link", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VtermSession first;
    e2e::Write(first.Dir() + "/SELL1.BAS", e2e::Record("01.02.24", "1", "Иванов", "Сахар", "10.00"));
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(MenuShown(first)) << first.Row(0);

    char tmpl[] = "/tmp/debitor-linked-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string other = tmpl;
    const std::string book = first.Dir() + "/SELL1.BAS", linked = other + "/SELL1.BAS";
    ASSERT_EQ(c.symbolic ? symlink(book.c_str(), linked.c_str()) : link(book.c_str(), linked.c_str()), 0);
    {
      OtherCopy second;
      ASSERT_TRUE(second.Start(other));
      int status = -1;
      ASSERT_TRUE(second.WaitExit(status));
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_EQ(second.Err(), "debitor: the book SELL1.BAS in " + other +
                                  " is in use by another copy of debitor (process " + std::to_string(first.Pid()) +
                                  ").\n");
      EXPECT_EQ(second.Screen().find('\x1b'), std::string::npos) << second.Screen();
      EXPECT_TRUE(second.ModesUnchanged());
    }
    // The first keeps working, and once it has ended the second starts.
    first.Send(vt::kDown);
    EXPECT_TRUE(first.WaitFor([&] { return Highlighted(first) == 2; }, kCeilingMs));
    EXPECT_TRUE(EndsFromTheMenu(first));
    {
      OtherCopy second;
      ASSERT_TRUE(second.Start(other));
      EXPECT_TRUE(second.WaitForScreenBytes(kAltScreen)) << second.Err();
      second.Kill(SIGTERM);
      int status = -1;
      EXPECT_TRUE(second.WaitExit(status));
      EXPECT_EQ(second.Err(), "");
    }
    EXPECT_EQ(e2e::Read(book), e2e::Record("01.02.24", "1", "Иванов", "Сахар", "10.00"));
    unlink(linked.c_str());
    rmdir(other.c_str());
  }
}

TEST(DataDirectoryLockE2E, ADirectoryThatCannotBeLockedStartsWithAWarning) {
  VtermSession s;
  s.SetEnv("LD_PRELOAD", NO_FLOCK_PRELOAD);
  // Under AddressSanitizer the preloaded library comes before its runtime.
  const char* asan = getenv("ASAN_OPTIONS");
  s.SetEnv("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0");
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(MenuShown(s)) << s.Output();
  std::string warning = "debitor: warning: the books in " + s.Dir() +
                        " cannot be locked (No locks available); a second copy started there would not be stopped.";
  size_t at = s.Output().find(warning);
  ASSERT_NE(at, std::string::npos) << s.Output().substr(0, 300);
  // Said before the screen was taken over, so it stays on the terminal's
  // main screen.
  EXPECT_LT(at, s.Output().find(kAltScreen));
  EXPECT_TRUE(EndsFromTheMenu(s));
}

TEST(CommandLineE2E, HelpVersionACommandAndAWrongArgumentLeaveTheTerminalAlone) {
  char tmpl[] = "/tmp/debitor-args-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string screenStart;  // what it writes to the terminal (standard output)
    std::string err;
  } cases[] = {
      {{"--version"}, 0, "debitor ", ""},
      {{"--help"}, 0, "Usage: debitor [--help | --version]\r\n", ""},
      {{"--verbose"}, 2, "",
       "usage: debitor [--help | --version] | debitor [--data DIR] COMMAND ... (debitor --help lists the commands)\n"},
      // A command answers beside the copy that holds the directory.
      {{"export", "customers", "--format", "csv"}, 0, "name\r\n", ""},
  };
  // Even while another copy holds the directory: the answer comes first.
  VtermSession holder;
  ASSERT_TRUE(holder.Start());
  ASSERT_TRUE(MenuShown(holder));
  for (const std::string& where : {dir, holder.Dir()}) {
    for (const Case& c : cases) {
      OtherCopy copy;
      ASSERT_TRUE(copy.Start(where, c.args));
      int status = -1;
      ASSERT_TRUE(copy.WaitExit(status)) << c.args[0];
      ASSERT_TRUE(WIFEXITED(status)) << c.args[0];
      EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args[0];
      EXPECT_EQ(copy.Screen().substr(0, c.screenStart.size()), c.screenStart) << c.args[0];
      if (c.screenStart.empty()) {
        EXPECT_EQ(copy.Screen(), "") << c.args[0];
      }
      EXPECT_EQ(copy.Screen().find('\x1b'), std::string::npos) << c.args[0];
      EXPECT_EQ(copy.Err(), c.err) << c.args[0];
      EXPECT_TRUE(copy.ModesUnchanged()) << c.args[0];
    }
  }
  EXPECT_TRUE(EndsFromTheMenu(holder));
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace debitor::e2e
