// Runs the real program with a command line, as a user or a script would:
// no terminal, standard input from /dev/null, standard output and error
// captured, the exit code or the signal that ended it.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace debitor::test {

struct CliResult {
  int code = -1;    // the exit code; -1 when a signal ended it
  int signal = 0;   // the signal that ended it, 0 for none
  std::string out;  // standard output
  std::string err;  // standard error
};

struct CliOptions {
  std::string cwd;               // where it runs; the test's current directory when empty
  long fileSizeLimit = -1;       // RLIMIT_FSIZE in bytes, -1 for none
  std::vector<std::string> env;  // NAME=VALUE added to the environment
  int timeoutMs = 30000;         // killed after this long
  std::string stdoutPath;        // standard output opened on this file instead of captured
  bool stdoutTerminal = false;   // standard output a pseudo-terminal (what it shows is `out`)
};

inline CliResult RunCli(const std::vector<std::string>& args, const CliOptions& options = {}) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  if (options.stdoutTerminal) {
    // The terminal's slave is the output; the test reads its master.
    close(out[0]);
    close(out[1]);
    if (openpty(&out[0], &out[1], nullptr, nullptr, nullptr) != 0) return {};
    fcntl(out[0], F_SETFD, FD_CLOEXEC);
    fcntl(out[1], F_SETFD, FD_CLOEXEC);
  }
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!options.stdoutPath.empty()) {
      int to = open(options.stdoutPath.c_str(), O_WRONLY);
      if (to < 0) _exit(126);
      dup2(to, 1);
    }
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (const std::string& e : options.env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(DEBITOR_BINARY));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(DEBITOR_BINARY, argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  CliResult r;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  int open = 2;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
  while (open > 0) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, left) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[65536];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

}  // namespace debitor::test
