/*
 * Gives the process a private directory and takes it away again, either by an ordinary call at the
 * end or from the signal handler. The two share the paths in fixed static buffers, each with an
 * atomic flag that says whether its buffer holds a whole path, since the handler may not allocate.
 * MakePrivateDirectory installs the handlers first, then creates and registers the directory while
 * the signals are held back.
 */
#include "cli/cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace debitor {

namespace {

constexpr size_t kPathRoom = 4096;
char g_directory[kPathRoom];
char g_file[kPathRoom];
std::atomic<bool> g_directorySet{false};
std::atomic<bool> g_fileSet{false};

// The flag goes down before the copy, so a handler that arrives midway skips a half-written path.
// An empty path, or one of 4096 bytes or more (the NUL needs a byte too), leaves it down.
void Store(char* room, std::atomic<bool>& set, const std::string& path) {
  set.store(false);
  if (path.empty() || path.size() >= kPathRoom) return;
  std::memcpy(room, path.c_str(), path.size() + 1);
  set.store(true);
}

// Removes what the directory holds, directories depth levels down, with
// system calls only (the handler may not allocate).
void EmptyDirectory(int dir, int depth) {
  alignas(8) char buffer[4096];
  for (;;) {
    long got = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (got <= 0) return;
    bool removed = false;
    for (long at = 0; at < got;) {
      struct Entry {
        uint64_t ino;
        int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
      };
      const Entry* e = reinterpret_cast<const Entry*>(buffer + at);
      // Entries vary in length; step on before the checks below, which leave by continue.
      at += e->reclen;
      if (std::strcmp(e->name, ".") == 0 || std::strcmp(e->name, "..") == 0) continue;
      if (unlinkat(dir, e->name, 0) == 0) {
        removed = true;
        continue;
      }
      // Called with 3, the recursion reaches depth 0 three levels down: files there still go,
      // directories below them stay.
      if (depth <= 0) continue;
      int sub = openat(dir, e->name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
      if (sub < 0) continue;
      EmptyDirectory(sub, depth - 1);
      close(sub);
      if (unlinkat(dir, e->name, AT_REMOVEDIR) == 0) removed = true;
    }
    // Entries removed while the directory was read: read it again from its start.
    if (removed) lseek(dir, 0, SEEK_SET);
  }
}

void OnSignal(int signal) {
  if (g_fileSet.load()) unlink(g_file);
  if (g_directorySet.load()) {
    int dir = open(g_directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      EmptyDirectory(dir, 3);
      close(dir);
    }
    rmdir(g_directory);
  }
  // The signal is blocked while its handler runs, so the raised one stays pending and ends the
  // process, with the default action, when the handler returns.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal, &plain, nullptr);
  raise(signal);
}

void InstallHandlers() {
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction act {};
    act.sa_handler = OnSignal;
    // With every signal blocked in the handler, a second one cannot start the removal again inside
    // the first.
    sigfillset(&act.sa_mask);
    sigaction(s, &act, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
  // A file grown past its size limit is a failed write, not the end.
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

Outcome MakePrivateDirectory() {
  const char* tmp = getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  std::string pattern = base + "/debitor-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  InstallHandlers();
  SignalsHeld held;
  if (!mkdtemp(name.data())) return Failure("cannot make a private directory in " + base + ": " + ErrorText(errno));
  Store(g_directory, g_directorySet, name.data());
  setenv("TMPDIR", name.data(), 1);
  return Done();
}

void RemovePrivateDirectory() {
  if (!g_directorySet.load()) return;
  std::string dir = g_directory;
  g_directorySet.store(false);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void SetLeftoverFile(const std::string& path) { Store(g_file, g_fileSet, path); }

SignalsHeld::SignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, s);
  // The old mask is kept and put back whole, so signals that were already blocked stay blocked
  // afterwards.
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace debitor
